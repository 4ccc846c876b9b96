// The reference page's core: the global call-backs the host executes, the one way every panel
// calls DORNAPI, the status line of each panel, the activity log, the tabs, the host's facts
// ("GetApplicationInfo", "RequestFileName") and the progress bars of "DornavelProgress". Every
// call-back is recorded in window.calledBack (and in the log), so that a person or a test can see
// what the host sent.
(function () {
  "use strict";

  var calledBack = [];
  window.calledBack = calledBack;
  // The last selection the page fetched after "UpdateSelectedElements()" (elements.js).
  window.lastSelection = null;

  function $(id) {
    return document.getElementById(id);
  }

  function api() {
    if (!window.DORNAPI) throw new Error("DORNAPI is not registered in this page");
    return window.DORNAPI;
  }

  // One DORNAPI call as a Promise. A missing object or function, and an error the host raised
  // (the bridge rejects the call with its text), both reject with that reason. An absent argument
  // stays absent: f() is not f(undefined).
  function call(name) {
    var args = Array.prototype.slice.call(arguments, 1);
    try {
      var host = api();
      if (typeof host[name] !== "function") throw new Error("the host has no function \"" + name + "\"");
      return Promise.resolve(host[name].apply(host, args));
    } catch (error) {
      return Promise.reject(error);
    }
  }

  // The text of a failure, whatever was thrown.
  function reason(error) {
    if (error && typeof error.message === "string" && error.message !== "") return error.message;
    return String(error);
  }

  function el(tag, className, text) {
    var element = document.createElement(tag);
    if (className) element.className = className;
    if (text !== undefined && text !== null) element.textContent = text;
    return element;
  }

  function clock(date) {
    var two = function (n) { return (n < 10 ? "0" : "") + n; };
    return two(date.getHours()) + ":" + two(date.getMinutes()) + ":" + two(date.getSeconds());
  }

  // ---- the activity log

  var entries = [];

  // kind: "info", "ok", "error" or "callback".
  function log(kind, text) {
    var entry = { time: new Date(), kind: kind, text: String(text) };
    entries.push(entry);
    var list = $("activity");
    if (!list) return entry;
    var item = el("li", "entry " + kind);
    item.appendChild(el("time", null, clock(entry.time)));
    item.appendChild(el("span", "text", entry.text));
    list.appendChild(item);
    return entry;
  }

  // ---- status lines: one per action area, "busy", "ok", "error" or "" (a plain note)

  function panelOf(element) {
    while (element && !(element.classList && element.classList.contains("panel"))) element = element.parentNode;
    return element;
  }

  function markTab(panel, hasError) {
    if (!panel) return;
    var tab = document.querySelector("#tabs [data-panel=\"" + tabOf(panel) + "\"]");
    if (tab) tab.classList.toggle("has-error", hasError);
  }

  function setStatus(id, kind, text) {
    var element = $(id);
    if (kind === "error") log("error", text);
    else if (kind === "ok") log("ok", text);
    if (!element) return;
    element.textContent = text;
    element.className = "status" + (kind ? " " + kind : "");
    if (kind === "error") element.setAttribute("role", "alert");
    else element.removeAttribute("role");
    if (kind === "error" || kind === "ok") markTab(panelOf(element), kind === "error");
  }

  // ---- call-backs of the host: fixed names, never with arguments

  // Promises waiting for a call-back, by name, and listeners of every call, by name.
  var callBackWaiters = {};
  var listeners = {};

  function nextCallBack(name) {
    return new Promise(function (resolve) {
      (callBackWaiters[name] = callBackWaiters[name] || []).push(resolve);
    });
  }

  // The first of the call-backs `names` to arrive; rejects with `why` after `seconds` (none: no
  // time limit).
  function firstCallBack(names, seconds, why) {
    var waits = names.map(nextCallBack);
    return new Promise(function (resolve, reject) {
      var timer = seconds ? setTimeout(function () { reject(new Error(why)); }, seconds * 1000) : null;
      waits.forEach(function (wait) {
        wait.then(function (name) {
          if (timer) clearTimeout(timer);
          resolve(name);
        });
      });
    });
  }

  function on(name, listener) {
    (listeners[name] = listeners[name] || []).push(listener);
  }

  function record(name) {
    calledBack.push(name);
    log("callback", "The host called " + name + "()");
    var waiting = callBackWaiters[name] || [];
    callBackWaiters[name] = [];
    waiting.forEach(function (resolve) { resolve(name); });
    (listeners[name] || []).forEach(function (listener) {
      try {
        listener(name);
      } catch (error) {
        log("error", name + "(): " + reason(error));
      }
    });
  }

  ["UpdateSelectedElements", "RequestFileName", "CompleteExportModel", "FailExportModel", "CompleteExportPlan",
   "FailExportPlan", "InsertViewpoint", "CompleteImportModels", "CompleteExportPublish", "FailedExportPublish"]
    .forEach(function (name) {
      window[name] = function () { record(name); };
    });

  // ---- progress: "DornavelProgress(kind, name, done, total)", one bar per job

  // Handlers that show a job's bar in a place of their own (a published document's row) answer
  // true; the others go to the panel their kind belongs to.
  var progressHandlers = [];

  function panelForKind(kind) {
    if (/publish/i.test(kind)) return "publishing";
    if (/snapshot|viewpoint|image/i.test(kind)) return "viewpoints";
    if (/plan/i.test(kind)) return "plans";
    if (/model|ifc|import/i.test(kind)) return "models";
    return "log";
  }


  function bytes(count) {
    if (!(count >= 0)) return "";
    if (count < 1024) return count + " B";
    if (count < 1024 * 1024) return (count / 1024).toFixed(1) + " KB";
    return (count / 1024 / 1024).toFixed(1) + " MB";
  }

  // Fills `container` with a bar for done of total (an unknown total: a moving bar).
  function renderBar(container, label, done, total) {
    var bar = container.querySelector("progress");
    if (!bar) {
      container.textContent = "";
      if (label) container.appendChild(el("span", "job-name", label));
      bar = el("progress");
      container.appendChild(bar);
      container.appendChild(el("span", "job-count"));
    }
    if (total > 0) {
      bar.max = total;
      bar.value = Math.min(done, total);
    } else {
      bar.removeAttribute("value");
    }
    container.querySelector(".job-count").textContent =
      total > 0 ? (done >= total ? "done" : bytes(done) + " of " + bytes(total)) : bytes(done);
  }

  function progress(kind, name, done, total) {
    kind = String(kind);
    name = String(name);
    done = Number(done);
    total = Number(total);
    for (var i = 0; i < progressHandlers.length; ++i) {
      if (progressHandlers[i](kind, name, done, total)) return;
    }
    // A model's download beside the import, every other job in its panel's place.
    var area = (/import/i.test(kind) && $("progress-import")) || $("progress-" + panelForKind(kind)) || $("progress-log");
    if (!area) return;
    var key = kind + "\u0000" + name;
    var row = Array.prototype.filter.call(area.children, function (child) { return child.dataset.job === key; })[0];
    if (!row) {
      row = el("div", "job");
      row.dataset.job = key;
      area.appendChild(row);
      dropFinished(area);
    }
    renderBar(row, name, done, total);
    row.classList.toggle("finished", total > 0 && done >= total);
  }
  window.DornavelProgress = progress;

  // A place keeps the bars of the jobs running and of the last few finished, so a long session
  // does not pile up finished bars; the oldest finished go first.
  var keptFinishedBars = 3;
  function dropFinished(area) {
    var finished = Array.prototype.filter.call(area.children, function (row) { return row.classList.contains("finished"); });
    finished.slice(0, Math.max(0, finished.length - keptFinishedBars)).forEach(function (row) { area.removeChild(row); });
  }

  // ---- the host's facts

  var info = null;  // the promise of "GetApplicationInfo", parsed

  function applicationInfo() {
    if (!info) {
      info = call("GetApplicationInfo").then(function (text) {
        var fields = String(text).split(",");
        if (fields.length < 4) throw new Error("the host's application info is unreadable: \"" + text + "\"");
        return {
          language: fields[0],
          serviceURL: fields.slice(1, fields.length - 2).join(","),
          addOnVersion: fields[fields.length - 2],
          hostVersion: fields[fields.length - 1]
        };
      });
      info.catch(function () { info = null; });  // asked again next time
    }
    return info;
  }

  function showProjectName() {
    return call("RequestFileName").then(function (name) {
      var element = $("project-name");
      if (element) element.textContent = name;
      return name;
    }, function (error) {
      log("error", "Reading the project's name failed: " + reason(error));
      throw error;
    });
  }

  // ---- the page's first requests to the host, which a script can wait for

  var startup = [];

  // Counts `promise` among the page's start-up work; answers it.
  function starting(promise) {
    startup.push(Promise.resolve(promise).catch(function () {}));
    return promise;
  }

  // Resolves to true once the work begun as the page opened has ended, however it ended.
  function ready() {
    return Promise.all(startup).then(function () { return true; });
  }

  // ---- the tabs (a narrow palette shows one panel at a time; a wide page shows them all)

  // A panel belongs to the tab its data-tab names, else to the tab of its own id.
  function tabOf(panel) {
    return panel.dataset.tab || panel.id;
  }

  // Shows the panel `id` with the other panels of its tab; answers false for no such panel.
  function showPanel(id) {
    var panel = $(id);
    if (!panel || !panel.classList.contains("panel")) return false;
    var tab = tabOf(panel);
    Array.prototype.forEach.call(document.querySelectorAll(".panel"), function (each) {
      each.classList.toggle("active", tabOf(each) === tab);
    });
    Array.prototype.forEach.call(document.querySelectorAll("#tabs [data-panel]"), function (button) {
      var active = button.dataset.panel === tab;
      button.classList.toggle("active", active);
      button.setAttribute("aria-current", active ? "true" : "false");
    });
    if (window.matchMedia && window.matchMedia("(min-width: 900px)").matches) panel.scrollIntoView({ block: "nearest" });
    else if (panel.id === tab) window.scrollTo(0, 0);
    else panel.scrollIntoView({ block: "start" });
    return true;
  }

  // Scrolls the element `id` into view as a person would: to the top in the narrow palette, only
  // as far as needed on a wide page.
  function reveal(id) {
    var element = $(id);
    if (!element) return false;
    var wide = window.matchMedia && window.matchMedia("(min-width: 900px)").matches;
    element.scrollIntoView({ block: wide ? "nearest" : "start" });
    return true;
  }

  function start() {
    Array.prototype.forEach.call(document.querySelectorAll("#tabs [data-panel]"), function (tab) {
      tab.addEventListener("click", function () { showPanel(tab.dataset.panel); });
    });
    showPanel("viewpoints");
    var state = $("bridge-state");
    if (!window.DORNAPI) {
      state.textContent = "DORNAPI is not registered in this page: it runs outside the host's palette.";
      state.className = "bridge error";
      return;
    }
    starting(applicationInfo()).then(function (facts) {
      state.textContent = "Connected to ArchiCAD " + facts.hostVersion + ", add-on " + facts.addOnVersion + ".";
      state.className = "bridge ok";
      showFacts(facts);
    }, function (error) {
      state.textContent = "The host does not answer this page: " + reason(error);
      state.className = "bridge error";
      log("error", "The host does not answer this page: " + reason(error));
    });
    starting(showProjectName()).catch(function () {});
    on("RequestFileName", function () { showProjectName().catch(function () {}); });
    $("alert").addEventListener("click", function () {
      call("AlertAPI", $("alert-text").value).then(function () {
        setStatus("alert-status", "ok", "The host showed the message, and the user closed it.");
      }, function (error) {
        setStatus("alert-status", "error", "The host did not show the message: " + reason(error));
      });
    });
  }

  function showFacts(facts) {
    var list = $("application-info");
    if (!list) return;
    list.textContent = "";
    [["Host", "ArchiCAD " + facts.hostVersion + " (" + (facts.language === "de" ? "German" : "English") + ")"],
     ["Add-on", facts.addOnVersion],
     ["Service", facts.serviceURL]].forEach(function (pair) {
      list.appendChild(el("dt", null, pair[0]));
      list.appendChild(el("dd", null, pair[1]));
    });
  }

  window.DornavelApp = {
    call: call,
    reason: reason,
    el: el,
    clock: clock,
    bytes: bytes,
    log: log,
    entries: entries,
    setStatus: setStatus,
    record: record,
    on: on,
    nextCallBack: nextCallBack,
    firstCallBack: firstCallBack,
    applicationInfo: applicationInfo,
    starting: starting,
    ready: ready,
    showPanel: showPanel,
    reveal: reveal,
    progressHandlers: progressHandlers,
    renderBar: renderBar
  };

  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", start);
  else start();
})();
