// The topics of a BCF file (BIM Collaboration Format) in the reference page: the host asks the
// user for a file in its open dialog and answers its topics as JSON ("OpenBcfFile"); the page lists
// them with their status, assignee and viewpoints, each viewpoint with its snapshot as a
// thumbnail; a click on one restores it in the host's 3D view ("SelectBcfViewpoint"); the current
// 3D view becomes a new viewpoint of a topic ("GetBcfViewpoint"); and the topics, with what was
// added, are written as a BCF file where the user says in the host's save dialog ("SaveBcfFile").
// Every answer is a JSON text; a failure is {"error"}, with "cancelled" when the user closed the
// dialog. The topics live in this page's memory until they are saved.
(function () {
  "use strict";

  var app = window.DornavelApp;

  // topics: the topics JSON as the host answered it, with the viewpoints added since; restored:
  // {topic, viewpoint, notFound} of the last viewpoint restored; added: viewpoints added since the
  // file was opened or saved; savedPath: where it was saved last.
  var state = { topics: null, restored: null, added: 0, savedPath: "" };

  function $(id) {
    return document.getElementById(id);
  }

  function plural(count, word) {
    return count + " " + word + (count === 1 ? "" : "s");
  }

  // A JSON answer of the host as an object; a text that is none is an error that shows the text.
  function parseAnswer(text) {
    var answer;
    try {
      answer = JSON.parse(text);
    } catch (error) {
      answer = null;
    }
    if (!answer || typeof answer !== "object" || Array.isArray(answer)) {
      var shown = String(text);
      throw new Error("the host's answer is no JSON object: \"" + (shown.length > 80 ? shown.slice(0, 80) + "\u2026" : shown) + "\"");
    }
    return answer;
  }

  function topicsOf() {
    return state.topics && Array.isArray(state.topics.topics) ? state.topics.topics : [];
  }

  function viewpointsOf(topic) {
    return Array.isArray(topic.viewpoints) ? topic.viewpoints : [];
  }

  function titleOf(topic) {
    return "\u201c" + (topic.title || "untitled topic") + "\u201d";
  }

  function viewpointCount() {
    return topicsOf().reduce(function (sum, topic) { return sum + viewpointsOf(topic).length; }, 0);
  }

  // The snapshot of a viewpoint as an address an image can show, or "" for none. A snapshot the
  // host put in a file is not readable from the page.
  function snapshotURL(viewpoint) {
    var snapshot = viewpoint && viewpoint.snapshot;
    if (!snapshot || typeof snapshot.data !== "string" || snapshot.data === "") return "";
    var format = String(snapshot.format || "png").toLowerCase();
    return "data:image/" + (format === "jpg" ? "jpeg" : format) + ";base64," + snapshot.data;
  }

  function describeViewpoint(viewpoint) {
    var parts = [viewpoint.cameraType === 1 ? "Parallel" : viewpoint.cameraType === 0 ? "Perspective" : "No camera"];
    var selected = (viewpoint.selectedGlobalIds || []).length;
    if (selected > 0) parts.push(selected + " selected");
    var sections = (viewpoint.sections || []).length;
    if (sections > 0) parts.push(plural(sections, "plane"));
    return parts.join(" \u00b7 ");
  }

  // The day of an XML date and time, as written ("2021-02-17T09:16:36.674Z" is "2021-02-17").
  function day(text) {
    return String(text || "").slice(0, 10);
  }

  function isClosed(status) {
    return /^(closed|resolved|done)$/i.test(String(status || ""));
  }

  // ---- the list

  function renderSummary() {
    var summary = $("topics-summary");
    var topics = topicsOf();
    if (!state.topics) {
      summary.textContent = "";
    } else {
      var parts = ["BCF " + (state.topics.version || "?"), plural(topics.length, "topic"), plural(viewpointCount(), "viewpoint")];
      if (state.topics.project && state.topics.project.name) parts.unshift("Project \u201c" + state.topics.project.name + "\u201d");
      if (state.added > 0) parts.push(plural(state.added, "view") + " added, not saved yet");
      summary.textContent = parts.join(" \u00b7 ");
    }
    $("topics-empty").hidden = !!state.topics && topics.length > 0;
    $("topics-empty").textContent = state.topics ? "The file holds no topic." : "No BCF file open yet.";
    $("topics-save").disabled = !state.topics;
  }

  function renderViewpoint(topicIndex, viewpointIndex, viewpoint) {
    var restored = state.restored && state.restored.topic === topicIndex && state.restored.viewpoint === viewpointIndex;
    var card = app.el("button", "topic-view" + (restored ? " restored" : ""));
    card.type = "button";
    card.dataset.viewpoint = String(viewpointIndex);
    card.title = "Restore this viewpoint in the 3D window";
    var url = snapshotURL(viewpoint);
    var thumb = app.el("span", "thumb small" + (url ? "" : " none"));
    if (url) {
      var image = app.el("img");
      image.src = url;
      image.alt = "Snapshot of viewpoint " + (viewpointIndex + 1);
      thumb.appendChild(image);
    } else {
      thumb.textContent = "No snapshot";
    }
    card.appendChild(thumb);
    card.appendChild(app.el("span", "meta", "Viewpoint " + (viewpointIndex + 1) + " \u00b7 " + describeViewpoint(viewpoint)));
    if (restored) {
      var missing = state.restored.notFound.length;
      card.appendChild(app.el("span", "meta" + (missing > 0 ? " warning" : ""), missing > 0
        ? "Restored; " + plural(missing, "component") + " not in this model"
        : "Restored"));
    }
    card.addEventListener("click", function () { restore(topicIndex, viewpointIndex); });
    return card;
  }

  function renderTopic(topic, index) {
    var item = app.el("li", "topic" + (isClosed(topic.topicStatus) ? " closed" : ""));
    item.dataset.index = String(index);
    var head = app.el("div", "topic-head");
    head.appendChild(app.el("span", "topic-title", topic.title || "Untitled topic"));
    head.appendChild(app.el("span", "badge" + (isClosed(topic.topicStatus) ? " done" : " open"), topic.topicStatus || "No status"));
    item.appendChild(head);

    var facts = [];
    if (topic.topicType) facts.push(topic.topicType);
    if (topic.priority) facts.push("Priority " + topic.priority);
    facts.push(topic.assignedTo ? "Assigned to " + topic.assignedTo : "Not assigned");
    if (topic.dueDate) facts.push("Due " + day(topic.dueDate));
    item.appendChild(app.el("div", "meta topic-assignee", facts.join(" \u00b7 ")));
    var made = "Created " + day(topic.creationDate) + (topic.creationAuthor ? " by " + topic.creationAuthor : "");
    var comments = Array.isArray(topic.comments) ? topic.comments.length : 0;
    item.appendChild(app.el("div", "meta", made + (comments > 0 ? " \u00b7 " + plural(comments, "comment") : "")));
    if (Array.isArray(topic.labels) && topic.labels.length > 0) {
      var labels = app.el("div", "labels");
      topic.labels.forEach(function (label) { labels.appendChild(app.el("span", "label", label)); });
      item.appendChild(labels);
    }
    if (Array.isArray(topic.relatedTopics) && topic.relatedTopics.length > 0) {
      var related = topic.relatedTopics.map(function (guid) {
        var other = topicsOf().filter(function (each) { return each.guid === guid; })[0];
        return other ? titleOf(other) : guid;
      });
      item.appendChild(app.el("div", "meta", "Related to " + related.join(", ")));
    }
    if (topic.description) {
      var description = app.el("p", "topic-description", topic.description);
      description.title = topic.description;  // the whole text where the list shows three lines
      item.appendChild(description);
    }

    var views = app.el("div", "topic-views");
    viewpointsOf(topic).forEach(function (viewpoint, viewpointIndex) {
      views.appendChild(renderViewpoint(index, viewpointIndex, viewpoint));
    });
    if (viewpointsOf(topic).length === 0) views.appendChild(app.el("span", "meta", "No viewpoint."));
    item.appendChild(views);

    var actions = app.el("div", "actions");
    var add = app.el("button", "topic-add", "Add the current view");
    add.type = "button";
    add.title = "The host's 3D view, with its snapshot, as a new viewpoint of this topic";
    add.addEventListener("click", function () { addCurrentView(index); });
    actions.appendChild(add);
    item.appendChild(actions);
    return item;
  }

  function render() {
    renderSummary();
    var list = $("topic-list");
    list.textContent = "";
    topicsOf().forEach(function (topic, index) { list.appendChild(renderTopic(topic, index)); });
  }

  // ---- what the buttons do; each resolves to an outcome {ok, ...} and shows it in the status line

  function failed(text) {
    app.setStatus("topics-status", "error", text);
    return { ok: false, error: text };
  }

  // The host's open dialog; resolves to {ok, topics, viewpoints} or {ok: false, cancelled | error}.
  // The topics shown before stay when nothing was opened.
  function open() {
    app.setStatus("topics-status", "busy", "Choose a BCF file in the host's dialog\u2026");
    return app.call("OpenBcfFile").then(parseAnswer).then(function (answer) {
      if (answer.cancelled) {
        app.setStatus("topics-status", "", "No BCF file opened: the dialog was closed.");
        return { ok: false, cancelled: true };
      }
      if (answer.error !== undefined) return failed("The BCF file was not opened: " + answer.error);
      if (!Array.isArray(answer.topics)) return failed("The BCF file was not opened: the host's answer holds no topics.");
      state.topics = answer;
      state.restored = null;
      state.added = 0;
      state.savedPath = "";
      render();
      var outcome = { ok: true, topics: topicsOf().length, viewpoints: viewpointCount() };
      app.setStatus("topics-status", "ok", "Opened a BCF " + (answer.version || "") + " file: " +
                    plural(outcome.topics, "topic") + " with " + plural(outcome.viewpoints, "viewpoint") + ".");
      return outcome;
    }).catch(function (error) {
      return failed("The BCF file was not opened: " + app.reason(error));
    });
  }

  function viewpointAt(topicIndex, viewpointIndex) {
    var topic = topicsOf()[topicIndex];
    return topic ? viewpointsOf(topic)[viewpointIndex] : undefined;
  }

  // Restores viewpoint `viewpointIndex` of topic `topicIndex` (both from 0); resolves to {ok,
  // notFound: the IFC GlobalIds of its components that are no element of the model}.
  function restore(topicIndex, viewpointIndex) {
    var viewpoint = viewpointAt(topicIndex, viewpointIndex);
    if (!viewpoint) return Promise.resolve(failed("There is no viewpoint " + (viewpointIndex + 1) + " of topic " + (topicIndex + 1) + "."));
    var name = "Viewpoint " + (viewpointIndex + 1) + " of " + titleOf(topicsOf()[topicIndex]);
    app.setStatus("topics-status", "busy", "Restoring " + name.charAt(0).toLowerCase() + name.slice(1) + "\u2026");
    return app.call("SelectBcfViewpoint", JSON.stringify(viewpoint)).then(parseAnswer).then(function (answer) {
      if (answer.error !== undefined || answer.restored !== true) {
        return failed(name + " was not restored: " + (answer.error !== undefined ? answer.error : "the host did not say it was"));
      }
      var notFound = Array.isArray(answer.notFound) ? answer.notFound : [];
      state.restored = { topic: topicIndex, viewpoint: viewpointIndex, notFound: notFound };
      render();
      var missing = notFound.length === 0 ? "" : " " + notFound.length + " of its components " +
        (notFound.length === 1 ? "is" : "are") + " not in this model: " + notFound.slice(0, 3).join(", ") +
        (notFound.length > 3 ? ", \u2026" : "") + ".";
      app.setStatus("topics-status", "ok", name + " restored in the 3D window." + missing);
      return { ok: true, notFound: notFound };
    }).catch(function (error) {
      return failed(name + " was not restored: " + app.reason(error));
    });
  }

  // The host's current 3D view as a new viewpoint of topic `topicIndex`; resolves to {ok, viewpoint
  // (its number in the topic, from 1), snapshotPath (the snapshot the host saved)}.
  function addCurrentView(topicIndex) {
    var topic = topicsOf()[topicIndex];
    if (!topic) return Promise.resolve(failed("There is no topic " + (topicIndex + 1) + "."));
    app.setStatus("topics-status", "busy", "Capturing the 3D view for " + titleOf(topic) + "\u2026");
    return app.call("GetBcfViewpoint").then(parseAnswer).then(function (answer) {
      if (answer.error !== undefined) return failed("The current view was not added to " + titleOf(topic) + ": " + answer.error);
      if (!answer.viewpoint || typeof answer.viewpoint !== "object") {
        return failed("The current view was not added to " + titleOf(topic) + ": the host's answer holds no viewpoint.");
      }
      topic.viewpoints = viewpointsOf(topic).concat([answer.viewpoint]);
      state.added += 1;
      render();
      var number = topic.viewpoints.length;
      app.setStatus("topics-status", "ok", "The current view is viewpoint " + number + " of " + titleOf(topic) +
                    ". Save the topics to keep it.");
      return { ok: true, viewpoint: number, snapshotPath: String(answer.snapshotPath || "") };
    }).catch(function (error) {
      return failed("The current view was not added to " + titleOf(topic) + ": " + app.reason(error));
    });
  }

  // The topics as a BCF file where the user says in the host's save dialog; resolves to {ok, path}
  // or {ok: false, cancelled | error}.
  function save() {
    if (!state.topics) return Promise.resolve(failed("Nothing to save: open a BCF file first."));
    app.setStatus("topics-status", "busy", "Choose where to save the topics in the host's dialog\u2026");
    return app.call("SaveBcfFile", JSON.stringify(state.topics)).then(parseAnswer).then(function (answer) {
      if (answer.cancelled) {
        app.setStatus("topics-status", "", "Not saved: the dialog was closed.");
        return { ok: false, cancelled: true };
      }
      if (answer.error !== undefined) return failed("The topics were not saved: " + answer.error);
      if (typeof answer.path !== "string" || answer.path === "") return failed("The topics were not saved: the host named no file.");
      state.added = 0;
      state.savedPath = answer.path;
      render();
      app.setStatus("topics-status", "ok", "Saved " + plural(topicsOf().length, "topic") + " with " +
                    plural(viewpointCount(), "viewpoint") + " as " + answer.path + ".");
      return { ok: true, path: answer.path };
    }).catch(function (error) {
      return failed("The topics were not saved: " + app.reason(error));
    });
  }

  function start() {
    render();
    $("topics-open").addEventListener("click", function () { open(); });
    $("topics-save").addEventListener("click", function () { save(); });
  }

  window.DornavelTopics = {
    open: open,
    restore: restore,
    addCurrentView: addCurrentView,
    save: save,
    // The topics JSON as it stands (null before a file was opened).
    topics: function () { return state.topics; },
    // The list as plain data: [{title, status, assignedTo, viewpoints: [{snapshot, restored}]}].
    list: function () {
      return topicsOf().map(function (topic, index) {
        return {
          title: topic.title || "",
          status: topic.topicStatus || "",
          assignedTo: topic.assignedTo || "",
          viewpoints: viewpointsOf(topic).map(function (viewpoint, viewpointIndex) {
            return {
              snapshot: snapshotURL(viewpoint) !== "",
              restored: !!state.restored && state.restored.topic === index && state.restored.viewpoint === viewpointIndex
            };
          })
        };
      });
    },
    state: state
  };

  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", start);
  else start();
})();
