// One Chromium process driven over the DevTools protocol on a pipe pair (NUL-terminated JSON
// messages on the child's fds 3 and 4). Internal to the emulator's browser engine.
#pragma once

#include "Browser/Chromium/ChromiumOptions.hpp"

#include <nlohmann/json.hpp>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include <sys/types.h>

namespace Emulator {

// Commands may be sent from any thread and never block the sender: a message that finds nothing
// before it is written at once by the sending thread, as far as the pipe takes it without waiting
// (which saves a hand-over to another thread on every call); what the pipe does not take, and
// every message behind it, waits in a queue that a writer thread of its own writes whole, in
// order, so a browser that stops reading stalls only that thread. The reader thread completes
// waiting commands and hands events to the listeners; listeners run on the reader thread and must
// never block (least of all on the main thread).
class ChromiumProcess {
public:
    struct Reply {
        bool ok = false;
        nlohmann::json result;  // the command's "result" when ok
        std::string error;      // the protocol's error message, or why no reply came
        bool tooLarge = false;  // never sent: the message is longer than the options allow
    };
    using Listener = std::function<void(const nlohmann::json& message)>;
    using ReplyHandler = std::function<void(const Reply& reply)>;
    // The JSON text of a command's params object in pieces, which are written one after the other
    // and never joined: a large value in it is written once by its maker and not copied again.
    using ParamsText = std::vector<std::string>;

    // Starts the browser and waits for its first answer (Browser.getVersion). Null and *error
    // when it does not start or does not answer in time.
    static std::shared_ptr<ChromiumProcess> Start(const ChromiumOptions& options, std::string* error);
    // Stops the browser and reaps its process group.
    ~ChromiumProcess();
    ChromiumProcess(const ChromiumProcess&) = delete;
    ChromiumProcess& operator=(const ChromiumProcess&) = delete;

    // Any thread. Fire and forget; `onReply`, when given, runs on the reader thread (or at once
    // with a failed reply when the browser is gone or the message is too large).
    void Send(const std::string& method, const nlohmann::json& params, const std::string& sessionId = std::string(),
              ReplyHandler onReply = ReplyHandler());
    // The same with the params already written as text.
    void SendText(const std::string& method, ParamsText params, const std::string& sessionId = std::string(),
                  ReplyHandler onReply = ReplyHandler());
    // Any thread: sends and waits for the reply, at most `timeout` (the options' command time-out
    // when zero). With `pumpMainLoop`, on the host's main thread the host's event loop runs while
    // it waits, so that page calls into the host can complete meanwhile.
    Reply Call(const std::string& method, const nlohmann::json& params, const std::string& sessionId = std::string(),
               std::chrono::milliseconds timeout = std::chrono::milliseconds(0), bool pumpMainLoop = false);

    // At most the bytes a command adds around the text of its params (the limit of a message
    // counts them too).
    static std::size_t CommandFraming(const std::string& method, const std::string& sessionId);

    // Events whose "sessionId" is `sessionId` ("" for the browser's own). Answers an id for
    // RemoveListener.
    int AddListener(const std::string& sessionId, Listener listener);
    void RemoveListener(int id);

    bool IsAlive() const { return alive.load(); }
    // "running", or why the browser is gone.
    std::string GetState() const;
    pid_t GetPid() const { return pid; }
    std::size_t GetMaxMessageBytes() const { return options.maxMessageBytes; }
    const ChromiumOptions& GetOptions() const { return options; }
    // The fresh profile folder (--user-data-dir), removed by Stop.
    const std::string& GetProfileDir() const { return profileDir; }

    // Closes the browser (politely, then by signal), reaps it and removes its profile. Idempotent.
    void Stop();

    // Waits until `done` is true (or the browser is gone), at most `timeout`; with `pumpMainLoop`
    // on the main thread the host's event loop runs meanwhile. Wakes on every reply and on
    // WakeWaiters. `done` may take locks of its own.
    bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout, bool pumpMainLoop = false);
    // Wakes WaitUntil callers after a state change made outside a reply.
    void WakeWaiters();
    // Fails at once every command of `sessionId` still waiting for its reply (its page is gone).
    void FailSession(const std::string& sessionId, const std::string& reason);
    // Bytes of messages queued and not yet written (for tests and diagnostics).
    std::size_t GetQueuedBytes() const;

private:
    explicit ChromiumProcess(const ChromiumOptions& options);
    // One message on its way to the browser, and how much of it has been written.
    struct Outgoing {
        std::vector<std::string> pieces;  // its text in order; the last piece ends with the NUL
        std::size_t size = 0;             // of all pieces
        std::size_t piece = 0;            // the first piece not yet written whole
        std::size_t offset = 0;           // bytes of that piece already written
    };
    enum class Written { Whole, PipeFull, Failed };

    bool Launch(std::string* error);
    void ReadLoop();
    void WriteLoop();
    // The command `id` with its params, ready to be queued.
    static Outgoing Command(int id, const std::string& method, const std::string& sessionId, ParamsText params);
    // Writes one message or sends it to the queue; false when the browser is gone or the message is
    // too large (*error).
    bool Enqueue(Outgoing message, std::string* error, bool* tooLarge = nullptr);
    // Writes what the pipe takes now, never waiting.
    Written WriteSome(Outgoing& message);
    // Under queueMutex: the pipe is broken; nothing more is written.
    void DropWritesLocked();
    void Dispatch(const char* text, std::size_t size);
    void Died(const std::string& reason);
    bool Reap(std::chrono::milliseconds timeout);
    std::string ReadLogTail() const;

    struct Pending {
        std::string sessionId;
        bool done = false;
        Reply reply;
        ReplyHandler handler;
    };

    ChromiumOptions options;
    std::string profileDir;
    pid_t pid = -1;
    int toBrowser = -1;
    int fromBrowser = -1;
    int wakeRead = -1;  // self-pipe: Stop interrupts the reader's poll
    int wakeWrite = -1;
    std::thread reader;
    std::thread writer;
    std::atomic<bool> alive{false};
    std::atomic<bool> stopping{false};
    std::atomic<int> mainThreadWaiters{0};

    // The writer's queue: whole messages, each with its terminating NUL.
    mutable std::mutex queueMutex;
    std::condition_variable queued;  // the queue has work, or writing stopped; also the end of a write
    std::deque<Outgoing> outgoing;
    std::size_t queuedBytes = 0;  // of messages not yet written whole
    bool writing = false;         // a thread is writing a message now; the next waits for it
    bool writerStopping = false;
    // Taken first by waiters and alone by wakers, so that a waiter's condition may take any lock.
    std::mutex waitMutex;
    std::condition_variable changed;
    mutable std::mutex mutex;  // guards what follows
    int nextId = 1;
    std::map<int, std::shared_ptr<Pending>> pending;
    int nextListener = 1;
    std::map<int, std::pair<std::string, Listener>> listeners;
    std::string deathReason;
    std::string exitStatus;  // once reaped
    bool reaped = false;
    std::mutex reapMutex;
    std::mutex stopMutex;
};

// True while a process of the group has not ended (a zombie has ended; its parent reaps it).
bool ProcessGroupHasLiveMembers(pid_t group);

}  // namespace Emulator
