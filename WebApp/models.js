// The model exchange of the reference page: the project exported as IFC (with or without the
// property mapping file) and uploaded into a service folder ("ExportIFCModel"); the service's IFC
// models listed (its GET /resources) for the user to choose from, downloaded and merged into the
// host's project ("ImportIfcFiles", then "OpenIfcModels" on "CompleteImportModels()"); and an IFC
// text the page hands over itself. The access data are the page's (service.js).
//
// The host does not tell the page what an import opened. The page counts what it can see: every
// model the host opens is a project opening, and each opening calls "RequestFileName()"; after
// the import the page reads the project's name with "RequestFileName".
(function () {
  "use strict";

  var app = window.DornavelApp;
  var models = [];       // the service's IFC models of the last listing, with the version the page gives each
  var listed = false;
  var openings = 0;      // the project openings the host has told the page of ("RequestFileName()")

  function $(id) {
    return document.getElementById(id);
  }

  function access() {
    return window.DornavelService.getAccess();
  }

  // ---- export

  // "ExportIFCModel", then "CompleteExportModel()" (the service's answer from "GetIfcDocuments")
  // or "FailExportModel()". Resolves to {callBack, documents}; rejects when neither comes within
  // `seconds` (60 by default).
  function exportModel(options) {
    var data = access();
    var request = {
      token: data.token,
      projectId: data.projectId,
      folderId: String(options.folderId),
      fileName: String(options.fileName),
      onlyVisible: !!options.onlyVisible,
      useMapFile: !!options.useMapFile
    };
    var ended = app.firstCallBack(["CompleteExportModel", "FailExportModel"], options.seconds || 60,
                                  "the host did not say how the export ended");
    return app.call("ExportIFCModel", JSON.stringify(request)).then(function () {
      return ended;
    }).then(function (name) {
      if (name !== "CompleteExportModel") return { callBack: name, documents: "" };
      return app.call("GetIfcDocuments").then(function (documents) {
        return { callBack: name, documents: documents };
      });
    });
  }

  // The first document of a service answer, or null.
  function firstDocument(text) {
    try {
      var documents = JSON.parse(text);
      return Array.isArray(documents) && documents[0] ? documents[0] : null;
    } catch (ignored) {
      return null;
    }
  }

  // What the "Export and upload" button does; resolves to {ok, document}.
  function exportFromForm() {
    app.setStatus("export-status", "busy", "The host saves the project as IFC and uploads it\u2026");
    return exportModel({
      folderId: $("model-folder").value,
      fileName: $("model-file").value,
      onlyVisible: $("model-visible").checked,
      useMapFile: $("model-mapping").checked
    }).then(function (result) {
      if (result.callBack !== "CompleteExportModel") {
        app.setStatus("export-status", "error", "The export failed: the host could not save the model, or the " +
                      "service did not take it (the add-on does not say which).");
        return { ok: false, document: null };
      }
      var uploaded = firstDocument(result.documents);
      if (!uploaded) {
        app.setStatus("export-status", "error", "The upload ended, but the service's answer names no document: " +
                      result.documents);
        return { ok: false, document: null };
      }
      app.setStatus("export-status", "ok", "Uploaded " + uploaded.name + " (" + app.bytes(uploaded.size) +
                    ") as document " + uploaded.id + " into folder \"" + uploaded.folderId + "\".");
      return { ok: true, document: uploaded };
    }, function (error) {
      app.setStatus("export-status", "error", "The export failed: " + app.reason(error));
      return { ok: false, document: null };
    });
  }

  function openMappingFile() {
    return app.call("OpenMappingFile").then(function (path) {
      if (path === "") {
        app.setStatus("export-status", "error", "No mapping file was read: the choice was cancelled, or the file " +
                      "is no mapping file the add-on can read (the mapping read before stays).");
      } else {
        $("mapping-name").textContent = "(" + path.split("/").pop() + ")";
        $("model-mapping").checked = true;
        app.setStatus("export-status", "ok", "Mapping file read: " + path);
      }
      return path;
    }, function (error) {
      app.setStatus("export-status", "error", "Reading the mapping file failed: " + app.reason(error));
      throw error;
    });
  }

  // ---- the service's models

  // The name without its extension, and the extension.
  function split(name) {
    var dot = name.lastIndexOf(".");
    return dot > 0 ? { base: name.slice(0, dot), extension: name.slice(dot + 1) } : { base: name, extension: "" };
  }

  // Lists the service's IFC models; resolves to them: [{id, name, size, created, base, version,
  // extension}]. The host stores a model as NAME-VVERSION.EXTENSION and downloads one of a name and
  // version only once, so each model of a name is given its place among the resources of that
  // name as its version (the listing is oldest first): a model uploaded again is a new version.
  function listModels() {
    app.setStatus("import-status", "busy", "Asking the service for its models\u2026");
    return window.DornavelService.listResources().then(function (resources) {
      var seen = {};
      models = resources.filter(function (resource) {
        return /\.ifc$/i.test(String(resource.name));
      }).map(function (resource) {
        var parts = split(String(resource.name));
        seen[parts.base] = (seen[parts.base] || 0) + 1;
        return {
          id: resource.id, name: resource.name, size: resource.size, created: resource.created,
          base: parts.base, version: seen[parts.base], extension: parts.extension
        };
      });
      listed = true;
      renderModels();
      var others = resources.length - models.length;
      app.setStatus("import-status", "", models.length + " IFC model(s) in the service" +
                    (others > 0 ? " (" + others + " other file(s), such as snapshots, not shown)." : "."));
      return models;
    }, function (error) {
      app.setStatus("import-status", "error", "The service's models could not be listed: " + app.reason(error));
      throw error;
    });
  }

  function when(created) {
    var date = new Date(created);
    return isNaN(date.getTime()) ? String(created || "") : date.toLocaleDateString() + " " + app.clock(date);
  }

  function chosen() {
    var boxes = $("service-models") ? $("service-models").querySelectorAll("input[type=checkbox]") : [];
    var ids = Array.prototype.filter.call(boxes, function (box) { return box.checked; }).map(function (box) {
      return box.dataset.id;
    });
    return models.filter(function (model) { return ids.indexOf(model.id) >= 0; });
  }

  function renderPlan() {
    var plan = $("import-plan");
    if (!plan) return;
    var picked = chosen();
    if (picked.length === 0) {
      plan.textContent = models.length > 0 ? "Tick the models to import." : "";
      return;
    }
    var last = picked[picked.length - 1];
    plan.textContent = "Becomes the project: " + last.name + " (v" + last.version + ")" +
      (picked.length > 1 ? "; merged into it: " + picked.slice(0, -1).map(function (model) { return model.name; }).join(", ") : "") + ".";
  }

  function renderModels() {
    var list = $("service-models");
    if (!list) return;
    list.textContent = "";
    if (models.length === 0) {
      list.appendChild(app.el("li", "empty", listed ? "The service holds no IFC model." : "Not listed yet."));
    }
    models.forEach(function (model) {
      var item = app.el("li", "choice");
      var label = app.el("label");
      var box = app.el("input");
      box.type = "checkbox";
      box.dataset.id = model.id;
      box.addEventListener("change", renderPlan);
      label.appendChild(box);
      var words = app.el("span", "words");
      words.appendChild(app.el("span", "name", model.name + " \u00b7 v" + model.version));
      words.appendChild(app.el("span", "meta", app.bytes(model.size) + " \u00b7 " + when(model.created)));
      label.appendChild(words);
      item.appendChild(label);
      list.appendChild(item);
    });
    renderPlan();
  }

  // Ticks the listed models whose file names are given, in the list's order (for scripts and the
  // demo, as a person would); answers the names ticked.
  function tick(names) {
    var boxes = $("service-models") ? $("service-models").querySelectorAll("input[type=checkbox]") : [];
    Array.prototype.forEach.call(boxes, function (box) {
      var model = models.filter(function (each) { return each.id === box.dataset.id; })[0];
      box.checked = !!model && names.indexOf(model.name) >= 0;
    });
    renderPlan();
    return chosen().map(function (model) { return model.name; });
  }

  // ---- import

  app.on("RequestFileName", function () { openings += 1; });

  // "ImportIfcFiles" with the models [{id, name, version, extension}], then on
  // "CompleteImportModels()" "OpenIfcModels", which opens them and merges them into the last.
  // Resolves to {answer (of "OpenIfcModels"), opened (how many models the host opened), project
  // (its name afterwards), ok, message}.
  function importWithOutcome(modelInfos, seconds) {
    var before = 0;
    var request = { token: access().token, modelInfos: modelInfos };
    var completed = app.firstCallBack(["CompleteImportModels"], seconds || 120,
                                      "the host did not say that the downloads ended");
    var answer;
    return app.call("ImportIfcFiles", JSON.stringify(request)).then(function () {
      return completed;
    }).then(function () {
      before = openings;
      return app.call("OpenIfcModels");
    }).then(function (value) {
      answer = value;
      // One more call: its answer comes after every call-back the opening sent.
      return app.call("RequestFileName");
    }).then(function (project) {
      var opened = openings - before;
      var total = modelInfos.length;
      var last = modelInfos[total - 1];
      var expected = last ? last.name + "-V" + last.version : "";
      var outcome = { answer: answer, opened: opened, project: project, ok: false, message: "" };
      if (opened === 0) {
        outcome.message = "The import failed: the host opened none of the " + total + " model(s). Their downloads " +
          "failed, or the host could not read them (the add-on does not say which).";
      } else if (opened < total) {
        outcome.message = "Only " + opened + " of " + total + " models opened; the project is now \"" + project + "\"" +
          (project === expected ? ", with the elements of the others that opened." : ": the last model did not open, so nothing was merged.");
      } else {
        outcome.ok = true;
        outcome.message = total === 1 ? "Opened \"" + project + "\"."
          : "Opened " + total + " models: \"" + project + "\" is the project, with the elements of the other " +
            (total - 1) + " merged into it.";
      }
      return outcome;
    });
  }

  // The existing scripts' form: resolves to the answer of "OpenIfcModels"; the page shows the
  // outcome.
  function importModels(modelInfos, seconds) {
    return importAndShow(modelInfos, seconds).then(function (outcome) { return outcome.answer; });
  }

  function importAndShow(modelInfos, seconds) {
    app.setStatus("import-status", "busy", "Downloading " + modelInfos.length + " model(s)\u2026");
    return importWithOutcome(modelInfos, seconds).then(function (outcome) {
      app.setStatus("import-status", outcome.ok ? "ok" : "error", outcome.message);
      return outcome;
    }, function (error) {
      app.setStatus("import-status", "error", "The import failed: " + app.reason(error));
      throw error;
    });
  }

  // What the "Import and merge" button does: the ticked models, in list order.
  function importChosen() {
    var picked = chosen();
    if (picked.length === 0) {
      app.setStatus("import-status", "error", "Tick at least one model to import.");
      return Promise.resolve({ ok: false, opened: 0, message: "nothing chosen" });
    }
    return importAndShow(picked.map(function (model) {
      return { id: model.id, name: model.base, version: model.version, extension: model.extension };
    })).catch(function (error) {
      return { ok: false, opened: 0, message: app.reason(error) };
    });
  }

  // An IFC text of the page itself: registered under `name`, written and opened by the host.
  function importIfcText(name, text) {
    return app.call("RegisterIfcFileName", String(name)).then(function () {
      return app.call("ImportIfcModel", String(text));
    });
  }

  function start() {
    renderModels();
    $("choose-mapping").addEventListener("click", function () { openMappingFile().catch(function () {}); });
    $("export-model").addEventListener("click", function () { exportFromForm(); });
    $("refresh-models").addEventListener("click", function () { listModels().catch(function () {}); });
    $("import-models").addEventListener("click", function () { importChosen(); });
    // The list is asked for when the user turns to the models, not before: the service sees no
    // request the user did not ask for.
    var tab = document.querySelector("#tabs [data-panel=\"models\"]");
    if (tab) tab.addEventListener("click", function () {
      if (!listed && window.DornavelService.hasToken()) listModels().catch(function () {});
    });
    $("get-ifc").addEventListener("click", function () {
      app.call("GetIfcFile", $("model-file").value).then(function (text) {
        $("ifc-text").value = text;
        if (text === "") app.setStatus("tools-status", "error", "The host gave no IFC text (its save failed).");
        else app.setStatus("tools-status", "ok", text.length + " characters of IFC.");
      }, function (error) {
        app.setStatus("tools-status", "error", "Getting the IFC text failed: " + app.reason(error));
      });
    });
    $("import-text").addEventListener("click", function () {
      importIfcText($("model-file").value + ".ifc", $("ifc-text").value).then(function () {
        // The host reports nothing; a project opening would have called "RequestFileName()".
        app.setStatus("tools-status", "", "Handed to the host, which says nothing of the outcome: the project's " +
                      "name at the top changes when it opened the text.");
      }, function (error) {
        app.setStatus("tools-status", "error", "Handing over the IFC text failed: " + app.reason(error));
      });
    });
    $("new-property").addEventListener("click", function () {
      app.call("SetNewPropertyName", []).then(function (name) {
        if (name === "") app.setStatus("tools-status", "", "No new property name (the dialog was cancelled).");
        else app.setStatus("tools-status", "ok", "New property name: " + name);
      }, function (error) {
        app.setStatus("tools-status", "error", "Asking for a property name failed: " + app.reason(error));
      });
    });
  }

  window.DornavelModels = {
    exportModel: exportModel,
    exportFromForm: exportFromForm,
    listModels: listModels,
    tick: tick,
    importModels: importModels,
    importWithOutcome: importWithOutcome,
    importChosen: importChosen,
    importIfcText: importIfcText,
    openMappingFile: openMappingFile,
    newPropertyName: function (existing) { return app.call("SetNewPropertyName", existing || []); },
    getIfcFile: function (name) { return app.call("GetIfcFile", String(name)); }
  };

  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", start);
  else start();
})();
