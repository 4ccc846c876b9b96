// Viewpoint flow of the reference page: restore a kept viewpoint in the host's 3D view, and
// capture the current one with "AddViewpoint". The capture answers the empty text until a
// snapshot upload has given the viewpoint its image identifier.
(function () {
  "use strict";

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

  function api() {
    if (!window.DORNAPI) throw new Error("DORNAPI is not registered");
    return window.DORNAPI;
  }

  var output = null;  // the section's answer area, once built

  function show(text) {
    if (output) output.textContent = text;
  }

  function showCapture(text) {
    show(text === "" ? "(empty answer: no snapshot uploaded yet)" : text);
    return text;
  }

  // Resolves to the host's answer: true when the object was read and restored.
  function restore(viewpoint) {
    return Promise.resolve(api().SelectViewpoint(viewpoint || keptViewpoint));
  }

  // Resolves to the viewpoint text, or "" before a snapshot was uploaded. A non-empty capture
  // becomes the kept viewpoint.
  function capture() {
    return Promise.resolve(api().AddViewpoint()).then(function (text) {
      if (text) keptViewpoint = toPageObject(text);
      return text;
    });
  }

  function build(container) {
    var section = document.createElement("section");
    section.id = "viewpoints";
    var title = document.createElement("h2");
    title.textContent = "Viewpoints";
    var restoreButton = document.createElement("button");
    restoreButton.id = "restore-viewpoint";
    restoreButton.textContent = "Restore kept viewpoint";
    var captureButton = document.createElement("button");
    captureButton.id = "capture-viewpoint";
    captureButton.textContent = "Capture viewpoint";
    output = document.createElement("pre");
    output.id = "viewpoint-output";

    restoreButton.addEventListener("click", function () {
      restore().then(function (read) {
        show(read ? "Viewpoint restored." : "The viewpoint could not be read.");
      }, function (error) {
        show("Restore failed: " + error);
      });
    });
    captureButton.addEventListener("click", function () {
      capture().then(showCapture, function (error) {
        show("Capture failed: " + error);
      });
    });

    section.appendChild(title);
    section.appendChild(restoreButton);
    section.appendChild(captureButton);
    section.appendChild(output);
    container.appendChild(section);
  }

  window.DornavelViewpoints = {
    restore: restore,
    capture: capture,
    toPageObject: toPageObject,
    getKept: function () { return keptViewpoint; },
    setKept: function (viewpoint) { keptViewpoint = viewpoint; },
    // "InsertViewpoint()": a snapshot was uploaded, so the capture now has its image identifier.
    onInsertViewpoint: function () {
      capture().then(showCapture, function (error) { show("Capture failed: " + error); });
    }
  };

  function start() {
    if (!document.getElementById("viewpoints"))
      build(document.getElementById("panels") || document.body);
  }
  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", start);
  else start();
})();
