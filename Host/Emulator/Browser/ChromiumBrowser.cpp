// The Chromium browser engine: page target, script objects over one binding, origin check, the
// main-thread hand-over of page calls, and the factory the host uses.
#include "Browser/ChromiumBrowser.hpp"

#include "Browser/BridgeShim.hpp"
#include "Browser/ChromiumProcess.hpp"
#include "Browser/ScriptValueCoding.hpp"

#include <fstream>
#include <iostream>
#include <map>
#include <random>

namespace Emulator {

using nlohmann::json;

namespace {

// Drives one Chromium page over the DevTools protocol and lets its scripts call functions
// registered by the host. A page call arrives as a binding event in OnEvent on the reader thread,
// is judged there by origin, is posted to the main thread for HandleCall, and is answered by
// Settle through a script evaluation. Both threads share one State, whose mutex covers navigation,
// contexts and counters. Navigation is deferred: LoadURL records it, and Go sends it from the
// event loop or from an earlier method that needs the page. Pages share one browser process, which
// ends with its last user.
const char* const BindingName = "__dornavelBinding";
const char* const RefusedOriginText = "Calls are accepted only from the web application's origin.";

// Each character carries four random bits, so the 16 characters the constructor asks for make a
// 64-bit suffix for the bridge name.
std::string RandomHex(std::size_t length)
{
    static const char digits[] = "0123456789abcdef";
    std::random_device device;
    std::string text;
    for (std::size_t i = 0; i < length; ++i)
        text += digits[device() % 16];
    return text;
}

// Collects six bits per character and emits a byte whenever eight are ready. "TWFu" gives T=19 and
// W=22, so 19*64+22=1238, and 1238>>4 is 77, the byte 'M'; the four bits left over start the next
// byte. On false, `bytes` still holds what was decoded before the bad character.
bool DecodeBase64(const std::string& text, std::string* bytes)
{
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z')
            return c - 'A';
        if (c >= 'a' && c <= 'z')
            return c - 'a' + 26;
        if (c >= '0' && c <= '9')
            return c - '0' + 52;
        if (c == '+')
            return 62;
        if (c == '/')
            return 63;
        return -1;
    };
    bytes->clear();
    unsigned buffer = 0;
    int bits = 0;
    for (char c : text) {
        // Padding and line breaks carry no bits and are skipped. In "TQ==" the four bits left
        // after 'M' are simply dropped.
        if (c == '=' || c == '\n' || c == '\r')
            continue;
        const int v = value(c);
        if (v < 0)
            return false;
        // Old bits fall off the top of the unsigned buffer in long texts. That is harmless,
        // because at most the lowest twelve bits are still needed here.
        buffer = (buffer << 6) | unsigned(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes->push_back(char((buffer >> bits) & 0xFF));
        }
    }
    return true;
}

// The exception's own text, without the stack that follows it.
std::string ExceptionText(const json& details)
{
    std::string text;
    if (details.contains("exception") && details["exception"].is_object())
        text = details["exception"].value("description", std::string());
    if (text.empty())
        text = details.value("text", std::string("exception"));
    // A description such as "Error: boom\n    at f" is cut to "Error: boom"; a message with
    // several lines of its own stays whole up to the first stack line.
    const std::size_t stack = text.find("\n    at ");
    if (stack != std::string::npos)
        text = text.substr(0, stack);
    return text;
}

}  // namespace

// Shared by the engine, its listener (reader thread) and the calls it posts to the main thread.
struct ChromiumBrowser::State {
    // What the origin check needs to know about one script context. The default context is the one
    // the page's own scripts run in, as opposed to isolated worlds.
    struct Context {
        std::string origin;
        bool isDefault = false;
    };

    ChromiumProcess* process = nullptr;  // valid while the engine lives; null once it is closed
    // Written only while the constructor runs, which is why GetState reads it without the mutex.
    std::string startError;
    std::string targetId;
    std::string sessionId;
    // Name of the page function that Settle calls to answer a Promise; the shim is generated with
    // the same name.
    std::string bridgeName;

    // Main thread only.
    std::vector<GS::Ref<DG::JSObject>> objects;
    // Identifier of the installed shim script, kept so that the next registration can remove it;
    // empty until one is installed.
    std::string scriptId;
    bool bindingAdded = false;
    bool contextMenuEnabled = true;

