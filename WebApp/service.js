// The page's access to the service: the access data every transfer request carries (the service
// project and the token), the page's own requests to the service (its model listing and the
// snapshot pictures), and the export history kept per project. The token is typed once: it lives
// only in this script's memory, its field is emptied as soon as it is taken, and it travels only
// in the request headers, never in an address, the page or a log.
(function () {
  "use strict";

  var app = window.DornavelApp;
  var access = { token: "", projectId: "" };

  function $(id) {
    return document.getElementById(id);
  }

  function showAccess() {
    var state = $("access-state");
    var form = $("access");
    if (state) {
      state.textContent = access.token
        ? "Token set" + (access.projectId ? " for project " + access.projectId : "")
        : "No token yet";
      state.className = "access-state" + (access.token ? " ok" : "");
    }
    if (form) {
      form.classList.toggle("has-token", access.token !== "");
      form.classList.remove("editing");
    }
    var token = $("access-token");
    if (token) token.placeholder = access.token ? "set; type to replace" : "paste the token";
    if ($("access-project") && document.activeElement !== $("access-project")) $("access-project").value = access.projectId;
  }

  function setAccess(token, projectId) {
    access.token = String(token);
    access.projectId = String(projectId);
    showAccess();
    return true;
  }

  // What the user typed: a token in its field is taken and the field emptied at once.
  function takeTyped() {
    var token = $("access-token");
    var project = $("access-project");
    var before = access.token + "\u0000" + access.projectId;
    if (token && token.value !== "") {
      access.token = token.value;
      token.value = "";
    }
    if (project) access.projectId = project.value.trim();
    if (access.token + "\u0000" + access.projectId !== before) showAccess();
  }

  function getAccess() {
    takeTyped();
    return { token: access.token, projectId: access.projectId };
  }

  // ---- the page's own requests to the service

  // What the service's answer status means to the person using the page.
  function statusReason(status) {
    if (status === 401) return "the service refused the access token (401)";
    if (status === 403) return "the service does not answer pages of this origin (403)";
    if (status === 404) return "the service does not know it (404)";
    return "the service answered " + status;
  }

  // GET BASE/PATH with the two headers every request carries; resolves to the response when it
  // is 2xx, rejects with the reason otherwise. BASE is the add-on's service address.
  function request(path) {
    var token = getAccess().token;
    if (token === "") return Promise.reject(new Error("no access token: type it in the field at the top"));
    return app.applicationInfo().then(function (facts) {
      return fetch(facts.serviceURL + path, {
        headers: { "Dornavel-Client-Id": "Dornavel Plugin Archicad", "X-Project-Authorization": "bearer " + token },
        cache: "no-store",
        credentials: "omit"
      }).then(function (response) {
        if (!response.ok) throw new Error(statusReason(response.status));
        return response;
      }, function (error) {
        throw new Error("the service could not be reached, or it does not let this page read its answers (" +
                        app.reason(error) + ")");
      });
    });
  }

  // The service's resources, oldest first: [{id, name, size, contentType, created}].
  function listResources() {
    return request("resources").then(function (response) { return response.json(); });
  }

  // A picture of the service (a snapshot) as an object URL for an <img>.
  function pictureURL(id) {
    return request("resource/" + encodeURIComponent(id)).then(function (response) {
      var type = (response.headers.get("Content-Type") || "").split(";")[0].trim();
      if (type !== "image/png" && type !== "image/jpeg")
        throw new Error("the service's answer is no picture (" + (type || "no content type") + ")");
      return response.blob();
    }).then(function (blob) {
      return URL.createObjectURL(blob);
    });
  }

  // ---- the snapshot, kept for the scripts that used it before the viewpoint list (viewpoints.js)

  // Resolves to the viewpoint text of the next snapshot, which carries the uploaded picture's id
  // as its "imageId"; rejects when no snapshot arrives within `seconds`.
  function snapshotViewpoint(seconds) {
    return window.DornavelViewpoints.snapshot(seconds).then(function (entry) { return entry.text; });
  }

  // ---- the export history

  function saveHistory(isModel, data) {
    return app.call("SaveExportHistoryData", JSON.stringify({
      projectId: getAccess().projectId, data: String(data), isModel: !!isModel
    }));
  }

  function readHistory(isModel) {
    return app.call("GetExportHistory", JSON.stringify({ projectId: getAccess().projectId, model: !!isModel }));
  }

  function start() {
    showAccess();
    var form = $("access");
    if (form) {
      form.addEventListener("submit", function (event) {
        event.preventDefault();
        takeTyped();
        if (access.token !== "") return;
        $("access-state").textContent = "Type the access token first.";
        $("access-state").className = "access-state error";
      });
    }
    $("access-change").addEventListener("click", function () {
      form.classList.add("editing");
      $("access-token").focus();
    });
    // Taken as soon as the field is left, so the token never waits in it.
    if ($("access-token")) $("access-token").addEventListener("change", takeTyped);
    if ($("access-project")) $("access-project").addEventListener("change", takeTyped);

    $("save-history").addEventListener("click", function () {
      var isModel = $("history-model").checked;
      saveHistory(isModel, $("history-text").value).then(function () {
        app.setStatus("history-status", "ok", "The " + (isModel ? "model" : "plan") + " history of project \"" +
                      access.projectId + "\" was saved.");
      }, function (error) {
        app.setStatus("history-status", "error", "Saving the history failed: " + app.reason(error));
      });
    });
    $("read-history").addEventListener("click", function () {
      readHistory($("history-model").checked).then(function (text) {
        $("history-text").value = text;
        if (text === "")
          app.setStatus("history-status", "", "No history is kept for project \"" + access.projectId + "\".");
        else app.setStatus("history-status", "ok", "History read: " + text.length + " characters.");
      }, function (error) {
        app.setStatus("history-status", "error", "Reading the history failed: " + app.reason(error));
      });
    });
  }

  window.DornavelService = {
    setAccess: setAccess,
    // The access data as the page holds them now (a token just typed is taken first).
    getAccess: getAccess,
    hasToken: function () { return getAccess().token !== ""; },
    request: request,
    listResources: listResources,
    pictureURL: pictureURL,
    snapshotViewpoint: snapshotViewpoint,
    saveHistory: saveHistory,
    readHistory: readHistory
  };

  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", start);
  else start();
})();
