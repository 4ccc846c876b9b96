// Calls from a Chromium page and their replies: each call judged by its caller's origin, run on
// the main thread, and answered only to the very document that made it, a long string answer in
// parts.
#include "Browser/Chromium/PageState.hpp"
#include "Browser/Chromium/ScriptValueCoding.hpp"
#include "Browser/InProcessBrowser.hpp"
#include "Application/Host.hpp"

#include <algorithm>
#include <cstring>

namespace Emulator {

using nlohmann::json;

namespace {

const char* const RefusedOriginText = "Calls are accepted only from the web application's origin.";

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

// An answer up to this many bytes of text is written into the source of a Runtime.evaluate that
// settles the call: Chromium compiles each argument of Runtime.callFunctionOn afresh on every call,
// whereas a source it has run before is not compiled again. A cheap function answers the same text
// each time and the shim gives a call the number of one already settled, so a page that awaits one
// call after another is answered with one source over and over. Longer answers go as protocol
// values, escaped once.
constexpr std::size_t AnswerInSourceBytes = std::size_t(8) << 10;

// Runtime.evaluate's params that settle call `callId` in the context `uniqueId` with `answer`. The
// tagged form is made of arrays, strings, numbers, booleans and null alone (an object is an array of
// pairs), so its JSON text means the same as JavaScript source; an error's text is a JSON string.
// The bridge's name is the global object's own, neither writable nor configurable, so no script of
// the page can shadow it. As for a function called, Chromium evaluates in exactly that context or
// not at all.
ChromiumProcess::ParamsText SourceParams(const std::string& bridgeName, const std::string& uniqueId, long long callId,
                                         bool ok, const std::string& answer)
{
    const std::string source =
        bridgeName + "(" + std::to_string(callId) + (ok ? ", true, " : ", false, ") + answer + ")";
    return {"{\"expression\":" + JSONText(source) + ",\"uniqueContextId\":" + JSONText(uniqueId) + ",\"silent\":true}"};
}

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

// Reader thread: a call from the page, judged by its caller now and run on the main thread.
void ChromiumBrowser::State::OnBindingCalled(const json& params)
{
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
    // A longer answer reaches the page as a protocol value, escaped once, by this text.
    const bool inSource = answer.size() <= AnswerInSourceBytes;
    ChromiumProcess::ParamsText params =
        inSource ? SourceParams(bridgeName, uniqueId, callId, ok, answer)
                 : CallParams(SettleFunction(bridgeName), uniqueId, callId, {ok ? "true" : "false", std::move(answer)});
    std::weak_ptr<State> weak = self;
    const std::size_t limit = session.process->GetMaxMessageBytes();
    session.process->SendText(inSource ? "Runtime.evaluate" : "Runtime.callFunctionOn", std::move(params),
                              session.sessionId, [weak, uniqueId, callId, limit](const ChromiumProcess::Reply& reply) {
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

int ChromiumBrowser::GetRefusedCallCount() const
{
    return state->Count(state->refused);
}

int ChromiumBrowser::GetHonouredCallCount() const
{
    return state->Count(state->honoured);
}

int ChromiumBrowser::GetDroppedReplyCount() const
{
    return state->Count(state->droppedReplies);
}

}  // namespace Emulator
