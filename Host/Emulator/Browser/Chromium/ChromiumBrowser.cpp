// The Chromium browser engine: page target, script objects over one binding, the origin check of
// calls, replies and call-backs, the main-thread hand-over of page calls, a fresh page for one
// that is gone, and the factory the host uses.
#include "Browser/Chromium/ChromiumBrowser.hpp"

#include "Browser/Chromium/BridgeShim.hpp"
#include "Browser/Chromium/ChromiumProcess.hpp"
#include "Browser/Chromium/ScriptValueCoding.hpp"
#include "Browser/InProcessBrowser.hpp"
#include "Host/Host.hpp"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <random>

namespace Emulator {

using nlohmann::json;

namespace {

const char* const BindingName = "__dornavelBinding";
const char* const RefusedOriginText = "Calls are accepted only from the web application's origin.";

std::string RandomHex(std::size_t length)
{
    static const char digits[] = "0123456789abcdef";
    std::random_device device;
    std::string text;
    for (std::size_t i = 0; i < length; ++i)
        text += digits[device() % 16];
    return text;
}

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
        if (c == '=' || c == '\n' || c == '\r')
            continue;
        const int v = value(c);
        if (v < 0)
            return false;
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
    const std::size_t stack = text.find("\n    at ");
    if (stack != std::string::npos)
        text = text.substr(0, stack);
    return text;
}

// A document's URL without its query and fragment: what names one file of a file: application.
std::string DocumentOf(const std::string& url)
{
    return url.substr(0, url.find_first_of("?#"));
}

// The page receives "(i, o, r)": the call's number, whether it succeeded, and the value or the
// error's text, each as a protocol value, so the answer is escaped once, by the message itself.
std::string SettleFunction(const std::string& bridgeName)
{
    return "function (i, o, r) { " + bridgeName + "(i, o, r); }";
}

// A part of a long string answer: "(i, p)", the call's number and the part, which the page keeps
// until the call is settled with the tagged value ["p"] (the parts joined).
std::string PartFunction(const std::string& bridgeName)
{
    return "function (i, p) { " + bridgeName + "(i, null, p); }";
}

// A string answer longer than this many UTF-16 units travels in parts of at most this length, each
// in a message of its own, before the message that settles the call: Chromium takes many small
// messages far faster than one large one (a 46 MB text in about a second instead of three).
constexpr std::size_t AnswerPartUnits = std::size_t(256) << 10;

// The tagged value that settles a call whose string answer went ahead in parts.
const char* const JoinedPartsAnswer = R"(["p"])";

// Runtime.callFunctionOn's params for `declaration` in the context `uniqueId` with the arguments
// `callId`, then `more` (the texts of further protocol values): a small head and tail around the
// last value, which is neither parsed nor copied again. Chromium evaluates in exactly that context
// or not at all, also across renderer processes.
ChromiumProcess::ParamsText CallParams(const std::string& declaration, const std::string& uniqueId, long long callId,
                                       std::vector<std::string> more)
{
    std::string head = "{\"functionDeclaration\":" + JSONText(declaration) +
                       ",\"uniqueContextId\":" + JSONText(uniqueId) +
                       ",\"silent\":true,\"arguments\":[{\"value\":" + std::to_string(callId) + "}";
    for (std::size_t i = 0; i + 1 < more.size(); ++i)
        head += ",{\"value\":" + more[i] + "}";
    head += ",{\"value\":";
    ChromiumProcess::ParamsText params;
    params.push_back(std::move(head));
    params.push_back(std::move(more.back()));
    params.push_back("}]}");
    return params;
}

bool IsHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

}  // namespace

// Shared by the engine, its listener (reader thread) and the calls it posts to the main thread.
struct ChromiumBrowser::State {
    struct Context {
        std::string origin;
        std::string uniqueId;  // unique across renderer processes, unlike the numeric id
        std::string frameId;
        bool isDefault = false;
    };
    // The page's session, copied out under the lock to be used without it.
    struct Session {
        std::shared_ptr<ChromiumProcess> process;
        std::string sessionId;
        bool Usable() const { return process && process->IsAlive() && !sessionId.empty(); }
    };