    mutable std::mutex mutex;  // guards what follows
    bool closed = false;
    std::string url;
    std::string appOrigin;
    std::string currentURL;
    // Set by LoadURL and consumed by Go, so one request is sent once however many callers reach
    // Go.
    bool navigationPending = false;
    // Stays true after the first Go; from then on a newly registered object needs a reload to
    // reach the page.
    bool navigationStarted = false;
    bool navigating = false;  // asked for, main frame not yet committed
    bool loaded = false;
    int loadCount = 0;
    std::string mainFrameId;
    // Identifies the document now in the main frame, so a load event of an earlier document in the
    // same frame is not counted.
    std::string loaderId;
    bool crashed = false;
    std::map<int, Context> contexts;
    int refused = 0;
    // Counts calls that passed the origin check and were decoded, including those whose function
    // is unknown or raises.
    int honoured = 0;

    void OnEvent(const std::shared_ptr<State>& self, ChromiumProcess* source, const json& message);
    void HandleCall(int contextId, const std::string& payload, bool allowed);
    void Settle(int contextId, long long callId, bool ok, const std::string& text);
    // The constructor fills `process` and `sessionId` only after every required step succeeded, so
    // a half-opened page is not usable. A page crash does not change this answer; GetState and
    // WaitForLoad look at `crashed` themselves.
    bool Usable() const { return process && process->IsAlive() && !sessionId.empty(); }
};

// Runs on the reader thread, so it must not touch the script objects or wait for a protocol reply.
// It updates the guarded fields and passes the page's calls on to the main thread.
void ChromiumBrowser::State::OnEvent(const std::shared_ptr<State>& self, ChromiumProcess* source, const json& message)
{
    const std::string method = message.value("method", std::string());
    const json params = message.value("params", json::object());
    bool wake = false;
    if (method == "Runtime.executionContextCreated") {
        const json context = params.value("context", json::object());
        Context entry;
        entry.origin = context.value("origin", std::string());
        const json aux = context.value("auxData", json::object());
        entry.isDefault = aux.value("isDefault", false);
        std::lock_guard<std::mutex> lock(mutex);
        contexts[context.value("id", 0)] = entry;
    } else if (method == "Runtime.executionContextDestroyed") {
        std::lock_guard<std::mutex> lock(mutex);
        contexts.erase(params.value("executionContextId", 0));
    } else if (method == "Runtime.executionContextsCleared") {
        std::lock_guard<std::mutex> lock(mutex);
        contexts.clear();
    } else if (method == "Page.frameNavigated") {
        const json frame = params.value("frame", json::object());
        // Frames with a parent are iframes; their navigation must not replace the main document's
        // identity or URL.
        if (!frame.contains("parentId")) {
            std::lock_guard<std::mutex> lock(mutex);
            mainFrameId = frame.value("id", std::string());
            loaderId = frame.value("loaderId", std::string());
            currentURL = frame.value("url", std::string());
            // The commit ends the phase in which load events are ignored, and the new document
            // still has its own load event to come.
            navigating = false;
            loaded = false;
        }
    } else if (method == "Page.lifecycleEvent") {
        std::lock_guard<std::mutex> lock(mutex);
        // Between Go and the commit, the old document can still report its load. The `navigating`
        // flag filters that out, and the frame and loader ids filter out iframes and replaced
        // documents.
        if (params.value("name", std::string()) == "load" && !navigating &&
            params.value("frameId", std::string()) == mainFrameId &&
            params.value("loaderId", std::string()) == loaderId) {
            loaded = true;
            ++loadCount;
            wake = true;
        }
    } else if (method == "Inspector.targetCrashed") {
        {
            std::lock_guard<std::mutex> lock(mutex);
            crashed = true;
        }
        std::cerr << "chromium: the page crashed\n";
        wake = true;
    } else if (method == "Runtime.bindingCalled") {
        // Other bindings on this session are not ours, and nothing is posted for them.
        if (params.value("name", std::string()) != BindingName)
            return;
        const int contextId = params.value("executionContextId", 0);
        bool allowed = false;
        {
            // Decided here, in the order the browser reported the contexts and the call.
            std::lock_guard<std::mutex> lock(mutex);
            auto found = contexts.find(contextId);
            allowed = found != contexts.end() && found->second.isDefault && !appOrigin.empty() &&
                      found->second.origin == appOrigin;
        }
        // The queued task holds the state weakly, so a call still waiting in the loop does not
        // keep a destroyed engine's state alive.
        std::weak_ptr<State> weak = self;
        std::string payload = params.value("payload", std::string());
        Host::Get().GetEventLoop().Post([weak, contextId, payload, allowed] {
            if (auto state = weak.lock())
                state->HandleCall(contextId, payload, allowed);
        });
    }
    // The locks above are released by now; the wait conditions in WaitForLoad and WaitForLoadCount
    // take the same mutex.
    if (wake)
        source->WakeWaiters();
}

