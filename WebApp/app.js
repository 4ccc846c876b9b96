// The reference page's own logic: the global call-backs the host calls, and small controls for the
// DORNAPI functions. Every call-back is recorded in window.calledBack (and listed on screen), so
// that a person or a test can see what the host sent.
(function () {
  "use strict";

  var calledBack = [];
  window.calledBack = calledBack;
  // The last selection the page fetched after "UpdateSelectedElements()".
  window.lastSelection = null;

  function $(id) {
    return document.getElementById(id);
  }

  function api() {
    if (!window.DORNAPI) throw new Error("DORNAPI is not registered");
    return window.DORNAPI;
  }

  function show(id, text, isError) {
    var output = $(id);
    if (!output) return;
    output.textContent = text;
    output.className = isError ? "error" : "";
  }

  function format(value) {
    return typeof value === "string" ? value : JSON.stringify(value);
  }

  // Runs one DORNAPI call and shows its answer or its error in `outputId`.
  function run(outputId, call) {
    var answer;
    try {
      answer = call(api());
    } catch (error) {
      show(outputId, String(error), true);
      return Promise.reject(error);
    }
    return Promise.resolve(answer).then(function (value) {
      show(outputId, format(value), false);
      return value;
    }, function (error) {
      show(outputId, String(error), true);
      throw error;
    });
  }

  function guids() {
    return $("guids").value.split(/\s+/).filter(function (text) { return text !== ""; });
  }

  // Promises waiting for a call-back, by name (the page's scripts, tests and people at a console
  // can wait for the next one).
  var callBackWaiters = {};
  var selectionWaiters = [];

  function nextCallBack(name) {
    return new Promise(function (resolve) {
      (callBackWaiters[name] = callBackWaiters[name] || []).push(resolve);
    });
  }

  // Resolves with the selection fetched after the next "UpdateSelectedElements()".
  function nextSelection() {
    return new Promise(function (resolve) {
      selectionWaiters.push(resolve);
    });
  }

  function record(name) {
    calledBack.push(name);
    var waiting = callBackWaiters[name] || [];
    callBackWaiters[name] = [];
    waiting.forEach(function (resolve) { resolve(name); });
    var list = $("callback-list");
    if (list) {
      var item = document.createElement("li");
      item.textContent = name + "()";
      list.appendChild(item);
    }
  }

  function showSelection(ids) {
    var list = $("selection-list");
    if (!list) return;
    list.textContent = "";
    ids.forEach(function (id) {
      var item = document.createElement("li");
      item.textContent = id;
      list.appendChild(item);
    });
  }

  function fetchSelection() {
    return Promise.resolve(api().GetSelectedElements()).then(function (ids) {
      window.lastSelection = ids;
      showSelection(ids);
      return ids;
    });
  }

  // ---- call-backs of the host: fixed names, never with arguments

  window.UpdateSelectedElements = function () {
    record("UpdateSelectedElements");
    var waiting = selectionWaiters;
    selectionWaiters = [];
    fetchSelection().then(function (ids) {
      waiting.forEach(function (resolve) { resolve(ids); });
    }, function () {});
  };
  window.RequestFileName = function () {
    record("RequestFileName");
  };
  window.CompleteExportModel = function () {
    record("CompleteExportModel");
  };
  window.FailExportModel = function () {
    record("FailExportModel");
  };
  window.CompleteExportPlan = function () {
    record("CompleteExportPlan");
  };
  window.FailExportPlan = function () {
    record("FailExportPlan");
  };
  window.InsertViewpoint = function () {
    record("InsertViewpoint");
    var viewpoints = window.DornavelViewpoints;
    if (viewpoints && typeof viewpoints.onInsertViewpoint === "function") viewpoints.onInsertViewpoint();
  };
  window.CompleteImportModels = function () {
    record("CompleteImportModels");
  };
  window.CompleteExportPublish = function () {
    record("CompleteExportPublish");
  };
  window.FailedExportPublish = function () {
    record("FailedExportPublish");
  };

  // ---- controls

  function wire() {
    $("bridge-state").textContent = window.DORNAPI
      ? "Connected: " + Object.keys(window.DORNAPI).length + " host functions."
      : "DORNAPI is not registered in this page.";
    $("get-info").addEventListener("click", function () {
      run("info-output", function (dornapi) { return dornapi.GetApplicationInfo(); }).catch(function () {});
    });
    $("alert").addEventListener("click", function () {
      run("alert-output", function (dornapi) { return dornapi.AlertAPI($("alert-text").value); }).catch(function () {});
    });
    $("highlight").addEventListener("click", function () {
      run("elements-output", function (dornapi) { return dornapi.HighlightElements(guids()); }).catch(function () {});
    });
    $("zoom").addEventListener("click", function () {
      run("elements-output", function (dornapi) { return dornapi.ZoomToElement(guids()); }).catch(function () {});
    });
    $("names").addEventListener("click", function () {
      run("elements-output", function (dornapi) { return dornapi.GetElementNames(guids()); }).catch(function () {});
    });
    $("follow-selection").addEventListener("change", function (event) {
      Promise.resolve(api().AddComponent(event.target.checked)).catch(function () {});
    });
    $("get-selection").addEventListener("click", function () {
      fetchSelection().catch(function () {});
    });
  }

  window.DornavelApp = {
    record: record,
    fetchSelection: fetchSelection,
    nextCallBack: nextCallBack,
    nextSelection: nextSelection
  };

  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", wire);
  else wire();
})();
