// The service flows of the reference page: the access data every transfer request carries, the
// snapshot that gives a viewpoint its picture, and the export history kept per project. The access
// token lives only in this page's memory and its password field: never in the address or a log.
(function () {
  "use strict";

  var access = { token: "", projectId: "" };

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

  function setAccess(token, projectId) {
    access.token = String(token);
    access.projectId = String(projectId);
    if ($("service-project")) $("service-project").value = access.projectId;
    if ($("service-token")) $("service-token").value = access.token;
    return true;
  }

  function readInputs() {
    if ($("service-token")) access.token = $("service-token").value;
    if ($("service-project")) access.projectId = $("service-project").value;
  }

  // "ExportSnapshot", then the next "InsertViewpoint()", then "AddViewpoint": resolves to the
  // viewpoint text, which carries the uploaded picture's id as its "imageId". The host says
  // nothing when a snapshot cannot be taken or uploaded, so the wait gives up after `seconds`.
  function snapshotViewpoint(seconds) {
    var inserted = window.DornavelApp.nextCallBack("InsertViewpoint");
    var request = JSON.stringify({ token: access.token, projectId: access.projectId });
    return Promise.resolve(api().ExportSnapshot(request)).then(function () {
      return new Promise(function (resolve, reject) {
        var timer = setTimeout(function () {
          reject(new Error("no snapshot was uploaded"));
        }, (seconds || 30) * 1000);
        inserted.then(function () {
          clearTimeout(timer);
          resolve(window.DornavelViewpoints.capture());
        });
      });
    });
  }

  function saveHistory(isModel, data) {
    return Promise.resolve(api().SaveExportHistoryData(JSON.stringify({
      projectId: access.projectId, data: String(data), isModel: !!isModel
    })));
  }

  function readHistory(isModel) {
    return Promise.resolve(api().GetExportHistory(JSON.stringify({
      projectId: access.projectId, model: !!isModel
    })));
  }

  function build(container) {
    var section = document.createElement("section");
    section.id = "service";
    section.innerHTML =
      "<h2>Service</h2>" +
      "<label>Project <input id=\"service-project\" spellcheck=\"false\"></label>" +
      "<label>Access token <input id=\"service-token\" type=\"password\" autocomplete=\"off\"></label>" +
      "<div class=\"buttons\"><button id=\"take-snapshot\">Snapshot and viewpoint</button></div>" +
      "<label>Export history <textarea id=\"history-text\" rows=\"3\" spellcheck=\"false\"></textarea></label>" +
      "<label><input type=\"checkbox\" id=\"history-model\" checked> Model history</label>" +
      "<div class=\"buttons\"><button id=\"save-history\">Save history</button>" +
      "<button id=\"read-history\">Read history</button></div>" +
      "<pre id=\"service-output\"></pre>";
    container.appendChild(section);
    output = $("service-output");

    $("take-snapshot").addEventListener("click", function () {
      readInputs();
      show("Taking a snapshot\u2026");
      snapshotViewpoint().then(function (text) {
        show(text === "" ? "(no viewpoint)" : text);
      }, function (error) {
        show("Snapshot failed: " + error.message);
      });
    });
    $("save-history").addEventListener("click", function () {
      readInputs();
      saveHistory($("history-model").checked, $("history-text").value).then(function () {
        show("History saved.");
      }, function (error) {
        show("Saving failed: " + error);
      });
    });
    $("read-history").addEventListener("click", function () {
      readInputs();
      readHistory($("history-model").checked).then(function (text) {
        $("history-text").value = text;
        show(text === "" ? "(no history stored)" : "History read.");
      }, function (error) {
        show("Reading failed: " + error);
      });
    });
  }

  window.DornavelService = {
    setAccess: setAccess,
    // The access data as the page holds it now (the fields' values, when they were changed).
    getAccess: function () {
      readInputs();
      return { token: access.token, projectId: access.projectId };
    },
    snapshotViewpoint: snapshotViewpoint,
    saveHistory: saveHistory,
    readHistory: readHistory
  };

  function start() {
    if (!$("service")) build($("panels") || document.body);
  }
  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", start);
  else start();
})();
