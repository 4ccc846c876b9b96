// Publishing flow of the reference page: the host's publisher sets, the item tree of one set with
// the views to tick, preparing the ticked items, publishing the prepared documents to a service
// folder, the ids the service gave them, and the publish history of the service project.
(function () {
  "use strict";

  function api() {
    if (!window.DORNAPI) throw new Error("DORNAPI is not registered");
    return window.DORNAPI;
  }

  function call(name, argument) {
    try {
      return Promise.resolve(arguments.length > 1 ? api()[name](argument) : api()[name]());
    } catch (error) {
      return Promise.reject(error);
    }
  }

  // The host answers JSON texts; the empty text means it had nothing to give.
  function parsed(text) {
    return text === "" ? null : JSON.parse(text);
  }

  var state = {
    sets: [],
    set: null,          // the chosen set's header
    tree: null,         // its item tree
    prepared: [],       // the prepared documents of the last preparation or history load
    lastIds: null       // the exported-ids answer of the last run
  };

  var elements = {};    // the section's controls, once built

  function show(text, isError) {
    if (!elements.output) return;
    elements.output.textContent = typeof text === "string" ? text : JSON.stringify(text, null, 1);
    elements.output.className = isError ? "error" : "";
  }

  function fail(error) {
    show(String(error), true);
    throw error;
  }

  // ---- the host's publisher sets and the tree of one set

  function sets() {
    return call("GetPublishSetHeaders").then(function (text) {
      state.sets = parsed(text) || [];
      renderSets();
      return state.sets;
    });
  }

  function tree(rootGuid) {
    return call("GetPublishSetItems", JSON.stringify({ rootGuid: rootGuid })).then(function (text) {
      state.tree = parsed(text);
      renderTree();
      return state.tree;
    });
  }

  function chooseSet(index) {
    state.set = state.sets[index] || null;
    return state.set ? tree(state.set.rootGuid) : Promise.resolve(null);
  }

  // Every leaf of the tree, depth first, as {key, title}.
  function leaves(nodes, out) {
    out = out || [];
    (nodes || []).forEach(function (node) {
      if (node.children) leaves(node.children, out);
      else out.push({ key: node.key, title: node.title });
    });
    return out;
  }

  // ---- preparing, publishing, the ids

  // The service project and token of the page's access data (service.js), and the folder.
  function settings() {
    var service = window.DornavelService;
    var access = service && service.getAccess ? service.getAccess() : { token: "", projectId: "" };
    return {
      projectId: access.projectId,
      token: access.token,
      folder: elements.folder ? elements.folder.value : ""
    };
  }

  // options: {set (header), items [{key, title}], projectId, folder}. Resolves to the prepared
  // documents (empty when the host prepared none).
  function prepare(options) {
    var set = options.set || state.set;
    var request = {
      guid: set ? set.guid : "",
      projectId: options.projectId,
      publishSet: set ? set.title : "",
      publishItems: options.items.map(function (item) {
        return { key: item.key, title: item.title, isLeaf: true, folder: options.folder, docName: item.title };
      })
    };
    return call("PreparePublishDocs", JSON.stringify(request)).then(function (text) {
      state.prepared = parsed(text) || [];
      return state.prepared;
    });
  }

  function nextOf(names) {
    var app = window.DornavelApp;
    return Promise.race(names.map(function (name) { return app.nextCallBack(name); }));
  }

  // options: {projectId, token, documents (prepared; the last ones by default), folder (for
  // documents without one)}.
  // Resolves to {callBack, ids}: the call-back the host sent, and the ids of the uploaded documents
  // (null after a failed run).
  function publish(options) {
    var documents = options.documents || state.prepared;
    var request = {
      projectId: options.projectId,
      token: options.token,
      publishItems: documents.map(function (document) {
        return {
          key: document.key,
          docName: document.docName || document.title,
          ext: document.ext || "",
          filePath: document.filePath,
          folder: document.folder || options.folder || ""
        };
      })
    };
    // Waiting begins before the request, so a quick answer is not missed.
    var ended = nextOf(["CompleteExportPublish", "FailedExportPublish"]);
    return call("HandlePublishSets", JSON.stringify(request)).then(function () {
      return ended;
    }).then(function (callBack) {
      if (callBack !== "CompleteExportPublish") return { callBack: callBack, ids: null };
      return call("CompleteExportPublish").then(function (text) {
        state.lastIds = parsed(text);
        return { callBack: callBack, ids: state.lastIds };
      });
    });
  }

  // ---- the publish history

  function saveHistory() {
    return call("SavePublishHistory");
  }

  // Resolves to {publishSet, publishItems (parsed)}, or null when the host has no history of the
  // project.
  function loadHistory(projectId) {
    return call("GetPublishHistory", projectId).then(function () {
      return call("GetPublishItems", projectId);
    }).then(function (text) {
      var answer = JSON.parse(text);
      if (Array.isArray(answer)) return null;
      var history = { publishSet: answer.publishSet, publishItems: JSON.parse(answer.publishItems) };
      state.prepared = history.publishItems;
      return history;
    });
  }

  // ---- the section

  function renderSets() {
    var select = elements.sets;
    if (!select) return;
    select.textContent = "";
    state.sets.forEach(function (set, index) {
      var option = document.createElement("option");
      option.value = String(index);
      option.textContent = set.title;
      select.appendChild(option);
    });
  }

  function renderNodes(nodes, list) {
    nodes.forEach(function (node) {
      var item = document.createElement("li");
      if (node.children) {
        item.textContent = node.title;
        var inner = document.createElement("ul");
        renderNodes(node.children, inner);
        item.appendChild(inner);
      } else {
        var label = document.createElement("label");
        var box = document.createElement("input");
        box.type = "checkbox";
        box.dataset.key = node.key;
        box.dataset.title = node.title;
        label.appendChild(box);
        label.appendChild(document.createTextNode(" " + node.title));
        item.appendChild(label);
      }
      list.appendChild(item);
    });
  }

  function renderTree() {
    var list = elements.tree;
    if (!list) return;
    list.textContent = "";
    if (state.tree) renderNodes(state.tree, list);
  }

  function ticked() {
    var boxes = elements.tree ? elements.tree.querySelectorAll("input[type=checkbox]") : [];
    return Array.prototype.filter.call(boxes, function (box) { return box.checked; }).map(function (box) {
      return { key: box.dataset.key, title: box.dataset.title };
    });
  }

  function field(section, id, labelText, value) {
    var label = document.createElement("label");
    label.textContent = labelText + " ";
    var input = document.createElement("input");
    input.id = id;
    input.value = value;
    label.appendChild(input);
    section.appendChild(label);
    return input;
  }

  function button(container, id, text, action) {
    var element = document.createElement("button");
    element.id = id;
    element.textContent = text;
    element.addEventListener("click", function () {
      action().catch(function () {});
    });
    container.appendChild(element);
    return element;
  }

  function build(container) {
    var section = document.createElement("section");
    section.id = "publishing";
    var title = document.createElement("h2");
    title.textContent = "Publishing";
    section.appendChild(title);
    // The service project and token are the page's access data (the service section).
    elements.folder = field(section, "publish-folder", "Service folder", "folder-1");

    var buttons = document.createElement("div");
    buttons.className = "buttons";
    button(buttons, "publish-sets", "Publisher sets", function () {
      return sets().then(function () { return chooseSet(0); }).then(function () {
        show(state.sets.length + " publisher sets.");
      }, fail);
    });
    button(buttons, "publish-prepare", "Prepare ticked", function () {
      var options = settings();
      return prepare({ items: ticked(), projectId: options.projectId, folder: options.folder }).then(show, fail);
    });
    button(buttons, "publish-run", "Publish prepared", function () {
      return publish(settings()).then(show, fail);
    });
    button(buttons, "publish-save-history", "Save history", function () {
      return saveHistory().then(function () { show("History saved."); }, fail);
    });
    button(buttons, "publish-load-history", "Load history", function () {
      return loadHistory(settings().projectId).then(function (history) {
        show(history || "No publish history for this project.");
      }, fail);
    });
    section.appendChild(buttons);

    elements.sets = document.createElement("select");
    elements.sets.id = "publish-set-list";
    elements.sets.addEventListener("change", function () {
      chooseSet(Number(elements.sets.value)).catch(fail);
    });
    section.appendChild(elements.sets);
    elements.tree = document.createElement("ul");
    elements.tree.id = "publish-tree";
    section.appendChild(elements.tree);
    elements.output = document.createElement("pre");
    elements.output.id = "publish-output";
    section.appendChild(elements.output);
    container.appendChild(section);
  }

  window.DornavelPublishing = {
    sets: sets,
    tree: tree,
    chooseSet: chooseSet,
    leaves: function () { return leaves(state.tree); },
    prepare: prepare,
    publish: publish,
    saveHistory: saveHistory,
    loadHistory: loadHistory,
    state: state
  };

  function start() {
    if (!document.getElementById("publishing"))
      build(document.getElementById("panels") || document.body);
  }
  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", start);
  else start();
})();