    std::weak_ptr<State> self;
    std::string bridgeName;
    ProcessSource source;

    // Main thread only.
    std::vector<GS::Ref<DG::JSObject>> objects;
    std::string scriptId;
    bool bindingAdded = false;
    bool contextMenuEnabled = true;
    std::string targetId;
    int listenerId = 0;

    mutable std::mutex mutex;  // guards what follows
    std::shared_ptr<ChromiumProcess> process;
    std::string sessionId;
    std::string startError;
    bool closed = false;
    std::string url;
    std::string appOrigin;    // as the browser computes it for `url`; empty: no caller is honoured
    std::string appDocument;  // the one document of a file: application; empty for a web origin
    std::string currentURL;
    bool navigationPending = false;
    bool navigationStarted = false;
    bool navigating = false;  // asked for, main frame not yet committed
    bool loaded = false;
    int loadCount = 0;
    std::string mainFrameId;
    std::string loaderId;
    std::string goneReason;                        // why the page is gone (crashed, detached); empty while it lives
    std::map<int, Context> contexts;               // by the session's numeric id
    std::map<std::string, std::string> documents;  // frame id -> DocumentOf its URL
    int refused = 0;
    int honoured = 0;
    int droppedReplies = 0;
    int droppedCallBacks = 0;
    int revivals = 0;

    Session GetSession() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return {process, sessionId};
    }
    bool Usable() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return goneReason.empty() && Session{process, sessionId}.Usable();
    }
    // Under the lock: the default world of a frame that shows the web application.
    bool IsAppContext(const Context& context) const
    {
        if (!context.isDefault || appOrigin.empty() || context.origin != appOrigin)
            return false;
        if (appDocument.empty())
            return true;
        auto document = documents.find(context.frameId);
        return document != documents.end() && document->second == appDocument;
    }
    bool HasContext(const std::string& uniqueId) const
    {
        for (const auto& entry : contexts)
            if (entry.second.uniqueId == uniqueId)
                return true;
        return false;
    }

    void OnEvent(ChromiumProcess* source, const json& message);
    void HandleCall(const Context& caller, const std::string& payload, bool allowed);
    // `answer`: the JSON text of the tagged result when `ok`, else of the error's text.
    void Settle(const std::string& uniqueId, long long callId, bool ok, std::string answer);
    void SettleError(const std::string& uniqueId, long long callId, const std::string& error);
    // A long string answer: its parts, then the settling message.
    void SettleInParts(const std::string& uniqueId, long long callId, const GS::UniString& text);
    // The session, when the caller `uniqueId` can still be answered; otherwise the reply is
    // dropped (and counted).
    bool Reachable(const std::string& uniqueId, Session* session);
};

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
        const std::string reason =
            method == "Inspector.targetCrashed" || detail.find("process gone") != std::string::npos
                ? std::string("the page crashed")
                : "the page was closed (" + detail + ")";
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (goneReason.empty())
                goneReason = reason;
            contexts.clear();
        }
        std::cerr << "chromium: " << reason << "\n";
        // Whoever waits for this page hears of it now, not at the end of a time-out.
        source->FailSession(message.value("sessionId", std::string()), reason);
        wake = true;
    } else if (method == "Runtime.bindingCalled") {
        if (params.value("name", std::string()) != BindingName)
            return;
        const int contextId = params.value("executionContextId", 0);
        Context caller;
        bool allowed = false;
        {
            // Decided here, in the order the browser reported the contexts and the call.
            std::lock_guard<std::mutex> lock(mutex);
            auto found = contexts.find(contextId);
            if (found != contexts.end()) {
                caller = found->second;
                allowed = IsAppContext(caller);
            }
        }
        std::weak_ptr<State> weak = self;
        std::string payload = params.value("payload", std::string());
        Host::Get().GetEventLoop().Post([weak, caller, payload = std::move(payload), allowed] {
            if (auto state = weak.lock())
                state->HandleCall(caller, payload, allowed);
        });
    }
    if (wake)
        source->WakeWaiters();
}

