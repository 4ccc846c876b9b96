// The model exchange of the reference page: IFC export (with or without the property mapping
// file) and its upload into a service folder, the mapping file and a new property name, IFC
// models downloaded from the service and merged into the host's project, and an IFC text the page
// hands over itself. The access data are those of the service section (service.js).
(function () {
  "use strict";

  function $(id) {
    return document.getElementById(id);
  }

  function api() {
    if (!window.DORNAPI) throw new Error("DORNAPI is not registered");
    return window.DORNAPI;
  }

  // The access data (token, project) of the service section (service.js), as it holds them now.
  function access() {
    var service = window.DornavelService;
    return service && service.getAccess ? service.getAccess() : { token: "", projectId: "" };
  }

  var output = null;

  function show(text) {
    if (output) output.textContent = text;
  }

  // Waits for the first of the call-backs `names`; rejects after `seconds`.
  function firstCallBack(names, seconds) {
    var waits = names.map(function (name) { return window.DornavelApp.nextCallBack(name); });
    return new Promise(function (resolve, reject) {
      var timer = setTimeout(function () {
        reject(new Error("the host sent none of " + names.join(", ")));
      }, (seconds || 60) * 1000);
      waits.forEach(function (wait) {
        wait.then(function (name) {
          clearTimeout(timer);
          resolve(name);
        });
      });
    });
  }

  // "ExportIFCModel", then "CompleteExportModel()" (the service's answer from "GetIfcDocuments")
  // or "FailExportModel()". Resolves to {callBack, documents}.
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
    var ended = firstCallBack(["CompleteExportModel", "FailExportModel"], options.seconds);
    return Promise.resolve(api().ExportIFCModel(JSON.stringify(request))).then(function () {
      return ended;
    }).then(function (name) {
      if (name !== "CompleteExportModel") return { callBack: name, documents: "" };
      return Promise.resolve(api().GetIfcDocuments()).then(function (documents) {
        return { callBack: name, documents: documents };
      });
    });
  }

  // "ImportIfcFiles" with the models [{id, name, version, extension}], then on
  // "CompleteImportModels()" "OpenIfcModels", which opens them and merges them into the last.
  function importModels(modelInfos, seconds) {
    var request = { token: access().token, modelInfos: modelInfos };
    var completed = firstCallBack(["CompleteImportModels"], seconds);
    return Promise.resolve(api().ImportIfcFiles(JSON.stringify(request))).then(function () {
      return completed;
    }).then(function () {
      return api().OpenIfcModels();
    });
  }

  // An IFC text of the page itself: registered under `name`, written and opened by the host.
  function importIfcText(name, text) {
    return Promise.resolve(api().RegisterIfcFileName(String(name))).then(function () {
      return api().ImportIfcModel(String(text));
    });
  }

  function build(container) {
    var section = document.createElement("section");
    section.id = "models";
    section.innerHTML =
      "<h2>Models</h2>" +
      "<label>Service folder <input id=\"model-folder\" spellcheck=\"false\" value=\"models\"></label>" +
      "<label>File name <input id=\"model-file\" spellcheck=\"false\" value=\"model\"></label>" +
      "<label><input type=\"checkbox\" id=\"model-visible\"> Only what the 3D window shows</label>" +
      "<label><input type=\"checkbox\" id=\"model-mapping\"> With the property mapping file</label>" +
      "<div class=\"buttons\"><button id=\"choose-mapping\">Choose mapping file</button>" +
      "<button id=\"export-model\">Export and upload</button>" +
      "<button id=\"get-ifc\">Get IFC text</button>" +
      "<button id=\"new-property\">New property name</button></div>" +
      "<label>Models to import, one a line: id name version extension" +
      "<textarea id=\"model-imports\" rows=\"3\" spellcheck=\"false\"></textarea></label>" +
      "<div class=\"buttons\"><button id=\"import-models\">Import and merge</button></div>" +
      "<label>IFC text <textarea id=\"ifc-text\" rows=\"3\" spellcheck=\"false\"></textarea></label>" +
      "<div class=\"buttons\"><button id=\"import-text\">Open this IFC text</button></div>" +
      "<pre id=\"models-output\"></pre>";
    container.appendChild(section);
    output = $("models-output");

    $("choose-mapping").addEventListener("click", function () {
      Promise.resolve(api().OpenMappingFile()).then(function (path) {
        show(path === "" ? "No mapping file was read." : "Mapping file: " + path);
      }, function (error) { show(String(error)); });
    });
    $("export-model").addEventListener("click", function () {
      show("Exporting\u2026");
      exportModel({
        folderId: $("model-folder").value,
        fileName: $("model-file").value,
        onlyVisible: $("model-visible").checked,
        useMapFile: $("model-mapping").checked
      }).then(function (result) {
        show(result.callBack === "CompleteExportModel" ? "Uploaded: " + result.documents : "The export failed.");
      }, function (error) { show(String(error)); });
    });
    $("get-ifc").addEventListener("click", function () {
      Promise.resolve(api().GetIfcFile($("model-file").value)).then(function (text) {
        $("ifc-text").value = text;
        show(text === "" ? "No IFC text." : text.length + " characters of IFC.");
      }, function (error) { show(String(error)); });
    });
    $("new-property").addEventListener("click", function () {
      Promise.resolve(api().SetNewPropertyName([])).then(function (name) {
        show(name === "" ? "No new name." : "New property name: " + name);
      }, function (error) { show(String(error)); });
    });
    $("import-models").addEventListener("click", function () {
      var infos = $("model-imports").value.split("\n").filter(function (line) {
        return line.trim() !== "";
      }).map(function (line) {
        var words = line.trim().split(/\s+/);
        return { id: words[0], name: words[1], version: Number(words[2]), extension: words[3] };
      });
      show("Importing\u2026");
      importModels(infos).then(function () { show("Imported."); }, function (error) { show(String(error)); });
    });
    $("import-text").addEventListener("click", function () {
      importIfcText($("model-file").value + ".ifc", $("ifc-text").value).then(function () {
        show("Handed over.");
      }, function (error) { show(String(error)); });
    });
  }

  window.DornavelModels = {
    exportModel: exportModel,
    importModels: importModels,
    importIfcText: importIfcText,
    openMappingFile: function () { return Promise.resolve(api().OpenMappingFile()); },
    newPropertyName: function (existing) { return Promise.resolve(api().SetNewPropertyName(existing || [])); },
    getIfcFile: function (name) { return Promise.resolve(api().GetIfcFile(String(name))); }
  };

  function start() {
    if (!$("models")) build($("panels") || document.body);
  }
  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", start);
  else start();
})();
