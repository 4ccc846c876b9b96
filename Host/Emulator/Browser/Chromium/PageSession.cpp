// The DevTools session of one Chromium page: the page target opened and attached, the session's
// events kept in the page's state (contexts, frames, loads, a page that is gone), and the page
// closed with its engine.
#include "Browser/Chromium/PageState.hpp"

#include <iostream>
#include <random>

namespace Emulator {

using nlohmann::json;

namespace {

// Opens a page target, attaches a session to it and turns the session's events into fields of the
// shared state. OpenTarget registers a listener that holds the state weakly and then enables the
// event domains; OnEvent records contexts, documents and loads under the mutex and wakes waiters
// once it is released. The destructor marks the state closed, removes the listener and closes the
// target. The random text makes the name of each page's bridge hard to predict.
std::string RandomHex(std::size_t length)
{
    static const char digits[] = "0123456789abcdef";
    std::random_device device;
    std::string text;
    for (std::size_t i = 0; i < length; ++i)
        text += digits[device() % 16];
    return text;
}

}  // namespace

// Runs on the process's reader thread. Each branch locks for itself, as OnBindingCalled takes the
// same mutex and must be entered without it.
void ChromiumBrowser::State::OnEvent(ChromiumProcess* source, const json& message)
{
    static const json noParams = json::object();
    const std::string method = message.value("method", std::string());
    const auto found = message.find("params");
    const json& params = found != message.end() && found->is_object() ? *found : noParams;
    bool wake = false;
    if (method == "Runtime.executionContextCreated") {
        const json context = params.value("context", json::object());
        Context entry;
        entry.origin = context.value("origin", std::string());
        entry.uniqueId = context.value("uniqueId", std::string());
        const json aux = context.value("auxData", json::object());
        entry.isDefault = aux.value("isDefault", false);
        entry.frameId = aux.value("frameId", std::string());
        std::lock_guard<std::mutex> lock(mutex);
        // The numeric id is only the key for events. Replies address the uniqueId, which also
        // holds across renderer processes.
        contexts[context.value("id", 0)] = entry;
    } else if (method == "Runtime.executionContextDestroyed") {
        std::lock_guard<std::mutex> lock(mutex);
        contexts.erase(params.value("executionContextId", 0));
    } else if (method == "Runtime.executionContextsCleared") {
        std::lock_guard<std::mutex> lock(mutex);
        contexts.clear();
    } else if (method == "Page.frameNavigated") {
        const json frame = params.value("frame", json::object());
        std::lock_guard<std::mutex> lock(mutex);
        documents[frame.value("id", std::string())] = DocumentOf(frame.value("url", std::string()));
        // Only the main frame has no parent. A subframe's navigation changes its entry in
        // documents but not the page's URL or load flags.
        if (!frame.contains("parentId")) {
            mainFrameId = frame.value("id", std::string());
            loaderId = frame.value("loaderId", std::string());
            currentURL = frame.value("url", std::string());
            navigating = false;
            loaded = false;
        }
    } else if (method == "Page.frameDetached") {
        std::lock_guard<std::mutex> lock(mutex);
        documents.erase(params.value("frameId", std::string()));
    } else if (method == "Page.lifecycleEvent") {
        std::lock_guard<std::mutex> lock(mutex);
        // A load counts only for the main frame and for the loader of its latest navigation. An
        // iframe's load has another frameId and is passed over, as is any load while a requested
        // navigation has not yet been reported.
        if (params.value("name", std::string()) == "load" && !navigating &&
            params.value("frameId", std::string()) == mainFrameId &&
            params.value("loaderId", std::string()) == loaderId) {
            loaded = true;
            ++loadCount;
            wake = true;
        }
    } else if (method == "Inspector.targetCrashed" || method == "Inspector.detached") {
        // A renderer that dies may be reported either way, depending on who notices first.
        const std::string detail = params.value("reason", std::string());
        // A detach reason of "Render process gone." counts as a crash, while "target_closed" gives
        // "the page was closed (target_closed)".
        const std::string reason =
            method == "Inspector.targetCrashed" || detail.find("process gone") != std::string::npos
                ? std::string("the page crashed")
                : "the page was closed (" + detail + ")";
        {
            std::lock_guard<std::mutex> lock(mutex);
            // The first reason stays when both events arrive for one death.
            if (goneReason.empty())
                goneReason = reason;
            // With the contexts gone, a binding call that still arrives finds no caller and is not
            // allowed.
            contexts.clear();
        }
        std::cerr << "chromium: " << reason << "\n";
        // Whoever waits for this page hears of it now, not at the end of a time-out.
        source->FailSession(message.value("sessionId", std::string()), reason);
        wake = true;
    } else if (method == "Runtime.bindingCalled") {
        OnBindingCalled(params);
    }
    // Done after the branch has released the mutex, since the waiters' conditions lock it
    // themselves.
    if (wake)
        source->WakeWaiters();
}

ChromiumBrowser::ChromiumBrowser(std::shared_ptr<ChromiumProcess> process, std::string startError, ProcessSource source)
    : state(std::make_shared<State>())
{
    // Set here because State cannot obtain a shared pointer to itself in its own constructor;
    // callbacks later take weak pointers from it.
    state->self = state;
    state->source = std::move(source);
    state->startError = std::move(startError);
    state->bridgeName = "__dornavelBridge_" + RandomHex(16);
    // A missing or dead process does not make construction fail. The engine exists with a
    // startError that GetState reports, and Revive may open a page later.
    if (!process || !process->IsAlive()) {
        if (state->startError.empty())
            state->startError = process ? process->GetState() : "no browser process";
        return;
    }
    OpenTarget(process);
}

// Main thread: a fresh page target of `browser`, attached and listened to.
bool ChromiumBrowser::OpenTarget(const std::shared_ptr<ChromiumProcess>& browser)
{
    auto fail = [this](const std::string& error) {
        std::lock_guard<std::mutex> lock(state->mutex);
        state->startError = error;
        return false;
    };
    ChromiumProcess::Reply created = browser->Call("Target.createTarget", {{"url", "about:blank"}});
    if (!created.ok)
        return fail("cannot open a page: " + created.error);
    state->targetId = created.result.value("targetId", std::string());
    // With flatten the session's messages share the browser's connection and are told apart by
    // their sessionId.
    ChromiumProcess::Reply attached =
        browser->Call("Target.attachToTarget", {{"targetId", state->targetId}, {"flatten", true}});
    if (!attached.ok)
        return fail("cannot attach to the page: " + attached.error);
    const std::string sessionId = attached.result.value("sessionId", std::string());
    std::weak_ptr<State> weak = state;
    ChromiumProcess* source = browser.get();
    // Registered before Runtime.enable, which at once reports the contexts that already exist. The
    // process is captured as a plain pointer, so its own listener does not keep it alive.
    state->listenerId = browser->AddListener(sessionId, [weak, source](const json& message) {
        if (auto locked = weak.lock())
            locked->OnEvent(source, message);
    });
    for (const char* method : {"Page.enable", "Runtime.enable"}) {
        ChromiumProcess::Reply enabled = browser->Call(method, json::object(), sessionId);
        if (!enabled.ok)
            return fail(std::string(method) + " failed: " + enabled.error);
    }
    // Without this no Page.lifecycleEvent arrives, and loaded would never become true.
    browser->Call("Page.setLifecycleEventsEnabled", {{"enabled", true}}, sessionId);
    const ChromiumOptions& options = browser->GetOptions();
    // Unless both sizes are positive, the page keeps the browser's own dimensions.
    if (options.pageWidth > 0 && options.pageHeight > 0) {
        ChromiumProcess::Reply sized = browser->Call(
            "Emulation.setDeviceMetricsOverride",
            {{"width", options.pageWidth}, {"height", options.pageHeight}, {"deviceScaleFactor", 1}, {"mobile", false}},
            sessionId);
        if (!sized.ok)
            return fail("cannot size the page: " + sized.error);
    }
    // The session is published only after every checked step has succeeded, so a failed attempt
    // leaves state->process unset and its error in startError.
    std::lock_guard<std::mutex> lock(state->mutex);
    state->process = browser;
    state->sessionId = sessionId;
    state->startError.clear();
    return true;
}

ChromiumBrowser::~ChromiumBrowser()
{
    State::Session session;
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        // Set before the rest is taken down: calls and navigations already posted to the main loop
        // check this flag and do nothing.
        state->closed = true;
        session = {state->process, state->sessionId};
        // The local session now holds the process, which keeps it running for the close command
        // below.
        state->process.reset();
    }
    if (session.process) {
        if (state->listenerId != 0)
            session.process->RemoveListener(state->listenerId);
        if (!state->targetId.empty())
            session.process->Send("Target.closeTarget", {{"targetId", state->targetId}});
    }
    // The state may outlive the engine for a moment in the reader thread's hands; the add-on's
    // functions go now, while its module is still loaded.
    state->objects.clear();
    // The process stops here when this page was its last user (outside the lock: stopping joins
    // the reader thread, which may be waiting for it).
    session.process.reset();
}

std::string ChromiumBrowser::GetState() const
{
    std::lock_guard<std::mutex> lock(state->mutex);
    // The order decides what is reported: a failed start first, then a stopped process, and the
    // page's own reason only while the browser still lives.
    if (!state->startError.empty())
        return "failed: " + state->startError;
    if (!state->process || !state->process->IsAlive())
        return state->process ? state->process->GetState() : "stopped";
    if (!state->goneReason.empty())
        return state->goneReason;
    return "running";
}

bool ChromiumBrowser::IsUsable() const
{
    return state->Usable();
}

std::shared_ptr<ChromiumProcess> ChromiumBrowser::GetProcess() const
{
    return state->GetSession().process;
}

}  // namespace Emulator