// Main thread.
void ChromiumBrowser::State::HandleCall(const Context& caller, const std::string& payload, bool allowed)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (closed)
            return;
    }
    PageCall call;
    if (!DecodePageCall(payload, &call))
        return;  // not the shim's: nobody waits for an answer
    if (!allowed) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            ++refused;
        }
        SettleError(caller.uniqueId, call.id, RefusedOriginText);
        return;
    }
    if (!call.error.empty()) {
        SettleError(caller.uniqueId, call.id, call.error);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        ++honoured;
    }
    const long long callId = call.id;
    // Nothing the handler raises goes past this point: the page's Promise is rejected instead.
    InProcessBrowser::CallResult called =
        CallScriptFunction(objects, GS::UniString(call.objectName), GS::UniString(call.functionName), call.argument);
    if (!called.ok) {
        SettleError(caller.uniqueId, callId, called.error);
        return;
    }
    auto single = GS::DynamicCast<DG::JSValue>(called.value);
    if (single != nullptr && single->GetType() == DG::JSValue::STRING &&
        single->GetString().GetLength() > AnswerPartUnits) {
        SettleInParts(caller.uniqueId, callId, single->GetString());
        return;
    }
    std::string answer;
    try {
        answer = ScriptValueText(called.value);
    } catch (const std::exception& error) {
        SettleError(caller.uniqueId, callId, error.what());
        return;
    }
    // The value's text is all the page gets; a large value goes now, not after the answer is sent.
    single = nullptr;
    called.value = DG::JSBaseRef();
    Settle(caller.uniqueId, callId, true, std::move(answer));
}

void ChromiumBrowser::State::SettleError(const std::string& uniqueId, long long callId, const std::string& error)
{
    Settle(uniqueId, callId, false, JSONText(error));
}

// Main thread.
bool ChromiumBrowser::State::Reachable(const std::string& uniqueId, Session* session)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (closed)
            return false;
        *session = {process, sessionId};
        // The caller's document is gone (navigated, destroyed, replaced): its answer goes nowhere.
        if (uniqueId.empty() || !HasContext(uniqueId)) {
            ++droppedReplies;
            return false;
        }
    }
    return session->Usable();
}

// Main thread.
void ChromiumBrowser::State::SettleInParts(const std::string& uniqueId, long long callId, const GS::UniString& text)
{
    Session session;
    if (!Reachable(uniqueId, &session))
        return;
    // Too long for one message, it would be too long in parts as well: the limit is the answer's.
    std::size_t whole = JSONStringSize(text) + std::strlen(R"(["s",])");
    for (const std::string& piece : CallParams(SettleFunction(bridgeName), uniqueId, callId, {"true", std::string()}))
        whole += piece.size();
    const std::size_t limit = session.process->GetMaxMessageBytes();
    if (whole + ChromiumProcess::CommandFraming("Runtime.callFunctionOn", session.sessionId) > limit) {
        SettleError(uniqueId, callId,
                    "The answer is too large for the page (more than " + std::to_string(limit) + " bytes).");
        return;
    }
    const std::u16string* wide = text.GetWide();
    const std::size_t length = text.GetLength();
    for (std::size_t from = 0; from < length;) {
        std::size_t count = std::min(AnswerPartUnits, length - from);
        // A surrogate pair stays in one part.
        if (wide != nullptr && from + count < length && IsHighSurrogate((*wide)[from + count - 1]))
            --count;
        // Nobody waits for a part: should it not arrive, the settling message fails the same way.
        session.process->SendText(
            "Runtime.callFunctionOn",
            CallParams(PartFunction(bridgeName), uniqueId, callId, {JSONStringText(text, from, count)}),
            session.sessionId);
        from += count;
    }
    Settle(uniqueId, callId, true, JoinedPartsAnswer);
}

