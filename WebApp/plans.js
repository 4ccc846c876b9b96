// The 2D plans of the reference page: the host saves its current 2D view as a plan file of the
// chosen type ("Create2dPlan"), then the page uploads it under a name of its choosing into a
// service folder ("Export2dPlan"), hears "CompleteExportPlan()" or "FailExportPlan()", and reads
// the service's answer with "GetPlanDocuments". The plans uploaded are listed with their ids.
(function () {
  "use strict";

  var app = window.DornavelApp;

  // The page's plan types, as "Create2dPlan" takes them.
  var planTypes = [
    { type: 4, name: "PDF" },
    { type: 1, name: "DWG" },
    { type: 2, name: "PNG" },
    { type: 3, name: "JPEG" }
  ];
  var uploaded = [];  // {name, type, id, size, folderId}

  function $(id) {
    return document.getElementById(id);
  }

  function typeName(type) {
    var plan = planTypes.filter(function (each) { return each.type === type; })[0];
    return plan ? plan.name : "type " + type;
  }

  // Resolves to the plan file's path; the empty text when the host made none (it has told the
  // user why).
  function create(type) {
    return app.call("Create2dPlan", type);
  }

  // Uploads the plan made last under `fileName` (without extension) to `folderId`. Resolves to
  // {ok: true, documents: the service's answer} after "CompleteExportPlan()", {ok: false} after
  // "FailExportPlan()"; rejects when neither comes within `seconds` (60 by default).
  function upload(folderId, fileName, seconds) {
    var data = window.DornavelService.getAccess();
    var request = JSON.stringify({
      token: data.token, projectId: data.projectId, folderId: String(folderId), fileName: String(fileName)
    });
    var ended = app.firstCallBack(["CompleteExportPlan", "FailExportPlan"], seconds || 60,
                                  "the host did not say how the upload ended");
    return app.call("Export2dPlan", request).then(function () {
      return ended;
    }).then(function (name) {
      if (name !== "CompleteExportPlan") return { ok: false };
      return app.call("GetPlanDocuments").then(function (answer) {
        return { ok: true, documents: answer };
      });
    });
  }

  // Both steps: resolves to {path, ok, documents}; {path: ""} when no plan was made. The page
  // shows the outcome.
  function createAndUpload(type, folderId, fileName, seconds) {
    app.setStatus("plans-status", "busy", "The host saves the 2D window as " + typeName(type) + "\u2026");
    return create(type).then(function (path) {
      if (path === "") {
        app.setStatus("plans-status", "error", "No plan was made. The host has said why in its own message: a 2D " +
                      "window (floor plan or section) must be in front, and the save may have failed.");
        return { path: "" };
      }
      app.setStatus("plans-status", "busy", "Uploading " + path.split("/").pop() + " as \"" + fileName + "\"\u2026");
      return upload(folderId, fileName, seconds).then(function (result) {
        result.path = path;
        show(type, result);
        return result;
      });
    }).catch(function (error) {
      app.setStatus("plans-status", "error", "The plan was not uploaded: " + app.reason(error));
      throw error;
    });
  }

  function show(type, result) {
    if (!result.ok) {
      app.setStatus("plans-status", "error", "The upload failed: the service refused the plan or could not be " +
                    "reached, or this plan was uploaded already (the add-on does not say which).");
      return;
    }
    var answer = null;
    try {
      answer = JSON.parse(result.documents)[0] || null;
    } catch (ignored) {
      answer = null;
    }
    if (!answer) {
      app.setStatus("plans-status", "error", "The upload ended, but the service's answer names no document: " +
                    result.documents);
      return;
    }
    uploaded.push({ name: answer.name, type: typeName(type), id: answer.id, size: answer.size,
                    folderId: answer.folderId });
    render();
    app.setStatus("plans-status", "ok", "Uploaded " + answer.name + " as document " + answer.id + ".");
  }

  function render() {
    var list = $("plan-list");
    if (!list) return;
    list.textContent = "";
    uploaded.slice().reverse().forEach(function (plan) {
      var item = app.el("li", "document done");
      var head = app.el("div", "document-head");
      head.appendChild(app.el("span", "document-title", plan.name));
      head.appendChild(app.el("span", "badge done", plan.type));
      item.appendChild(head);
      item.appendChild(app.el("div", "document-detail", "Document " + plan.id + " \u00b7 " + app.bytes(plan.size) +
                              " \u00b7 folder \"" + plan.folderId + "\""));
      list.appendChild(item);
    });
  }

  function start() {
    var select = $("plan-type");
    planTypes.forEach(function (plan) {
      var option = app.el("option", null, plan.name);
      option.value = String(plan.type);
      select.appendChild(option);
    });
    $("make-plan").addEventListener("click", function () { makeFromForm().catch(function () {}); });
  }

  // What the "Make and upload" button does, with the form's type, folder and name.
  function makeFromForm() {
    return createAndUpload(Number($("plan-type").value), $("plan-folder").value, $("plan-name").value);
  }

  window.DornavelPlans = {
    create: create,
    upload: upload,
    createAndUpload: createAndUpload,
    makeFromForm: makeFromForm,
    uploaded: function () { return uploaded.slice(); }
  };

  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", start);
  else start();
})();