// Main thread.
void ChromiumBrowser::State::HandleCall(int contextId, const std::string& payload, bool allowed)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        // The engine may have been closed between the post and this turn of the loop.
        if (closed)
            return;
    }
    // Parsing without exceptions yields a discarded value for malformed text. A usable payload
    // looks like {"c":7,"o":"App","f":"save","a":[1]}: call id, object, function and arguments, of
    // which only the first is passed on.
    const json message = json::parse(payload, nullptr, false);
    if (message.is_discarded() || !message.is_object() || !message.contains("c") || !message["c"].is_number_integer())
        return;  // not the shim's: nobody waits for an answer
    const long long callId = message["c"].get<long long>();
    // The verdict came with the task and is not recomputed: by now the context may be gone or its
    // entry changed. The refusal is still answered, so that the page's Promise does not stay open.
    if (!allowed) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            ++refused;
        }
        Settle(contextId, callId, false, RefusedOriginText);
        return;
    }
    GS::UniString objectName;
    GS::UniString functionName;
    DG::JSBaseRef argument;  // empty: the page passed no argument
    try {
        // Members of the wrong kind raise here rather than in the event loop.
        objectName = GS::UniString(message.value("o", std::string()));
        functionName = GS::UniString(message.value("f", std::string()));
        const json arguments = message.value("a", json::array());
        if (!arguments.empty())
            argument = DecodeScriptValue(arguments[0]);
    } catch (const std::exception& error) {
        Settle(contextId, callId, false, error.what());
        return;
    }
    {
        // The lock ends before the handler runs. A handler may call back into this engine, whose
        // methods take the same non-recursive mutex.
        std::lock_guard<std::mutex> lock(mutex);
        ++honoured;
    }
    // Nothing the handler raises goes past this point: the page's Promise is rejected instead.
    const InProcessBrowser::CallResult called = CallScriptFunction(objects, objectName, functionName, argument);
    if (!called.ok) {
        Settle(contextId, callId, false, called.error);
        return;
    }
    std::string result;
    try {
        // Output is compact and pure ASCII, and invalid UTF-8 is replaced instead of raising, so
        // one bad string does not lose the whole answer.
        result = EncodeScriptValue(called.value).dump(-1, ' ', true, json::error_handler_t::replace);
    } catch (const std::exception& error) {
        Settle(contextId, callId, false, error.what());
        return;
    }
    Settle(contextId, callId, true, result);
}

// Answers call 7 by evaluating bridgeName(7,true,"...") in the context that made it. The text is
// the result's JSON when ok and the error message otherwise; it travels as a string literal, so
// its content is not run as code.
void ChromiumBrowser::State::Settle(int contextId, long long callId, bool ok, const std::string& text)
{
    if (!Usable())
        return;
    const std::string expression =
        bridgeName + "(" + std::to_string(callId) + "," + (ok ? "true" : "false") + "," + JSStringLiteral(text) + ")";
    // A context that went away meanwhile answers an error, which nobody needs.
    process->Send("Runtime.evaluate", {{"expression", expression}, {"contextId", contextId}, {"silent", true}},
                  sessionId);
}

// Opens and attaches the page step by step. Each failed step leaves its text in startError and
// returns early with `state->process` still null, so the engine exists but its page methods refuse
// to work.
ChromiumBrowser::ChromiumBrowser(std::shared_ptr<ChromiumProcess> process, std::string startError)
    : state(std::make_shared<State>()), process(std::move(process))
{
    state->startError = std::move(startError);
    state->bridgeName = "__dornavelBridge_" + RandomHex(16);
    // The parameter was moved into the member and is empty now, hence `this->process`.
    if (!this->process || !this->process->IsAlive()) {
        if (state->startError.empty())
            state->startError = this->process ? this->process->GetState() : "no browser process";
        return;
    }
    ChromiumProcess& browser = *this->process;
    ChromiumProcess::Reply created = browser.Call("Target.createTarget", {{"url", "about:blank"}});
    if (!created.ok) {
        state->startError = "cannot open a page: " + created.error;
        return;
    }
    state->targetId = created.result.value("targetId", std::string());
    ChromiumProcess::Reply attached =
        browser.Call("Target.attachToTarget", {{"targetId", state->targetId}, {"flatten", true}});
    if (!attached.ok) {
        state->startError = "cannot attach to the page: " + attached.error;
        return;
    }
    const std::string sessionId = attached.result.value("sessionId", std::string());
    std::weak_ptr<State> weak = state;
    ChromiumProcess* source = &browser;
    // The listener must be in place before Runtime.enable, which reports the contexts that already
    // exist; missing them would make their calls look unknown. It holds the state weakly, so the
    // process does not keep the engine's state alive.
    listenerId = browser.AddListener(sessionId, [weak, source](const json& message) {
        if (auto locked = weak.lock())
            locked->OnEvent(locked, source, message);
    });
    for (const char* method : {"Page.enable", "Runtime.enable"}) {
        ChromiumProcess::Reply enabled = browser.Call(method, json::object(), sessionId);
        if (!enabled.ok) {
            state->startError = std::string(method) + " failed: " + enabled.error;
            return;
        }
    }
    browser.Call("Page.setLifecycleEventsEnabled", {{"enabled", true}}, sessionId);
    // Set last: these two fields are what make Usable true.
    state->process = &browser;
    state->sessionId = sessionId;
}