// Main thread.
void ChromiumBrowser::State::Settle(const std::string& uniqueId, long long callId, bool ok, std::string answer)
{
    Session session;
    if (!Reachable(uniqueId, &session))
        return;
    // The page receives the answer as a protocol value, escaped once, by this text.
    ChromiumProcess::ParamsText params =
        CallParams(SettleFunction(bridgeName), uniqueId, callId, {ok ? "true" : "false", std::move(answer)});
    std::weak_ptr<State> weak = self;
    const std::size_t limit = session.process->GetMaxMessageBytes();
    session.process->SendText("Runtime.callFunctionOn", std::move(params), session.sessionId,
                              [weak, uniqueId, callId, limit](const ChromiumProcess::Reply& reply) {
                                  auto state = weak.lock();
                                  if (!state || reply.ok)
                                      return;
                                  if (reply.tooLarge) {
                                      // Never sent, and this runs at once on the settling (main) thread.
                                      state->SettleError(uniqueId, callId,
                                                         "The answer is too large for the page (more than " +
                                                             std::to_string(limit) + " bytes).");
                                      return;
                                  }
                                  // The context went away between the check and the evaluation.
                                  std::lock_guard<std::mutex> lock(state->mutex);
                                  ++state->droppedReplies;
                              });
}

ChromiumBrowser::ChromiumBrowser(std::shared_ptr<ChromiumProcess> process, std::string startError, ProcessSource source)
    : state(std::make_shared<State>())
{
    state->self = state;
    state->source = std::move(source);
    state->startError = std::move(startError);
    state->bridgeName = "__dornavelBridge_" + RandomHex(16);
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
    ChromiumProcess::Reply attached =
        browser->Call("Target.attachToTarget", {{"targetId", state->targetId}, {"flatten", true}});
    if (!attached.ok)
        return fail("cannot attach to the page: " + attached.error);
    const std::string sessionId = attached.result.value("sessionId", std::string());
    std::weak_ptr<State> weak = state;
    ChromiumProcess* source = browser.get();
    state->listenerId = browser->AddListener(sessionId, [weak, source](const json& message) {
        if (auto locked = weak.lock())
            locked->OnEvent(source, message);
    });
    for (const char* method : {"Page.enable", "Runtime.enable"}) {
        ChromiumProcess::Reply enabled = browser->Call(method, json::object(), sessionId);
        if (!enabled.ok)
            return fail(std::string(method) + " failed: " + enabled.error);
    }
    browser->Call("Page.setLifecycleEventsEnabled", {{"enabled", true}}, sessionId);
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
        state->closed = true;
        session = {state->process, state->sessionId};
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

void ChromiumBrowser::LoadURL(const GS::UniString& url)
{
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        state->url = url.ToUtf8();
        state->navigationPending = true;
    }
    ComputeAppOrigin();
    std::weak_ptr<State> weak = state;
    // Navigate from the next turn of the loop, once the add-on has registered its script object.
    Host::Get().GetEventLoop().Post([this, weak] {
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

// Main thread: the origin of the URL as the browser computes it (scheme, host and port in their
// canonical forms), in a world of our own so that nothing of a page can change the answer.
void ChromiumBrowser::ComputeAppOrigin()
{
    std::string url;
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        url = state->url;
    }
    std::string origin;
    std::string document;
    const State::Session session = state->GetSession();
    if (session.Usable() && !url.empty()) {
        ChromiumProcess& browser = *session.process;
        const ChromiumProcess::Reply tree = browser.Call("Page.getFrameTree", json::object(), session.sessionId);
        const std::string frameId =
            tree.ok ? tree.result.value("frameTree", json::object()).value("frame", json::object()).value("id", "")
                    : std::string();
        const ChromiumProcess::Reply world = browser.Call(
            "Page.createIsolatedWorld", {{"frameId", frameId}, {"worldName", "dornavel-origin"}}, session.sessionId);
        if (world.ok) {
            const std::string expression =
                "(u => { try { const x = new URL(u); return [x.origin, x.protocol, x.href]; } catch (e) { return null; "
                "} })(" +
                JSStringLiteral(url) + ")";
            const ChromiumProcess::Reply evaluated =
                browser.Call("Runtime.evaluate",
                             {{"expression", expression},
                              {"contextId", world.result.value("executionContextId", 0)},
                              {"returnByValue", true}},
                             session.sessionId);
            const json value =
                evaluated.ok ? evaluated.result.value("result", json::object()).value("value", json()) : json();
            if (value.is_array() && value.size() == 3 && value[0].is_string() && value[1].is_string() &&
                value[2].is_string()) {
                origin = value[0].get<std::string>();
                // Every local file has the origin "file://": a file: application is its one file.
                if (value[1].get<std::string>() == "file:")
                    document = DocumentOf(value[2].get<std::string>());
            }
        }
        if (origin.empty())
            std::cerr << "chromium: " << url << " has no origin that calls could come from\n";
    }
    // An opaque origin ("null") is every sandboxed or data: frame's: nobody is honoured.
    if (origin == "null")
        origin.clear();
    std::lock_guard<std::mutex> lock(state->mutex);
    state->appOrigin = origin;
    state->appDocument = document;
}

void ChromiumBrowser::SetContextMenuEnabled(bool enabled)
{
    state->contextMenuEnabled = enabled;
}

void ChromiumBrowser::Go()
{
    std::string url;
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        if (!state->navigationPending || state->closed)
            return;
        state->navigationPending = false;
        state->navigationStarted = true;
        state->navigating = true;
        state->loaded = false;
        url = state->url;
    }
    const State::Session session = state->GetSession();
    if (!state->Usable())
        return;
    session.process->Send(
        "Page.navigate", {{"url", url}}, session.sessionId, [url](const ChromiumProcess::Reply& reply) {
            const std::string errorText = reply.ok ? reply.result.value("errorText", std::string()) : reply.error;
            if (!errorText.empty())
                std::cerr << "chromium: cannot load " << url << ": " << errorText << "\n";
        });
}

// Main thread: the binding and the shim with every registered object, for documents from now on.
bool ChromiumBrowser::InstallObjects()
{
    const State::Session session = state->GetSession();
    if (!state->Usable())
        return false;
    std::vector<ShimObject> shimObjects;
    for (const GS::Ref<DG::JSObject>& registered : state->objects) {
        ShimObject entry;
        entry.name = registered->GetName().ToUtf8();
        for (const GS::Ref<DG::JSFunction>& function : registered->GetFunctions())
            entry.functions.push_back(function->GetName().ToUtf8());
        shimObjects.push_back(entry);
    }
    ChromiumProcess& browser = *session.process;
    if (!state->bindingAdded) {
        ChromiumProcess::Reply added = browser.Call("Runtime.addBinding", {{"name", BindingName}}, session.sessionId);
        if (!added.ok)
            return false;
        state->bindingAdded = true;
    }
    if (!state->scriptId.empty())
        browser.Call("Page.removeScriptToEvaluateOnNewDocument", {{"identifier", state->scriptId}}, session.sessionId);
    const std::string source =
        BridgeShimSource(BindingName, state->bridgeName, shimObjects, !state->contextMenuEnabled);
    ChromiumProcess::Reply added =
        browser.Call("Page.addScriptToEvaluateOnNewDocument", {{"source", source}}, session.sessionId);
    if (!added.ok)
        return false;
    state->scriptId = added.result.value("identifier", std::string());
    return true;
}

bool ChromiumBrowser::RegisterAsynchJSObject(const GS::Ref<DG::JSObject>& object)
{
    if (object == nullptr || !state->Usable())
        return false;
    state->objects.push_back(object);
    if (!InstallObjects())
        return false;
    bool reload = false;
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        if (state->navigationStarted) {
            // The page's scripts have run without the object; run them again with it.
            reload = true;
            state->navigating = true;
            state->loaded = false;
        }
    }
    if (reload) {
        const State::Session session = state->GetSession();
        session.process->Send("Page.reload", json::object(), session.sessionId);
    }
    return true;
}

