// Elements of the host's model by their IFC GUIDs (highlight, zoom, names) and the host's
// selection, which the page can follow: after "UpdateSelectedElements()" it reads the selection
// with "GetSelectedElements" and lists the elements by name.
(function () {
  "use strict";

  var app = window.DornavelApp;
  var selectionWaiters = [];

  function $(id) {
    return document.getElementById(id);
  }

  function guids() {
    return $("guids").value.split(/\s+/).filter(function (text) { return text !== ""; });
  }

  // A component text {"ifcGuid", "name"} as the host gives it; an unreadable one as itself.
  function component(text) {
    try {
      var value = JSON.parse(text);
      if (value && typeof value === "object") return { ifcGuid: String(value.ifcGuid || ""), name: String(value.name || "") };
    } catch (ignored) {
      // shown as the text it is
    }
    return { ifcGuid: String(text), name: "" };
  }

  function listInto(id, rows) {
    var list = $(id);
    if (!list) return;
    list.textContent = "";
    rows.forEach(function (row) {
      var item = app.el("li");
      item.appendChild(app.el("span", "name", row.name || "(no ID text)"));
      if (row.ifcGuid) item.appendChild(app.el("code", "guid", row.ifcGuid));
      list.appendChild(item);
    });
  }

  function showSelection(texts) {
    listInto("selection-list", texts.map(component));
    var list = $("selection-list");
    if (list && texts.length === 0) list.appendChild(app.el("li", "empty", "Nothing is selected."));
  }

  // Resolves to the host's selection: the component texts, as "GetSelectedElements" answers them.
  function fetchSelection() {
    return app.call("GetSelectedElements").then(function (texts) {
      window.lastSelection = texts;
      showSelection(texts);
      return texts;
    });
  }

  // Resolves with the selection fetched after the next "UpdateSelectedElements()".
  function nextSelection() {
    return new Promise(function (resolve) {
      selectionWaiters.push(resolve);
    });
  }

  app.on("UpdateSelectedElements", function () {
    var waiting = selectionWaiters;
    selectionWaiters = [];
    fetchSelection().then(function (texts) {
      waiting.forEach(function (resolve) { resolve(texts); });
    }, function (error) {
      app.setStatus("elements-status", "error", "Reading the host's selection failed: " + app.reason(error));
    });
  });

  function start() {
    $("highlight").addEventListener("click", function () {
      var asked = guids();
      app.call("HighlightElements", asked).then(function () {
        app.setStatus("elements-status", "ok", "Asked the host to highlight " + asked.length + " element(s).");
        return fetchSelection();
      }).catch(function (error) {
        app.setStatus("elements-status", "error", "Highlighting failed: " + app.reason(error));
      });
    });
    $("zoom").addEventListener("click", function () {
      var asked = guids();
      app.call("ZoomToElement", asked).then(function (zoomed) {
        if (zoomed) app.setStatus("elements-status", "ok", "The host zoomed to the element.");
        else app.setStatus("elements-status", "error", "The host did not zoom: it zooms to exactly one element it " +
                           "knows, and these " + asked.length + " GUID(s) did not name exactly one.");
      }, function (error) {
        app.setStatus("elements-status", "error", "Zooming failed: " + app.reason(error));
      });
    });
    $("names").addEventListener("click", function () {
      var asked = guids();
      app.call("GetElementNames", asked).then(function (texts) {
        // An element the host does not know comes back with its GUID text as its name.
        var rows = texts.map(component);
        var unknown = rows.filter(function (row) { return row.name === row.ifcGuid; });
        unknown.forEach(function (row) { row.name = "not in the host's model"; });
        listInto("element-names", rows);
        if (rows.length > 0 && unknown.length === rows.length)
          app.setStatus("elements-status", "error", "The host knows none of these elements.");
        else if (unknown.length > 0)
          app.setStatus("elements-status", "error", unknown.length + " of " + rows.length + " element(s) are not in the host's model.");
        else app.setStatus("elements-status", "ok", rows.length + " name(s) from the host.");
      }, function (error) {
        app.setStatus("elements-status", "error", "Reading the names failed: " + app.reason(error));
      });
    });
    $("follow-selection").addEventListener("change", function (event) {
      var follow = event.target.checked;
      app.call("AddComponent", follow).then(function () {
        app.setStatus("elements-status", "", follow ? "The page follows the host's selection." : "The page no longer follows the selection.");
        if (follow) return fetchSelection();
      }).catch(function (error) {
        app.setStatus("elements-status", "error", "Following the selection failed: " + app.reason(error));
      });
    });
    $("get-selection").addEventListener("click", function () {
      fetchSelection().catch(function (error) {
        app.setStatus("elements-status", "error", "Reading the host's selection failed: " + app.reason(error));
      });
    });
  }

  app.fetchSelection = fetchSelection;
  app.nextSelection = nextSelection;

  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", start);
  else start();
})();
