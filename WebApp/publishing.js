// Publishing of the reference page: the host's publisher sets (shown as soon as the page opens,
// and again when the host opens another project), the item tree of the chosen set with a box for
// each view, the ticked views prepared by the host's publisher ("PreparePublishDocs") and uploaded
// into a service folder ("HandlePublishSets"), a status for every document (preparing, waiting,
// uploading, done with the id the service gave it, or failed with what the page knows of why),
// and the publish history of the service project.
(function () {
  "use strict";

  var app = window.DornavelApp;

  // The host answers JSON texts; the empty text means it had nothing to give.
  function parsed(text) {
    return text === "" ? null : JSON.parse(text);
  }

  var state = {
    sets: [],
    set: null,          // the chosen set's header
    tree: null,         // its item tree
    prepared: [],       // the prepared documents of the last preparation or history load
    lastIds: null,      // the exported-ids answer of the last run
    documents: []       // the rows shown: {key, title, status, detail, id}
  };

  function $(id) {
    return document.getElementById(id);
  }

  // ---- the host's publisher sets and the tree of one set

  function sets() {
    return app.call("GetPublishSetHeaders").then(function (text) {
      state.sets = parsed(text) || [];
      if (text === "") app.setStatus("publish-status", "error", "The host could not list its publisher sets.");
      renderSets();
      return state.sets;
    });
  }

  function tree(rootGuid) {
    return app.call("GetPublishSetItems", JSON.stringify({ rootGuid: rootGuid })).then(function (text) {
      state.tree = parsed(text);
      renderTree();
      return state.tree;
    });
  }

  function chooseSet(index) {
    state.set = state.sets[index] || null;
    if (state.set && $("publish-set-list")) $("publish-set-list").value = String(index);
    if (!state.set) {
      state.tree = null;
      renderTree();
      return Promise.resolve(null);
    }
    return tree(state.set.rootGuid);
  }

  // The sets and the first set's tree, as the page shows them when it opens.
  function loadSets() {
    return sets().then(function () { return chooseSet(0); }).catch(function (error) {
      app.setStatus("publish-status", "error", "Reading the publisher sets failed: " + app.reason(error));
      throw error;
    });
  }

  // Every leaf of the tree, depth first, as {key, title}.
  function leaves(nodes, out) {
    out = out || [];
    (nodes || []).forEach(function (node) {
      if (node.children) leaves(node.children, out);
      else if (!node.isFolder) out.push({ key: node.key, title: node.title });
    });
    return out;
  }

  // ---- the documents' rows

  var statusWords = {
    preparing: "Preparing",
    waiting: "Waiting",
    uploading: "Uploading",
    done: "Done",
    failed: "Failed"
  };

  function rowOf(key) {
    return state.documents.filter(function (row) { return row.key === key; })[0];
  }

  function setRow(key, title, status, detail, id) {
    var row = rowOf(key);
    if (!row) {
      row = { key: key, title: title };
      state.documents.push(row);
    }
    if (title) row.title = title;
    row.status = status;
    row.detail = detail || "";
    row.id = id || "";
    return row;
  }

  function renderDocuments() {
    var list = $("publish-documents");
    if (!list) return;
    list.textContent = "";
    state.documents.forEach(function (row) {
      var item = app.el("li", "document " + row.status);
      item.dataset.key = row.key;
      var head = app.el("div", "document-head");
      head.appendChild(app.el("span", "document-title", row.title));
      head.appendChild(app.el("span", "badge " + row.status, statusWords[row.status] || row.status));
      item.appendChild(head);
      if (row.detail) item.appendChild(app.el("div", "document-detail" + (row.status === "failed" ? " error" : ""), row.detail));
      var bar = app.el("div", "job");
      bar.hidden = true;
      item.appendChild(bar);
      // A failed document's bar would say "done" of bytes the run did not keep.
      if (row.progress && row.status !== "failed") {
        bar.hidden = false;
        app.renderBar(bar, "", row.progress.done, row.progress.total);
      }
      list.appendChild(item);
    });
  }

  // A job's progress whose name is one of the documents (its upload name, docName, file or key).
  app.progressHandlers.push(function (kind, name, done, total) {
    if (!/publish/i.test(kind)) return false;
    var row = state.documents.filter(function (each) {
      return each.uploadName === name || each.title === name || each.fileName === name || each.key === name;
    })[0];
    if (!row) return false;
    row.progress = { done: done, total: total };
    if (row.status === "waiting") row.status = "uploading";
    renderDocuments();
    return true;
  });

  // ---- preparing, publishing, the ids

  // The service project and token of the page's access data (service.js), and the folder.
  function settings() {
    var access = window.DornavelService.getAccess();
    return { projectId: access.projectId, token: access.token, folder: $("publish-folder") ? $("publish-folder").value : "" };
  }

  // options: {set (header), items [{key, title}], projectId, folder}. Resolves to the prepared
  // documents (empty when the host prepared none); every item's row says whether it was.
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
    state.documents = [];
    options.items.forEach(function (item) { setRow(item.key, item.title, "preparing"); });
    renderDocuments();
    return app.call("PreparePublishDocs", JSON.stringify(request)).then(function (text) {
      state.prepared = parsed(text) || [];
      var keys = state.prepared.map(function (document) { return document.key; });
      options.items.forEach(function (item) {
        if (keys.indexOf(item.key) >= 0) setRow(item.key, item.title, "waiting", "Prepared by the host's publisher.");
        else setRow(item.key, item.title, "failed", text === ""
          ? "The host prepared no document of this request."
          : "The host's publisher made no document of it (the host lists it in its own report).");
      });
      renderDocuments();
      return state.prepared;
    }, function (error) {
      options.items.forEach(function (item) { setRow(item.key, item.title, "failed", app.reason(error)); });
      renderDocuments();
      throw error;
    });
  }

  // options: {projectId, token, documents (prepared; the last ones by default), folder (for
  // documents without one)}. Resolves to {callBack, ids}: the call-back the host sent, and the
  // ids of the uploaded documents (null after a failed run); every document's row says how its
  // upload ended.
  function publish(options) {
    var documents = options.documents || state.prepared;
    var items = documents.map(function (document) {
      return {
        key: document.key,
        docName: document.docName || document.title,
        ext: document.ext || "",
        filePath: document.filePath,
        folder: document.folder || options.folder || ""
      };
    });
    var request = { projectId: options.projectId, token: options.token, publishItems: items };
    items.forEach(function (item, index) {
      var row = setRow(item.key, documents[index].title || item.docName, "waiting", "Waiting for its upload.");
      row.uploadName = item.docName + (item.ext ? "." + item.ext : "");
      row.fileName = String(item.filePath || "").split("/").pop();
      row.progress = null;
    });
    renderDocuments();
    // Waiting begins before the request, so a quick answer is not missed.
    var ended = app.firstCallBack(["CompleteExportPublish", "FailedExportPublish"]);
    return app.call("HandlePublishSets", JSON.stringify(request)).then(function () {
      items.forEach(function (item) {
        var row = rowOf(item.key);
        if (row.status === "waiting") setRow(item.key, null, "uploading", "Uploading to folder \"" + item.folder + "\".");
      });
      renderDocuments();
      return ended;
    }).then(function (callBack) {
      if (callBack !== "CompleteExportPublish") {
        items.forEach(function (item) {
          setRow(item.key, null, "failed", "The host refused the run: the request was unusable, no document " +
                 "could be copied for upload, or the uploads of an earlier run are still going.");
        });
        renderDocuments();
        return { callBack: callBack, ids: null };
      }
      return app.call("CompleteExportPublish").then(function (text) {
        state.lastIds = parsed(text) || {};
        items.forEach(function (item) {
          var id = state.lastIds[item.key];
          if (id) setRow(item.key, null, "done", "Document id " + id + ".", id);
          else setRow(item.key, null, "failed", "The service gave it no document id: its upload failed (the add-on " +
                      "does not say why).");
        });
        renderDocuments();
        return { callBack: callBack, ids: state.lastIds };
      });
    }, function (error) {
      items.forEach(function (item) { setRow(item.key, null, "failed", app.reason(error)); });
      renderDocuments();
      throw error;
    });
  }

  // The outcome of the shown documents as one line: ok only when every one was uploaded.
  function summarise() {
    var done = state.documents.filter(function (row) { return row.status === "done"; }).length;
    var total = state.documents.length;
    if (done === 0) app.setStatus("publish-status", "error", "Publishing failed: no document was uploaded.");
    else if (done < total)
      app.setStatus("publish-status", "error", done + " of " + total + " documents were uploaded; " + (total - done) +
                    " failed.");
    else app.setStatus("publish-status", "ok", "All " + total + " document" + (total === 1 ? " was" : "s were") +
                       " uploaded.");
    return { uploaded: done, failed: total - done, ok: total > 0 && done === total };
  }

  // What the "Publish" button does: the ticked views prepared, then uploaded. Resolves to
  // {uploaded, failed, ok} after the page has shown the outcome.
  function publishTicked() {
    var items = ticked();
    var options = settings();
    if (items.length === 0) {
      app.setStatus("publish-status", "error", "Tick at least one view to publish.");
      return Promise.resolve({ uploaded: 0, failed: 0, ok: false });
    }
    if (options.token === "") {
      app.setStatus("publish-status", "error", "Publishing needs the access token: type it at the top.");
      return Promise.resolve({ uploaded: 0, failed: 0, ok: false });
    }
    app.setStatus("publish-status", "busy", "The host's publisher prepares " + items.length + " view(s)\u2026");
    return prepare({ items: items, projectId: options.projectId, folder: options.folder }).then(function (prepared) {
      if (prepared.length === 0) return null;
      app.setStatus("publish-status", "busy", "Uploading " + prepared.length + " document(s)\u2026");
      return publish({ projectId: options.projectId, token: options.token, folder: options.folder });
    }).then(function () {
      return summarise();
    }, function (error) {
      app.setStatus("publish-status", "error", "Publishing failed: " + app.reason(error));
      return { uploaded: 0, failed: state.documents.length, ok: false };
    });
  }

  // What the "Upload prepared" button does: the documents prepared last (or loaded from the
  // history) uploaded again. Resolves to {uploaded, failed, ok} after the page has shown it.
  function publishPrepared() {
    var options = settings();
    if (state.prepared.length === 0) {
      app.setStatus("publish-status", "error", "No document is prepared: publish ticked views, or load the history.");
      return Promise.resolve({ uploaded: 0, failed: 0, ok: false });
    }
    state.documents = [];
    app.setStatus("publish-status", "busy", "Uploading " + state.prepared.length + " document(s)\u2026");
    return publish({ projectId: options.projectId, token: options.token, folder: options.folder }).then(function () {
      return summarise();
    }, function (error) {
      app.setStatus("publish-status", "error", "Publishing failed: " + app.reason(error));
      return { uploaded: 0, failed: state.documents.length, ok: false };
    });
  }

  // ---- the publish history

  function saveHistory() {
    return app.call("SavePublishHistory");
  }

  // Resolves to {publishSet, publishItems (parsed)}, or null when the host has no history of the
  // project.
  function loadHistory(projectId) {
    return app.call("GetPublishHistory", projectId).then(function () {
      return app.call("GetPublishItems", projectId);
    }).then(function (text) {
      var answer = JSON.parse(text);
      if (Array.isArray(answer)) return null;
      var history = { publishSet: answer.publishSet, publishItems: JSON.parse(answer.publishItems) };
      state.prepared = history.publishItems;
      state.documents = [];
      history.publishItems.forEach(function (document) {
        setRow(document.key, document.title || document.docName, "waiting", "Prepared earlier (from the history).");
      });
      renderDocuments();
      return history;
    });
  }

  // ---- the section

  function renderSets() {
    var select = $("publish-set-list");
    if (!select) return;
    select.textContent = "";
    state.sets.forEach(function (set, index) {
      var option = app.el("option", null, set.title);
      option.value = String(index);
      select.appendChild(option);
    });
    select.disabled = state.sets.length === 0;
  }

  // Folders carry no box: those with children, and empty ones, which the host's tree gives as
  // leaves marked "isFolder".
  function renderNodes(nodes, list) {
    nodes.forEach(function (node) {
      var item;
      if (node.children || node.isFolder) {
        item = app.el("li", "folder");
        item.appendChild(app.el("span", "folder-title", node.title));
        var inner = app.el("ul");
        renderNodes(node.children || [], inner);
        item.appendChild(inner);
      } else {
        item = app.el("li", "view");
        var label = app.el("label");
        var box = app.el("input");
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
    var container = $("publish-tree");
    if (!container) return;
    container.textContent = "";
    if (state.sets.length === 0) {
      container.appendChild(app.el("p", "empty", "The project has no publisher sets."));
      return;
    }
    if (!state.tree) {
      container.appendChild(app.el("p", "empty", "This set holds no items."));
      return;
    }
    var list = app.el("ul");
    renderNodes(state.tree, list);
    container.appendChild(list);
  }

  function ticked() {
    var boxes = $("publish-tree") ? $("publish-tree").querySelectorAll("input[type=checkbox]") : [];
    return Array.prototype.filter.call(boxes, function (box) { return box.checked; }).map(function (box) {
      return { key: box.dataset.key, title: box.dataset.title };
    });
  }

  // Ticks the views of the shown tree whose titles are given (for scripts and the demo, as a
  // person would click them); answers the titles ticked.
  function tick(titles) {
    var boxes = $("publish-tree") ? $("publish-tree").querySelectorAll("input[type=checkbox]") : [];
    return Array.prototype.filter.call(boxes, function (box) {
      box.checked = titles.indexOf(box.dataset.title) >= 0;
      return box.checked;
    }).map(function (box) { return box.dataset.title; });
  }

  function start() {
    $("publish-set-list").addEventListener("change", function () {
      chooseSet(Number($("publish-set-list").value)).catch(function (error) {
        app.setStatus("publish-status", "error", "Reading the set's items failed: " + app.reason(error));
      });
    });
    $("publish-run").addEventListener("click", function () { publishTicked(); });
    $("publish-upload").addEventListener("click", function () { publishPrepared(); });
    $("publish-save-history").addEventListener("click", function () {
      saveHistory().then(function () {
        app.setStatus("publish-status", "ok", "The publish history of project \"" + settings().projectId + "\" was saved.");
      }, function (error) {
        app.setStatus("publish-status", "error", "Saving the publish history failed: " + app.reason(error));
      });
    });
    $("publish-load-history").addEventListener("click", function () {
      var projectId = settings().projectId;
      loadHistory(projectId).then(function (history) {
        if (history) app.setStatus("publish-status", "ok", "History of set \"" + history.publishSet + "\": " +
                                   history.publishItems.length + " prepared document(s).");
        else app.setStatus("publish-status", "error", "The host keeps no publish history of project \"" + projectId + "\".");
      }, function (error) {
        app.setStatus("publish-status", "error", "Loading the publish history failed: " + app.reason(error));
      });
    });
    renderTree();
    if (window.DORNAPI) app.starting(loadSets()).catch(function () {});
    // Another project in the host: other publisher sets.
    app.on("RequestFileName", function () { loadSets().catch(function () {}); });
  }

  window.DornavelPublishing = {
    sets: sets,
    tree: tree,
    chooseSet: chooseSet,
    loadSets: loadSets,
    leaves: function () { return leaves(state.tree); },
    ticked: ticked,
    tick: tick,
    prepare: prepare,
    publish: publish,
    publishTicked: publishTicked,
    publishPrepared: publishPrepared,
    saveHistory: saveHistory,
    loadHistory: loadHistory,
    state: state
  };

  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", start);
  else start();
})();