bool ChromiumBrowser::ExecuteJS(const GS::UniString& script)
{
    Go();
    State::Session session;
    std::string uniqueId;
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        if (state->closed || !state->goneReason.empty())
            return false;
        session = {state->process, state->sessionId};
        // The default world of the main frame's current document (the newest context, should an
        // old one not have been reported destroyed yet).
        const State::Context* top = nullptr;
        for (const auto& entry : state->contexts)
            if (entry.second.isDefault && entry.second.frameId == state->mainFrameId)
                top = &entry.second;
        if (top == nullptr || !state->IsAppContext(*top)) {
            // Not the web application (another site, or not loaded yet): it hears nothing.
            ++state->droppedCallBacks;
            return false;
        }
        uniqueId = top->uniqueId;
    }
    if (!session.Usable())
        return false;
    session.process->Send("Runtime.evaluate", {{"expression", script.ToUtf8()}, {"uniqueContextId", uniqueId}},
                          session.sessionId);
    return true;
}

void ChromiumBrowser::PanelShown()
{
    Revive();
}

bool ChromiumBrowser::Revive()
{
    State::Session old;
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        if (state->closed)
            return false;
        old = {state->process, state->sessionId};
        if (state->goneReason.empty() && old.Usable())
            return true;
    }
    std::cerr << "chromium: the palette's page is gone (" << GetState() << "); opening a fresh one\n";
    if (old.process) {
        if (state->listenerId != 0)
            old.process->RemoveListener(state->listenerId);
        if (old.process->IsAlive() && !state->targetId.empty())
            old.process->Send("Target.closeTarget", {{"targetId", state->targetId}});
    }
    state->listenerId = 0;
    state->targetId.clear();
    state->bindingAdded = false;
    state->scriptId.clear();
    std::shared_ptr<ChromiumProcess> browser = old.process && old.process->IsAlive() ? old.process : nullptr;
    std::string error;
    if (!browser && state->source)
        browser = state->source(&error);
    bool hadOrigin = false;
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        state->process.reset();
        state->sessionId.clear();
        state->goneReason.clear();
        state->contexts.clear();
        state->documents.clear();
        state->navigationPending = !state->url.empty();
        state->navigationStarted = false;
        state->navigating = false;
        state->loaded = false;
        state->mainFrameId.clear();
        state->loaderId.clear();
        state->currentURL.clear();
        state->startError = browser ? std::string() : error.empty() ? "the browser is gone" : error;
        ++state->revivals;
        hadOrigin = !state->appOrigin.empty() || state->url.empty();
    }
    // The old browser stops here when nobody else holds it (outside the lock).
    old.process.reset();
    if (!browser || !OpenTarget(browser))
        return false;
    if (!hadOrigin)
        ComputeAppOrigin();
    if (!state->objects.empty() && !InstallObjects())
        return false;
    Go();
    return state->Usable();
}

