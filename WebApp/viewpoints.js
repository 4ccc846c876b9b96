// The viewpoints of the reference page: a snapshot of the host's 3D window ("ExportSnapshot") is
// uploaded by the add-on, "InsertViewpoint()" follows, and the viewpoint the page then captures
// ("AddViewpoint") carries the picture's id as its "imageId". The page keeps the viewpoints in a
// list, each with its picture fetched from the service as a thumbnail, and restores one in the
// host's 3D view when it is clicked ("SelectViewpoint"). The list lives in this page's memory.
(function () {
  "use strict";

  var app = window.DornavelApp;

  // The viewpoint the page keeps, in the shape "SelectViewpoint" reads.
  var keptViewpoint = {
    cameraType: 0,
    location: { x: 0, y: -10, z: 1.7 },
    direction: { x: 0, y: 1, z: 0 },
    up: { x: 0, y: 0, z: 1 },
    cameraFactor: 60,
    visibility: true,
    selectedGlobalIds: [],
    visbilityExceptionGlobalIds: [],
    sections: []
  };

  // The viewpoints of this page: {number, text, imageId, time, picture: {state: "loading" |
  // "shown" | "failed", url, reason}, restored, thumbnail (a Promise that settles with picture)}.
  var entries = [];
  var snapshotWaiters = [];

  function $(id) {
    return document.getElementById(id);
  }

  // A captured text as a restorable object: the visibility number becomes a boolean and the
  // component objects their IFC GUIDs; camera and sections keep their shapes.
  function toPageObject(text) {
    var viewpoint = JSON.parse(text);
    var ids = function (components) {
      return (components || []).map(function (component) { return component.ifcGuid; });
    };
    return {
      cameraType: viewpoint.cameraType,
      location: viewpoint.location,
      direction: viewpoint.direction,
      up: viewpoint.up,
      cameraFactor: viewpoint.cameraFactor,
      visibility: viewpoint.visibility === 1,
      selectedGlobalIds: ids(viewpoint.selectedGlobalIds),
      visbilityExceptionGlobalIds: ids(viewpoint.visbilityExceptionGlobalIds),
      sections: viewpoint.sections || []
    };
  }

  // Resolves to the host's answer: true when the object was read and restored.
  function restore(viewpoint) {
    return app.call("SelectViewpoint", viewpoint || keptViewpoint);
  }

  // Resolves to the viewpoint text, or "" before a snapshot was uploaded. A non-empty capture
  // becomes the kept viewpoint.
  function capture() {
    return app.call("AddViewpoint").then(function (text) {
      if (text) keptViewpoint = toPageObject(text);
      return text;
    });
  }

  // ---- the list

  function describe(text) {
    var viewpoint = JSON.parse(text);
    var parts = [viewpoint.cameraType === 0 ? "Perspective" : "Parallel"];
    var selected = (viewpoint.selectedGlobalIds || []).length;
    if (selected > 0) parts.push(selected + " selected");
    var sections = (viewpoint.sections || []).length;
    if (sections > 0) parts.push(sections + " section plane" + (sections === 1 ? "" : "s"));
    return parts.join(" \u00b7 ");
  }

  function render() {
    var list = $("viewpoint-list");
    if (!list) return;
    list.textContent = "";
    $("viewpoints-empty").hidden = entries.length > 0;
    entries.slice().reverse().forEach(function (entry) {
      var item = app.el("li", "viewpoint" + (entry.restored ? " restored" : ""));
      item.dataset.number = String(entry.number);
      var card = app.el("button", "viewpoint-card");
      card.type = "button";
      card.title = "Restore this viewpoint in the 3D window";
      var thumb = app.el("span", "thumb " + entry.picture.state);
      if (entry.picture.state === "shown") {
        var image = app.el("img");
        image.src = entry.picture.url;
        image.alt = "Snapshot of viewpoint " + entry.number;
        thumb.appendChild(image);
      } else {
        thumb.textContent = entry.picture.state === "loading" ? "Loading\u2026" : "No picture";
      }
      card.appendChild(thumb);
      var words = app.el("span", "words");
      words.appendChild(app.el("strong", null, "Viewpoint " + entry.number));
      words.appendChild(app.el("span", "meta", describe(entry.text)));
      words.appendChild(app.el("span", "meta", "Taken " + app.clock(entry.time) + (entry.restored ? " \u00b7 restored" : "")));
      if (entry.picture.state === "failed") words.appendChild(app.el("span", "meta error", entry.picture.reason));
      card.appendChild(words);
      card.addEventListener("click", function () { restoreEntry(entry.number).catch(function () {}); });
      item.appendChild(card);
      list.appendChild(item);
    });
  }

  function entryOf(number) {
    return entries.filter(function (entry) { return entry.number === number; })[0];
  }

  // Fetches the snapshot of `entry` from the service and decodes it; settles with its picture
  // state.
  function loadPicture(entry) {
    entry.thumbnail = window.DornavelService.pictureURL(entry.imageId).then(function (url) {
      var probe = new Image();
      probe.src = url;
      return probe.decode().then(function () {
        return { state: "shown", url: url, width: probe.naturalWidth, height: probe.naturalHeight };
      }, function () {
        URL.revokeObjectURL(url);
        throw new Error("the service's picture cannot be read");
      });
    }).then(function (picture) {
      entry.picture = picture;
      render();
      return entry.picture;
    }, function (error) {
      entry.picture = { state: "failed", reason: "The picture could not be fetched: " + app.reason(error) };
      render();
      app.setStatus("viewpoints-status", "error", "Viewpoint " + entry.number + ": " + entry.picture.reason);
      return entry.picture;
    });
    return entry.thumbnail;
  }

  function addEntry(text) {
    var viewpoint = JSON.parse(text);
    var entry = {
      number: entries.length + 1,
      text: text,
      imageId: String(viewpoint.imageId || ""),
      time: new Date(),
      picture: { state: "loading" },
      restored: false
    };
    entries.push(entry);
    render();
    if (entry.imageId === "") {
      entry.picture = { state: "failed", reason: "The viewpoint carries no picture id." };
      entry.thumbnail = Promise.resolve(entry.picture);
      render();
    } else {
      loadPicture(entry);
    }
    return entry;
  }

  // Restores viewpoint `number` of the list; resolves to true when the host restored it.
  function restoreEntry(number) {
    var entry = entryOf(number);
    if (!entry) return Promise.reject(new Error("there is no viewpoint " + number));
    return restore(toPageObject(entry.text)).then(function (read) {
      entries.forEach(function (each) { each.restored = each === entry && !!read; });
      render();
      if (read) app.setStatus("viewpoints-status", "ok", "Viewpoint " + number + " restored in the 3D window.");
      else app.setStatus("viewpoints-status", "error", "The host could not read viewpoint " + number + "; its view is unchanged.");
      return read;
    }, function (error) {
      app.setStatus("viewpoints-status", "error", "Restoring viewpoint " + number + " failed: " + app.reason(error));
      throw error;
    });
  }

  // "InsertViewpoint()": a snapshot was uploaded, so the capture now carries its picture's id.
  function onInsertViewpoint() {
    var waiting = snapshotWaiters;
    snapshotWaiters = [];
    return capture().then(function (text) {
      if (text === "") throw new Error("the host gave no viewpoint after its snapshot");
      var entry = addEntry(text);
      app.setStatus("viewpoints-status", "ok", "Viewpoint " + entry.number + " added.");
      waiting.forEach(function (waiter) { waiter.resolve(entry); });
      return entry;
    }).catch(function (error) {
      app.setStatus("viewpoints-status", "error", "Capturing the viewpoint failed: " + app.reason(error));
      waiting.forEach(function (waiter) { waiter.reject(error); });
    });
  }
  app.on("InsertViewpoint", onInsertViewpoint);

  // "ExportSnapshot" with the access data; resolves to the new list entry once the viewpoint is
  // captured. The host says nothing when it cannot take or upload a snapshot, so the wait gives
  // up after `seconds` (30 by default) and says what the page knows.
  function snapshot(seconds) {
    var access = window.DornavelService.getAccess();
    var limit = seconds || 30;
    var done = new Promise(function (resolve, reject) {
      var waiter = { resolve: resolve, reject: reject };
      snapshotWaiters.push(waiter);
      setTimeout(function () {
        var index = snapshotWaiters.indexOf(waiter);
        if (index < 0) return;
        snapshotWaiters.splice(index, 1);
        reject(new Error("no snapshot was uploaded within " + limit + (limit === 1 ? " second" : " seconds") +
                         ". The host takes a snapshot " +
                         "only of the 3D window in perspective (it says so in its own message), and a failed " +
                         "upload is not reported to the page"));
      }, limit * 1000);
    });
    app.setStatus("viewpoints-status", "busy", "Taking a snapshot of the 3D window\u2026");
    var request = JSON.stringify({ token: access.token, projectId: access.projectId });
    return app.call("ExportSnapshot", request).then(function () { return done; }).catch(function (error) {
      app.setStatus("viewpoints-status", "error", "No new viewpoint: " + app.reason(error));
      throw error;
    });
  }

  // A snapshot whose picture has been fetched (or has failed): {number, imageId, picture}.
  function snapshotWithPicture(seconds) {
    return snapshot(seconds).then(function (entry) {
      return entry.thumbnail.then(function (picture) {
        return { number: entry.number, imageId: entry.imageId, picture: picture.state, reason: picture.reason || "",
                 width: picture.width || 0, height: picture.height || 0 };
      });
    });
  }

  function start() {
    render();
    $("take-snapshot").addEventListener("click", function () {
      snapshot().catch(function () {});
    });
  }

  window.DornavelViewpoints = {
    restore: restore,
    capture: capture,
    toPageObject: toPageObject,
    getKept: function () { return keptViewpoint; },
    setKept: function (viewpoint) { keptViewpoint = viewpoint; },
    onInsertViewpoint: onInsertViewpoint,
    snapshot: snapshot,
    snapshotWithPicture: snapshotWithPicture,
    restoreEntry: restoreEntry,
    // The list as plain data, oldest first.
    list: function () {
      return entries.map(function (entry) {
        return { number: entry.number, imageId: entry.imageId, picture: entry.picture.state, restored: entry.restored };
      });
    }
  };

  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", start);
  else start();
})();
