// The state of one Chromium page, shared by the engine's files (one per concern: PageSession,
// ShimInstallation, PageCalls, CallBacks, PageLifecycle, Origins, PageQueries), by its listener
// on the reader thread and by the calls it posts to the main thread. Only the engine includes it.
#pragma once

#include "Browser/Chromium/ChromiumBrowser.hpp"
#include "Browser/Chromium/ChromiumProcess.hpp"

#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Emulator {

struct ChromiumBrowser::State {
    using json = nlohmann::json;

    // The DevTools binding that the shim takes over; calls from the page arrive through it.
    static constexpr const char* BindingName = "__dornavelBinding";
    // A document's URL without its query and fragment: what names one file of a file: application.
    static std::string DocumentOf(const std::string& url);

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

    // One of the counters above, read under the lock.
    int Count(const int& counter) const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return counter;
    }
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
    // Under the lock: the default world of a frame that shows the web application (Origins.cpp).
    bool IsAppContext(const Context& context) const;
    bool HasContext(const std::string& uniqueId) const
    {
        for (const auto& entry : contexts)
            if (entry.second.uniqueId == uniqueId)
                return true;
        return false;
    }

    // Reader thread: an event of the page's session (PageSession.cpp).
    void OnEvent(ChromiumProcess* source, const json& message);
    // Reader thread: a call from the page (PageCalls.cpp, as the replies below).
    void OnBindingCalled(const json& params);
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

}  // namespace Emulator
