// The 2D plan flow of the reference page: the host saves its current 2D view as a plan file of the
// chosen type ("Create2dPlan"), then the page uploads it under a name of its choosing to a folder
// of the service ("Export2dPlan"), hears "CompleteExportPlan()" or "FailExportPlan()", and reads
// the service's answer with "GetPlanDocuments". The access data (project, token) are the service
// section's.
(function () {
  "use strict";

  // The page's plan types, as "Create2dPlan" takes them.
  var planTypes = [
    { type: 4, name: "PDF" },
    { type: 1, name: "DWG" },
    { type: 2, name: "PNG" },
    { type: 3, name: "JPEG" }
  ];

  function $(id) {
    return document.getElementById(id);
  }

  function api() {
    if (!window.DORNAPI) throw new Error("DORNAPI is not registered");
    return window.DORNAPI;
  }

  var output = null;

  function show(text) {
    if (output) output.textContent = text;
  }

  // The access data (token, project) of the service section (service.js), as it holds them now.
  function access() {
    var service = window.DornavelService;
    return service && service.getAccess ? service.getAccess() : { token: "", projectId: "" };
  }

  // Resolves to the plan file's path; the empty text when the host made none (it has told the
  // user why).
  function create(type) {
    return Promise.resolve(api().Create2dPlan(type));
  }

  // Uploads the plan made last under `fileName` (without extension) to `folderId`. Resolves to
  // {ok: true, documents: the service's answer} after "CompleteExportPlan()", {ok: false} after
  // "FailExportPlan()"; rejects when neither comes within `seconds`.
  function upload(folderId, fileName, seconds) {
    var app = window.DornavelApp;
    var completed = app.nextCallBack("CompleteExportPlan");
    var failed = app.nextCallBack("FailExportPlan");
    var data = access();
    var request = JSON.stringify({
      token: data.token, projectId: data.projectId, folderId: String(folderId), fileName: String(fileName)
    });
    return Promise.resolve(api().Export2dPlan(request)).then(function () {
      return new Promise(function (resolve, reject) {
        var timer = setTimeout(function () {
          reject(new Error("the host did not say how the upload ended"));
        }, (seconds || 60) * 1000);
        completed.then(function () {
          clearTimeout(timer);
          Promise.resolve(api().GetPlanDocuments()).then(function (answer) {
            resolve({ ok: true, documents: answer });
          }, reject);
        });
        failed.then(function () {
          clearTimeout(timer);
          resolve({ ok: false });
        });
      });
    });
  }

  // Both steps: resolves to {path, ok, documents}; {path: ""} when no plan was made.
  function createAndUpload(type, folderId, fileName, seconds) {
    return create(type).then(function (path) {
      if (path === "") return { path: "" };
      return upload(folderId, fileName, seconds).then(function (result) {
        result.path = path;
        return result;
      });
    });
  }

  function build(container) {
    var section = document.createElement("section");
    section.id = "plans";
    var options = planTypes.map(function (plan) {
      return "<option value=\"" + plan.type + "\">" + plan.name + "</option>";
    }).join("");
    section.innerHTML =
      "<h2>2D plans</h2>" +
      "<label>Type <select id=\"plan-type\">" + options + "</select></label>" +
      "<div class=\"buttons\"><button id=\"create-plan\">Create plan</button></div>" +
      "<label>Folder <input id=\"plan-folder\" spellcheck=\"false\"></label>" +
      "<label>Name <input id=\"plan-name\" value=\"Plan\" spellcheck=\"false\"></label>" +
      "<div class=\"buttons\"><button id=\"upload-plan\">Upload plan</button></div>" +
      "<pre id=\"plans-output\"></pre>";
    container.appendChild(section);
    output = $("plans-output");

    $("create-plan").addEventListener("click", function () {
      show("Creating the plan\u2026");
      create(Number($("plan-type").value)).then(function (path) {
        show(path === "" ? "No plan was made." : "Plan: " + path);
      }, function (error) {
        show("Creating failed: " + error);
      });
    });
    $("upload-plan").addEventListener("click", function () {
      show("Uploading the plan\u2026");
      upload($("plan-folder").value, $("plan-name").value).then(function (result) {
        show(result.ok ? "Uploaded: " + result.documents : "The upload failed.");
      }, function (error) {
        show("Uploading failed: " + error.message);
      });
    });
  }

  window.DornavelPlans = { create: create, upload: upload, createAndUpload: createAndUpload };

  function start() {
    if (!$("plans")) build($("panels") || document.body);
  }
  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", start);
  else start();
})();