// The order matters: `closed` first turns queued tasks into no-ops, then the listener goes, then
// the page is closed, and only then are the script objects and the process released.
ChromiumBrowser::~ChromiumBrowser()
{
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        state->closed = true;
    }
    if (process) {
        // Zero means that construction ended before a listener was added.
        if (listenerId != 0)
            process->RemoveListener(listenerId);
        if (!state->targetId.empty())
            process->Send("Target.closeTarget", {{"targetId", state->targetId}});
    }
    state->process = nullptr;
    // The state may outlive the engine for a moment in the reader thread's hands; the add-on's
    // functions go now, while its module is still loaded.
    state->objects.clear();
    // The process stops here when this page was its last user.
    process.reset();
}

void ChromiumBrowser::LoadURL(const GS::UniString& url)
{
    std::lock_guard<std::mutex> lock(state->mutex);
    state->url = url.ToUtf8();
    state->appOrigin = OriginOfURL(state->url);
    // Two LoadURL calls within one turn lead to one navigation: the first task sends the newer
    // URL, and the second finds nothing pending.
    state->navigationPending = true;
    std::weak_ptr<State> weak = state;
    // Navigate from the next turn of the loop, once the add-on has registered its script object.
    Host::Get().GetEventLoop().Post([this, weak] {
        // A live state does not prove a live engine, since the reader thread may hold the state a
        // little longer. `closed` is therefore checked before Go uses `this`.
        if (auto locked = weak.lock()) {
            bool open = false;
            {
                std::lock_guard<std::mutex> stateLock(locked->mutex);
                open = !locked->closed;
            }
            if (open)
                Go();
        }
    });
}

// Only stores the flag. It is written into the shim when an object is registered, so it has to be
// set before the registration that should carry it.
void ChromiumBrowser::SetContextMenuEnabled(bool enabled)
{
    state->contextMenuEnabled = enabled;
}

// Sends the pending navigation, if there is one. Methods that need the page call it first, so they
// need not wait for the loop's next turn.
void ChromiumBrowser::Go()
{
    std::string url;
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        if (!state->navigationPending || state->closed)
            return;
        state->navigationPending = false;
        state->navigationStarted = true;
        // Set before the command goes out, so that a late load event of the old page cannot count
        // as the new one.
        state->navigating = true;
        state->loaded = false;
        url = state->url;
    }
    if (!state->Usable())
        return;
    process->Send("Page.navigate", {{"url", url}}, state->sessionId, [url](const ChromiumProcess::Reply& reply) {
        // A navigation can fail inside a successful reply, which then carries errorText; a
        // protocol failure has its text in `error`. Both are only logged, as no caller waits here.
        const std::string errorText = reply.ok ? reply.result.value("errorText", std::string()) : reply.error;
        if (!errorText.empty())
            std::cerr << "chromium: cannot load " << url << ": " << errorText << "\n";
    });
}