bool ChromiumBrowser::WaitForLoad(std::chrono::milliseconds timeout)
{
    Go();
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        if (!state->navigationStarted)
            return false;
    }
    const State::Session session = state->GetSession();
    if (!state->Usable())
        return false;
    return session.process->WaitUntil(
               [this] {
                   std::lock_guard<std::mutex> lock(state->mutex);
                   return state->loaded || !state->goneReason.empty();
               },
               timeout, true) &&
           state->Usable();
}

int ChromiumBrowser::GetLoadCount() const
{
    std::lock_guard<std::mutex> lock(state->mutex);
    return state->loadCount;
}

bool ChromiumBrowser::WaitForLoadCount(int count, std::chrono::milliseconds timeout)
{
    const State::Session session = state->GetSession();
    if (!state->Usable())
        return false;
    return session.process->WaitUntil(
               [this, count] {
                   std::lock_guard<std::mutex> lock(state->mutex);
                   return state->loadCount >= count || !state->goneReason.empty();
               },
               timeout, true) &&
           GetLoadCount() >= count;
}

ChromiumBrowser::Evaluation ChromiumBrowser::Evaluate(const std::string& expression, std::chrono::milliseconds timeout)
{
    Go();
    Evaluation evaluation;
    const State::Session session = state->GetSession();
    if (!state->Usable()) {
        evaluation.error = "the browser is not usable: " + GetState();
        return evaluation;
    }
    ChromiumProcess::Reply reply = session.process->Call(
        "Runtime.evaluate", {{"expression", expression}, {"awaitPromise", true}, {"returnByValue", true}},
        session.sessionId, timeout, true);
    if (!reply.ok) {
        evaluation.error = reply.error;
        return evaluation;
    }
    if (reply.result.contains("exceptionDetails")) {
        evaluation.error = ExceptionText(reply.result["exceptionDetails"]);
        return evaluation;
    }
    const json result = reply.result.value("result", json::object());
    evaluation.ok = true;
    if (result.contains("value"))
        evaluation.value = result["value"].dump(-1, ' ', false, json::error_handler_t::replace);
    else if (result.contains("unserializableValue"))
        evaluation.value = json(result["unserializableValue"].get<std::string>()).dump();
    else
        evaluation.value = "null";
    return evaluation;
}

bool ChromiumBrowser::Ping()
{
    const State::Session session = state->GetSession();
    if (!state->Usable())
        return false;
    return session.process->Call("Runtime.evaluate", {{"expression", "0"}, {"returnByValue", true}}, session.sessionId)
        .ok;
}

bool ChromiumBrowser::Screenshot(const std::string& pngPath, std::string* error)
{
    Go();
    const State::Session session = state->GetSession();
    if (!state->Usable()) {
        *error = "the browser is not usable: " + GetState();
        return false;
    }
    ChromiumProcess::Reply reply =
        session.process->Call("Page.captureScreenshot", {{"format", "png"}}, session.sessionId);
    std::string bytes;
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

std::string ChromiumBrowser::GetState() const
{
    std::lock_guard<std::mutex> lock(state->mutex);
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

std::string ChromiumBrowser::GetURL() const
{
    std::lock_guard<std::mutex> lock(state->mutex);
    return state->currentURL.empty() ? state->url : state->currentURL;
}

std::string ChromiumBrowser::GetAppOrigin() const
{
    std::lock_guard<std::mutex> lock(state->mutex);
    return state->appDocument.empty() ? state->appOrigin : state->appDocument;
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

int ChromiumBrowser::GetDroppedReplyCount() const
{
    std::lock_guard<std::mutex> lock(state->mutex);
    return state->droppedReplies;
}

int ChromiumBrowser::GetDroppedCallBackCount() const
{
    std::lock_guard<std::mutex> lock(state->mutex);
    return state->droppedCallBacks;
}

int ChromiumBrowser::GetRevivalCount() const
{
    std::lock_guard<std::mutex> lock(state->mutex);
    return state->revivals;
}

std::shared_ptr<ChromiumProcess> ChromiumBrowser::GetProcess() const
{
    return state->GetSession().process;
}

// ---- sharing one process, and the host's factory

namespace {

std::mutex factoryMutex;
std::weak_ptr<ChromiumProcess> sharedProcess;
std::weak_ptr<ChromiumBrowser> newestBrowser;

}  // namespace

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
        auto engine = std::make_shared<ChromiumBrowser>(
            process, error, [options](std::string* startError) { return AcquireChromium(options, startError); });
        if (!engine->IsUsable())
            std::cerr << "chromium: " << engine->GetState() << "\n";
        std::lock_guard<std::mutex> lock(factoryMutex);
        newestBrowser = engine;
        return engine;
    });
}

std::shared_ptr<ChromiumBrowser> NewestChromiumBrowser()
{
    std::lock_guard<std::mutex> lock(factoryMutex);
    return newestBrowser.lock();
}

}  // namespace Emulator