// Rebuilds the shim from every registered object and replaces the installed one. After A and then
// B, a single script describes both.
bool ChromiumBrowser::RegisterAsynchJSObject(const GS::Ref<DG::JSObject>& object)
{
    if (object == nullptr || !state->Usable())
        return false;
    state->objects.push_back(object);
    std::vector<ShimObject> shimObjects;
    for (const GS::Ref<DG::JSObject>& registered : state->objects) {
        ShimObject entry;
        entry.name = registered->GetName().ToUtf8();
        for (const GS::Ref<DG::JSFunction>& function : registered->GetFunctions())
            entry.functions.push_back(function->GetName().ToUtf8());
        shimObjects.push_back(entry);
    }
    ChromiumProcess& browser = *process;
    // The binding outlives documents and is needed once per session, whereas the shim script
    // changes with each registration.
    if (!state->bindingAdded) {
        ChromiumProcess::Reply added = browser.Call("Runtime.addBinding", {{"name", BindingName}}, state->sessionId);
        if (!added.ok)
            return false;
        state->bindingAdded = true;
    }
    // Without the removal, the old shim would also run in each new document.
    if (!state->scriptId.empty())
        browser.Call("Page.removeScriptToEvaluateOnNewDocument", {{"identifier", state->scriptId}}, state->sessionId);
    const std::string source =
        BridgeShimSource(BindingName, state->bridgeName, shimObjects, !state->contextMenuEnabled);
    ChromiumProcess::Reply added =
        browser.Call("Page.addScriptToEvaluateOnNewDocument", {{"source", source}}, state->sessionId);
    if (!added.ok)
        return false;
    state->scriptId = added.result.value("identifier", std::string());
    bool reload = false;
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        if (state->navigationStarted) {
            // The page's scripts have run without the object; run them again with it.
            reload = true;
            // Same preparation as in Go: the load that counts is the one after the reload commits.
            state->navigating = true;
            state->loaded = false;
        }
    }
    if (reload)
        browser.Send("Page.reload", json::object(), state->sessionId);
    return true;
}

// True means the script was sent, not that it ran or succeeded; Evaluate is the variant that waits
// and reports errors.
bool ChromiumBrowser::ExecuteJS(const GS::UniString& script)
{
    Go();
    if (!state->Usable())
        return false;
    process->Send("Runtime.evaluate", {{"expression", script.ToUtf8()}}, state->sessionId);
    return true;
}

// False when no URL was ever requested, the page is not usable, the time runs out or the page
// crashed. A crash ends the wait early, since no load would follow.
bool ChromiumBrowser::WaitForLoad(std::chrono::milliseconds timeout)
{
    Go();
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        if (!state->navigationStarted)
            return false;
    }
    if (!state->Usable())
        return false;
    return process->WaitUntil(
               [this] {
                   std::lock_guard<std::mutex> lock(state->mutex);
                   return state->loaded || state->crashed;
               },
               timeout, true) &&
           !state->crashed;
}

int ChromiumBrowser::GetLoadCount() const
{
    std::lock_guard<std::mutex> lock(state->mutex);
    return state->loadCount;
}

// `count` is the total since the engine was created, not a number of further loads. To wait for
// one more when GetLoadCount returns 2, pass 3.
bool ChromiumBrowser::WaitForLoadCount(int count, std::chrono::milliseconds timeout)
{
    if (!state->Usable())
        return false;
    return process->WaitUntil(
        [this, count] {
            std::lock_guard<std::mutex> lock(state->mutex);
            return state->loadCount >= count;
        },
        timeout, true);
}

// Waits for a Promise to settle and returns its value as JSON text, so the string a comes back
// with its quotes.
ChromiumBrowser::Evaluation ChromiumBrowser::Evaluate(const std::string& expression, std::chrono::milliseconds timeout)
{
    Go();
    Evaluation evaluation;
    if (!state->Usable()) {
        evaluation.error = "the browser is not usable: " + GetState();
        return evaluation;
    }
    ChromiumProcess::Reply reply =
        process->Call("Runtime.evaluate", {{"expression", expression}, {"awaitPromise", true}, {"returnByValue", true}},
                      state->sessionId, timeout, true);
    if (!reply.ok) {
        evaluation.error = reply.error;
        return evaluation;
    }
    // A script that throws still gets a successful protocol reply; the exception is reported
    // inside the result.
    if (reply.result.contains("exceptionDetails")) {
        evaluation.error = ExceptionText(reply.result["exceptionDetails"]);
        return evaluation;
    }
    const json result = reply.result.value("result", json::object());
    evaluation.ok = true;
    // NaN, infinities, -0 and BigInts have no JSON form and arrive as text, so NaN becomes the
    // quoted string "NaN". An undefined result has neither member and becomes null.
    if (result.contains("value"))
        evaluation.value = result["value"].dump();
    else if (result.contains("unserializableValue"))
        evaluation.value = json(result["unserializableValue"].get<std::string>()).dump();
    else
        evaluation.value = "null";
    return evaluation;
}

// Makes a full round trip through the page's script engine, so it also notices a page that hangs
// while the process lives. It does not start a pending navigation.
bool ChromiumBrowser::Ping()
{
    if (!state->Usable())
        return false;
    return process->Call("Runtime.evaluate", {{"expression", "0"}, {"returnByValue", true}}, state->sessionId).ok;
}

bool ChromiumBrowser::Screenshot(const std::string& pngPath, std::string* error)
{
    Go();
    if (!state->Usable()) {
        *error = "the browser is not usable: " + GetState();
        return false;
    }
    ChromiumProcess::Reply reply = process->Call("Page.captureScreenshot", {{"format", "png"}}, state->sessionId);
    std::string bytes;
    // The checks run left to right: the data is read only from a successful reply, and a picture
    // of zero bytes counts as a failure.
    if (!reply.ok || !DecodeBase64(reply.result.value("data", std::string()), &bytes) || bytes.empty()) {
        *error = reply.ok ? "the browser sent no picture" : reply.error;
        return false;
    }
    std::ofstream file(pngPath, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), std::streamsize(bytes.size()));
    if (!file) {
        *error = "cannot write " + pngPath;
        return false;
    }
    return true;
}

// Reports the earliest cause first: a failed start, then a dead process, then a crashed page.
std::string ChromiumBrowser::GetState() const
{
    if (!state->startError.empty())
        return "failed: " + state->startError;
    if (!process || !process->IsAlive())
        return process ? process->GetState() : "stopped";
    std::lock_guard<std::mutex> lock(state->mutex);
    if (state->crashed)
        return "page crashed";
    return "running";
}

bool ChromiumBrowser::IsUsable() const
{
    return state->Usable();
}

// Gives the requested URL until the first main-frame commit, then the committed one, which differs
// after a redirect.
std::string ChromiumBrowser::GetURL() const
{
    std::lock_guard<std::mutex> lock(state->mutex);
    return state->currentURL.empty() ? state->url : state->currentURL;
}

std::string ChromiumBrowser::GetAppOrigin() const
{
    std::lock_guard<std::mutex> lock(state->mutex);
    return state->appOrigin;
}

int ChromiumBrowser::GetRefusedCallCount() const
{
    std::lock_guard<std::mutex> lock(state->mutex);
    return state->refused;
}

int ChromiumBrowser::GetHonouredCallCount() const
{
    std::lock_guard<std::mutex> lock(state->mutex);
    return state->honoured;
}

// ---- sharing one process, and the host's factory

namespace {

std::mutex factoryMutex;
// Weak, so that the engines alone own the process and it can stop with the last of them.
std::weak_ptr<ChromiumProcess> sharedProcess;
std::weak_ptr<ChromiumBrowser> newestBrowser;

}  // namespace

// Reuses the living process, in which case `options` has no effect. The lock is held through the
// start, so that two callers cannot start two browsers. After a failed start the weak pointer is
// empty and the next call tries again.
std::shared_ptr<ChromiumProcess> AcquireChromium(const ChromiumOptions& options, std::string* error)
{
    std::lock_guard<std::mutex> lock(factoryMutex);
    std::shared_ptr<ChromiumProcess> process = sharedProcess.lock();
    if (process && process->IsAlive())
        return process;
    process = ChromiumProcess::Start(options, error);
    sharedProcess = process;
    return process;
}

void InstallChromiumBrowserEngine(const ChromiumOptions& options)
{
    Host::Get().browsers.SetBrowserEngineFactory([options](DG::BrowserBase&) -> std::shared_ptr<DG::BrowserEngine> {
        std::string error;
        std::shared_ptr<ChromiumProcess> process = AcquireChromium(options, &error);
        if (!process)
            std::cerr << "chromium: " << error << "\n";
        // An engine is created even without a process; it carries the error in GetState, and the
        // host still gets an object.
        auto engine = std::make_shared<ChromiumBrowser>(process, error);
        if (!engine->IsUsable())
            std::cerr << "chromium: " << engine->GetState() << "\n";
        // Taken only now because AcquireChromium locks the same non-recursive mutex.
        std::lock_guard<std::mutex> lock(factoryMutex);
        newestBrowser = engine;
        return engine;
    });
}

// Null when no engine was made yet or the newest one is gone; an older living engine is not
// returned instead.
std::shared_ptr<ChromiumBrowser> NewestChromiumBrowser()
{
    std::lock_guard<std::mutex> lock(factoryMutex);
    return newestBrowser.lock();
}

}  // namespace Emulator
