// Starting, talking to and stopping one Chromium process over --remote-debugging-pipe.
#include "Browser/Chromium/ChromiumProcess.hpp"

#include "Browser/Chromium/ScriptValueCoding.hpp"
#include "Application/Host.hpp"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <set>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Emulator {

namespace {

using Clock = std::chrono::steady_clock;

// Every live process, so that the emulator's exit stops the ones nobody released.
std::mutex registryMutex;
// Callers hold registryMutex while they touch the returned set. Launch adds a process once its
// browser runs, and the destructor takes it out.
std::set<ChromiumProcess*>& Registry()
{
    // Never destroyed: the exit handler below may run after static destruction began.
    static std::set<ChromiumProcess*>* registry = new std::set<ChromiumProcess*>();
    return *registry;
}

void StopAllAtExit()
{
    // The set is copied so that registryMutex is not held through the stops, each of which may
    // take seconds.
    std::vector<ChromiumProcess*> live;
    {
        std::lock_guard<std::mutex> lock(registryMutex);
        live.assign(Registry().begin(), Registry().end());
    }
    for (ChromiumProcess* process : live)
        process->Stop();
}

void PrepareHostOnce()
{
    // Both settings apply to the whole host process. With SIGPIPE ignored, a write to a closed
    // pipe returns EPIPE, which WriteSome reports as Failed.
    static std::once_flag once;
    std::call_once(once, [] {
        // A browser that goes away must not kill the host through a write to its pipe.
        std::signal(SIGPIPE, SIG_IGN);
        std::atexit(StopAllAtExit);
    });
}

std::vector<std::string> BrowserArguments(const ChromiumOptions& options, const std::string& profileDir)
{
    std::vector<std::string> args = {
        options.binary,
        "--remote-debugging-pipe",
        "--user-data-dir=" + profileDir,
        "--no-first-run",
        "--no-default-browser-check",
        "--disable-gpu",
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-sync",
        "--disable-default-apps",
        "--disable-extensions",
        "--disable-breakpad",
        "--disable-features=Translate,MediaRouter,OptimizationHints",
        "--password-store=basic",
        "--mute-audio",
        "--window-size=1024,768",
        // Pages may reach loopback only.
        "--host-resolver-rules=MAP * ~NOTFOUND , EXCLUDE 127.0.0.1 , EXCLUDE localhost",
    };
    if (!options.headed)
        args.push_back("--headless");
    // The sandbox cannot run as root; everywhere else it stays on.
    if (geteuid() == 0)
        args.push_back("--no-sandbox");
    // Extra arguments follow the built-in ones because Chromium uses the last value of a repeated
    // switch. An extra --disable-features therefore replaces the list above instead of adding to
    // it.
    args.insert(args.end(), options.extraArguments.begin(), options.extraArguments.end());
    args.push_back("about:blank");
    return args;
}

// The browser's environment: ours, with every folder it would write to outside its profile (home,
// configuration with the crash-report settings, caches, temporary files) moved into the profile.
std::vector<std::string> BrowserEnvironment(const std::string& profileDir)
{
    // TMPDIR is the profile folder itself, not a folder below it, which keeps the path of the
    // browser's socket short; Launch counts on this when it checks the length.
    const std::vector<std::pair<std::string, std::string>> moved = {
        {"HOME", profileDir + "/home"},
        {"XDG_CONFIG_HOME", profileDir + "/config"},
        {"XDG_CACHE_HOME", profileDir + "/cache"},
        {"XDG_DATA_HOME", profileDir + "/data"},
        {"XDG_STATE_HOME", profileDir + "/state"},
        {"TMPDIR", profileDir},
    };
    std::vector<std::string> environment;
    // A variable that is about to be moved is left out here, so that each moved name appears once
    // in the result. With two HOME entries, it would depend on the reader which one counts.
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        if (std::none_of(moved.begin(), moved.end(), [&](const auto& pair) { return pair.first == name; }))
            environment.push_back(text);
    }
    for (const auto& [name, folder] : moved) {
        std::error_code ignored;
        std::filesystem::create_directories(folder, ignored);
        environment.push_back(name + "=" + folder);
    }
    return environment;
}

std::string ParamsDump(const nlohmann::json& params)
{
    // Invalid UTF-8 in a string is replaced by U+FFFD. With the library's default handler, dump
    // would throw instead, and the command would never be sent.
    return params.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// A piece up to this size is joined to its neighbour; a larger one is written as it is.
constexpr std::size_t SmallPiece = 4096;

void CloseFd(int& fd)
{
    // Setting the descriptor to -1 makes a second call harmless. Otherwise it could close an
    // unrelated file that has been given the same number since.
    if (fd >= 0)
        close(fd);
    fd = -1;
}

}  // namespace

// Reads the process table under /proc, because waitpid cannot report on processes that are not our
// children. Zombies (Z) and dead entries (X) do not count: they have ended and only wait for their
// parent. A signal 0 sent to the group would still find zombies. When /proc cannot be opened the
// answer is false.
bool ProcessGroupHasLiveMembers(pid_t group)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        // A process may end while its file is read; getline turns that into a failed read instead
        // of an exception from the stream buffer.
        std::ifstream file(entry.path() / "stat");
        std::string stat;
        if (!std::getline(file, stat))
            continue;
        // "pid (command) state ppid pgrp ...": the command may hold anything but not the last ')'.
        const std::size_t close = stat.rfind(')');
        if (close == std::string::npos)
            continue;
        // For "812 (a (b) c) S 1 800 ..." the scan starts after the last ')', so it reads state S,
        // parent 1 and group 800, whatever brackets or spaces the command's name contains.
        char state = 0;
        long parent = 0;
        long processGroup = 0;
        if (std::sscanf(stat.c_str() + close + 1, " %c %ld %ld", &state, &parent, &processGroup) == 3 &&
            processGroup == long(group) && state != 'Z' && state != 'X')
            return true;
    }
    return false;
}

ChromiumProcess::ChromiumProcess(const ChromiumOptions& options) : options(options) {}

// Returns a process only after it has answered a first command, so a caller never gets one that is
// still starting. Both failure paths call Stop, which also clears up after a Launch that got only
// part of the way.
std::shared_ptr<ChromiumProcess> ChromiumProcess::Start(const ChromiumOptions& options, std::string* error)
{
    PrepareHostOnce();
    std::shared_ptr<ChromiumProcess> process(new ChromiumProcess(options));
    std::string launchError;
    if (!process->Launch(&launchError)) {
        process->Stop();
        if (error)
            *error = launchError;
        return nullptr;
    }
    // Asking at once is faster than polling for readiness: the reply comes when the browser is up.
    Reply reply = process->Call("Browser.getVersion", nlohmann::json::object(), std::string(), options.startTimeout);
    if (!reply.ok) {
        if (error)
            *error = "Chromium did not answer: " + reply.error;
        process->Stop();
        return nullptr;
    }
    return process;
}

// Does the steps in an order that lets Stop undo any prefix of them: each resource is either
// closed here on failure or already stored in a member when false is returned.
bool ChromiumProcess::Launch(std::string* error)
{
    if (access(options.binary.c_str(), X_OK) != 0) {
        *error = "no executable browser at " + options.binary;
        return false;
    }
    // The suffix checked below has 45 bytes, which leaves 62 for the profile path. The fallback
    // has 29, so its socket path has 74. A long TMPDIR of the host is what makes the fallback
    // necessary.
    std::error_code tempError;
    std::string profileTemplate =
        (std::filesystem::temp_directory_path(tempError) / "dornavel-chromium-XXXXXX").string();
    // The browser's temporary folder is its profile, where it makes the socket by which a second
    // start would find it; a socket's path has at most 107 bytes.
    if (tempError || profileTemplate.size() + std::strlen("/org.chromium.Chromium.XXXXXX/SingletonSocket") > 107)
        profileTemplate = "/tmp/dornavel-chromium-XXXXXX";
    // mkdtemp writes the chosen name over the X's in the string itself. profileDir is set only
    // after success, because Stop deletes whatever folder it names, with all its contents.
    if (!mkdtemp(profileTemplate.data())) {
        *error = std::string("cannot create a browser profile folder: ") + std::strerror(errno);
        return false;
    }
    profileDir = profileTemplate;

    // Arguments and environment are built before the fork, since allocating memory is not
    // async-signal-safe in the child of a threaded program. The pointer arrays point into these
    // strings, so both vectors must stay unchanged until execve.
    const std::vector<std::string> args = BrowserArguments(options, profileDir);
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const std::vector<std::string> environment = BrowserEnvironment(profileDir);
    std::vector<char*> envp;
    for (const std::string& entry : environment)
        envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);

    // The ends are made close-on-exec so that other programs the host starts do not inherit them.
    // A stray copy of a pipe end would keep the pipe open after the browser or the host had let go
    // of it, and the end of file would not arrive.
    int commandPipe[2] = {-1, -1};  // host writes, browser reads on fd 3
    int eventPipe[2] = {-1, -1};    // browser writes on fd 4, host reads
    int wakePipe[2] = {-1, -1};
    if (pipe2(commandPipe, O_CLOEXEC) != 0 || pipe2(eventPipe, O_CLOEXEC) != 0 || pipe2(wakePipe, O_CLOEXEC) != 0) {
        *error = std::string("pipe: ") + std::strerror(errno);
        for (int fd : {commandPipe[0], commandPipe[1], eventPipe[0], eventPipe[1], wakePipe[0], wakePipe[1]})
            if (fd >= 0)
                close(fd);
        return false;
    }
    const std::string logPath = profileDir + "/browser.log";
    // With -1, from the option or from a failed open, the child skips the redirection and keeps
    // the host's own stdout and stderr.
    const int logFd =
        options.showBrowserOutput ? -1 : open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int nullFd = open("/dev/null", O_RDONLY | O_CLOEXEC);

    const pid_t child = fork();
    if (child == 0) {
        // Only async-signal-safe calls from here to exec.
        setpgid(0, 0);
        // Covers a host that is killed and never reaches Stop. Linux ties this signal to the
        // thread that forked, not to the whole process, so the thread that calls Launch has to
        // outlive the browser.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // An ignored signal stays ignored across exec, and so does the signal mask. Without these
        // resets the browser would inherit the SIGPIPE setting from PrepareHostOnce and whatever
        // the forking thread had blocked.
        struct sigaction defaultAction;
        std::memset(&defaultAction, 0, sizeof defaultAction);
        defaultAction.sa_handler = SIG_DFL;
        sigaction(SIGPIPE, &defaultAction, nullptr);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        // Lift the pipe ends clear of 3 and 4 first, so that one dup2 cannot overwrite the other.
        const int browserIn = fcntl(commandPipe[0], F_DUPFD, 10);
        const int browserOut = fcntl(eventPipe[1], F_DUPFD, 10);
        if (browserIn < 0 || browserOut < 0)
            _exit(126);
        if (nullFd >= 0)
            dup2(nullFd, 0);
        if (logFd >= 0) {
            dup2(logFd, 1);
            dup2(logFd, 2);
        }
        if (dup2(browserIn, 3) < 0 || dup2(browserOut, 4) < 0)
            _exit(126);
        // Closes everything above the two protocol descriptors, including the copies made above,
        // which do not have close-on-exec. Where the system call fails, the loop closes the
        // numbers one by one.
        if (syscall(SYS_close_range, 5u, ~0u, 0u) != 0) {
            const long maxFd = sysconf(_SC_OPEN_MAX);
            for (long fd = 5; fd < maxFd; ++fd)
                close(int(fd));
        }
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    // Saved at once, because the close calls below may change errno before it is reported.
    const int forkErrno = errno;
    if (logFd >= 0)
        close(logFd);
    if (nullFd >= 0)
        close(nullFd);
    // The host must give up the browser's ends. While it held the event pipe's write end, the
    // reader would never see end of file when the browser exits.
    close(commandPipe[0]);
    close(eventPipe[1]);
    // The descriptors go into members before the fork's result is looked at, so that after a
    // failed fork Stop closes them.
    toBrowser = commandPipe[1];
    fromBrowser = eventPipe[0];
    // The writer waits in poll, never in write: Stop can always end it.
    fcntl(toBrowser, F_SETFL, fcntl(toBrowser, F_GETFL) | O_NONBLOCK);
    wakeRead = wakePipe[0];
    wakeWrite = wakePipe[1];
    if (child < 0) {
        *error = std::string("fork: ") + std::strerror(forkErrno);
        return false;
    }
    pid = child;
    setpgid(child, child);  // also from this side, so that the group exists before any kill
    // Must come before the threads start. Died does nothing while alive is false, so a browser
    // that ended at once would be missed and then be marked as running.
    alive = true;
    {
        std::lock_guard<std::mutex> lock(registryMutex);
        Registry().insert(this);
    }
    reader = std::thread([this] { ReadLoop(); });
    writer = std::thread([this] { WriteLoop(); });
    return true;
}

ChromiumProcess::~ChromiumProcess()
{
    {
        // Unlisting comes first, so that an exit handler that starts later does not find an object
        // whose destruction has begun.
        std::lock_guard<std::mutex> lock(registryMutex);
        Registry().erase(this);
    }
    Stop();
}

namespace {

// A command's text up to its params; "}" follows them.
std::string CommandHead(int id, const std::string& method, const std::string& sessionId)
{
    // The command is put together as text because its params arrive already serialised and may be
    // very large; parsing them again would cost time and memory. Without a session the command
    // addresses the browser itself, not a page.
    std::string head = "{\"id\":" + std::to_string(id) + ",\"method\":" + JSONText(method);
    if (!sessionId.empty())
        head += ",\"sessionId\":" + JSONText(sessionId);
    return head + ",\"params\":";
}

}  // namespace

std::size_t ChromiumProcess::CommandFraming(const std::string& method, const std::string& sessionId)
{
    // An upper bound, since the real id is not known yet: the largest int has ten digits. The 1 is
    // for the closing brace. The final NUL is left out, as in Enqueue's limit, so params that fit
    // beside this number are not refused.
    return CommandHead(std::numeric_limits<int>::max(), method, sessionId).size() + 1;
}

ChromiumProcess::Outgoing ChromiumProcess::Command(int id, const std::string& method, const std::string& sessionId,
                                                   ParamsText params)
{
    // Small pieces are joined to save entries in the write, and large ones are moved without
    // copying. Params of 20 bytes give one piece with head and tail attached; a single piece of
    // 1,000,000 bytes gives three: head, params, tail.
    std::string head = CommandHead(id, method, sessionId);
    if (params.empty())
        params.push_back("{}");
    std::string tail = "}";
    // Appended separately, because a string made from a literal ends at its first NUL. Without
    // this byte the browser would wait for the rest of the message.
    tail.push_back('\0');
    Outgoing message;
    if (params.front().size() <= SmallPiece) {
        head += params.front();
        params.front() = std::move(head);
    } else {
        params.insert(params.begin(), std::move(head));
    }
    if (params.back().size() <= SmallPiece)
        params.back() += tail;
    else
        params.push_back(std::move(tail));
    for (const std::string& piece : params)
        message.size += piece.size();
    message.pieces = std::move(params);
    return message;
}

// True means accepted, not delivered. Only one thread at a time may write to the pipe, and the
// writing flag marks which one has it; queueMutex itself is released during the write. An idle
// pipe is written to directly by the sender, which saves a switch to the writer thread.
bool ChromiumProcess::Enqueue(Outgoing message, std::string* error, bool* tooLarge)
{
    // The limit is on the message's text; its terminating NUL is not counted.
    if (message.size - 1 > options.maxMessageBytes) {
        if (tooLarge)
            *tooLarge = true;
        *error = "the message to the browser is too large (" + std::to_string(message.size - 1) + " bytes, at most " +
                 std::to_string(options.maxMessageBytes) + ")";
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        if (!alive || writerStopping) {
            *error = "the browser is not running";
            return false;
        }
        queuedBytes += message.size;
        // Anything being written or queued must go first. Writing now would put this message ahead
        // of older ones or into the middle of one.
        if (writing || !outgoing.empty()) {
            outgoing.push_back(std::move(message));
            queued.notify_one();
            return true;
        }
        writing = true;
    }
    // Nothing is before it: this thread writes what the pipe takes now.
    const Written written = WriteSome(message);
    std::lock_guard<std::mutex> lock(queueMutex);
    // What the pipe did not take goes to the front, ahead of messages queued during the write. If
    // it took 65536 of 200000 bytes, the message remembers that position and the writer continues
    // there; behind another message the browser would read two mixed together.
    writing = false;
    if (written == Written::Whole)
        queuedBytes -= message.size;
    else if (written == Written::Failed)
        DropWritesLocked();
    else if (!writerStopping)
        outgoing.push_front(std::move(message));
    // The writer thread takes the rest, or stops; Stop may be waiting for this write to end.
    if (!outgoing.empty() || writerStopping)
        queued.notify_all();
    // True even after a failed write. Callers are not told here; the command stays pending until
    // the reader notices the end and Died fails it.
    return true;
}

std::size_t ChromiumProcess::GetQueuedBytes() const
{
    std::lock_guard<std::mutex> lock(queueMutex);
    return queuedBytes;
}

// Writes until the message is finished or the pipe is full, without waiting. The position is kept
// in the message, so a later call, also from another thread, resumes at the exact byte. The caller
// must have set the writing flag.
ChromiumProcess::Written ChromiumProcess::WriteSome(Outgoing& message)
{
    for (;;) {
        // Steps over finished and empty pieces, so that writev is not called with nothing to
        // write.
        while (message.piece < message.pieces.size() && message.offset == message.pieces[message.piece].size()) {
            ++message.piece;
            message.offset = 0;
        }
        if (message.piece == message.pieces.size())
            return Written::Whole;
        iovec vectors[8];
        int count = 0;
        for (std::size_t i = message.piece; i < message.pieces.size() && count < 8; ++i) {
            std::string& piece = message.pieces[i];
            const std::size_t skip = i == message.piece ? message.offset : 0;
            vectors[count++] = {piece.data() + skip, piece.size() - skip};
        }
        const ssize_t written = writev(toBrowser, vectors, count);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno == EAGAIN || errno == EWOULDBLOCK ? Written::PipeFull : Written::Failed;
        }
        // Spreads the written bytes over the pieces. With pieces of 100, 5000 and 2 bytes and 3000
        // written, the first is finished, 2900 are left, and the position becomes piece 1, offset
        // 2900.
        for (std::size_t left = std::size_t(written); left > 0;) {
            const std::size_t rest = message.pieces[message.piece].size() - message.offset;
            if (left < rest) {
                message.offset += left;
                break;
            }
            left -= rest;
            ++message.piece;
            message.offset = 0;
        }
    }
}

// The caller holds queueMutex. writerStopping is not set back anywhere, so from here on Enqueue
// refuses each message and the writer thread ends.
void ChromiumProcess::DropWritesLocked()
{
    // The browser closed its end: the reader sees it go and fails what waits.
    outgoing.clear();
    queuedBytes = 0;
    writerStopping = true;
}

void ChromiumProcess::WriteLoop()
{
    for (;;) {
        Outgoing message;
        {
            std::unique_lock<std::mutex> lock(queueMutex);
            // A sender that is writing directly keeps this thread asleep even when messages are
            // queued, so the two never write at once.
            queued.wait(lock, [this] { return writerStopping || (!writing && !outgoing.empty()); });
            if (writerStopping)
                return;
            // Taken out of the queue so that the lock is free during the write and other threads
            // can go on queueing.
            message = std::move(outgoing.front());
            outgoing.pop_front();
            writing = true;
        }
        bool failed = false;
        bool stopped = false;
        for (;;) {
            const Written written = WriteSome(message);
            if (written != Written::PipeFull) {
                failed = written == Written::Failed;
                break;
            }
            // The pipe is full: wait until the browser reads, or until Stop.
            pollfd fds[2] = {{toBrowser, POLLOUT, 0}, {wakeRead, POLLIN, 0}};
            // An interrupted poll is no failure; the loop simply tries to write again.
            if (poll(fds, 2, -1) < 0 && errno != EINTR) {
                failed = true;
                break;
            }
            // The wake byte is never read. It stays in the pipe, so the single byte that Stop
            // writes wakes both this thread and the reader, in whatever order they look.
            if (fds[1].revents != 0) {
                stopped = true;
                break;
            }
            if ((fds[0].revents & (POLLERR | POLLHUP)) != 0) {
                failed = true;
                break;
            }
        }
        std::lock_guard<std::mutex> lock(queueMutex);
        writing = false;
        if (failed)
            DropWritesLocked();
        else if (!stopped)
            queuedBytes -= message.size;
        // Stop may be waiting for writing to become false; a thread that leaves without this
        // notification could keep it waiting.
        if (failed || stopped || writerStopping) {
            queued.notify_all();
            return;
        }
    }
}

void ChromiumProcess::Send(const std::string& method, const nlohmann::json& params, const std::string& sessionId,
                           ReplyHandler onReply)
{
    SendText(method, {ParamsDump(params)}, sessionId, std::move(onReply));
}

// A handler runs once: on the reader thread when the reply comes or the browser ends, on the
// caller's thread in FailSession, or on this thread when the command could not be sent. It must
// not block in Call on the reader thread, which is the one that would have to read the awaited
// reply.
void ChromiumProcess::SendText(const std::string& method, ParamsText params, const std::string& sessionId,
                               ReplyHandler onReply)
{
    const bool wantsReply = bool(onReply);
    std::shared_ptr<Pending> entry;
    int id = 0;
    {
        // The entry is registered before the command is sent, since the reply may be dispatched
        // before Enqueue returns.
        std::lock_guard<std::mutex> lock(mutex);
        id = nextId++;
        if (wantsReply && alive) {
            entry = std::make_shared<Pending>();
            entry->sessionId = sessionId;
            entry->handler = std::move(onReply);
            pending[id] = entry;
        }
    }
    std::string error = "the browser is not running";
    bool tooLarge = false;
    if (alive && Enqueue(Command(id, method, sessionId, std::move(params)), &error, &tooLarge))
        return;
    // Never sent: the reply's handler hears of it now, on this thread, unless the browser's end
    // has failed it meanwhile.
    Reply failed;
    failed.error = error;
    failed.tooLarge = tooLarge;
    // Whoever removes the entry from pending owns the call to its handler. If it is gone already,
    // Died or FailSession took it, and calling it here as well would report the failure twice.
    bool registered = false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        registered = pending.erase(id) > 0;
    }
    if (registered)
        entry->handler(failed);
    else if (!entry && wantsReply)
        onReply(failed);
}

ChromiumProcess::Reply ChromiumProcess::Call(const std::string& method, const nlohmann::json& params,
                                             const std::string& sessionId, std::chrono::milliseconds timeout,
                                             bool pumpMainLoop)
{
    if (timeout.count() <= 0)
        timeout = options.commandTimeout;
    auto entry = std::make_shared<Pending>();
    int id = 0;
    {
        // Checking alive and adding the entry happen under one lock, and Died clears both under
        // the same lock. A command is thus either refused here or failed by Died; none can slip in
        // between and wait out its timeout.
        std::lock_guard<std::mutex> lock(mutex);
        if (!alive) {
            entry->reply.error = "the browser is not running: " + deathReason;
            return entry->reply;
        }
        id = nextId++;
        entry->sessionId = sessionId;
        pending[id] = entry;
    }
    std::string error;
    bool tooLarge = false;
    // A refusal for any other reason than size means the writer has stopped: the browser is going,
    // and its end fails the waiting call with how it ended.
    if (!Enqueue(Command(id, method, sessionId, {ParamsDump(params)}), &error, &tooLarge) && tooLarge) {
        std::lock_guard<std::mutex> lock(mutex);
        pending.erase(id);
        entry->reply.error = error;
        entry->reply.tooLarge = tooLarge;
        return entry->reply;
    }
    const bool done = WaitUntil(
        [&] {
            std::lock_guard<std::mutex> lock(mutex);
            return entry->done;
        },
        timeout, pumpMainLoop);
    std::lock_guard<std::mutex> lock(mutex);
    if (!done) {
        // Once the entry is gone, a reply that still arrives has an unknown id and Dispatch drops
        // it.
        pending.erase(id);
        Reply late;
        late.error = alive ? method + " had no reply in time" : "the browser is gone: " + deathReason;
        return late;
    }
    return entry->reply;
}

void ChromiumProcess::FailSession(const std::string& sessionId, const std::string& reason)
{
    // Handlers are collected and called after the lock is released, because they may send
    // commands, which takes the same mutex. WakeWaiters also has to wait until then: waiting
    // threads hold waitMutex while their condition takes mutex, so the opposite order could
    // deadlock.
    std::vector<std::shared_ptr<Pending>> failed;
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (auto it = pending.begin(); it != pending.end();) {
            if (it->second->sessionId == sessionId) {
                it->second->done = true;
                it->second->reply.ok = false;
                it->second->reply.error = reason;
                failed.push_back(it->second);
                it = pending.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& entry : failed)
        if (entry->handler)
            entry->handler(entry->reply);
    WakeWaiters();
}

bool ChromiumProcess::WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout, bool pumpMainLoop)
{
    // The end of the browser also ends the wait, so nobody sits out a timeout for a reply that
    // cannot come. The result is done() alone: death or timeout gives false unless the condition
    // holds anyway. Off the event loop, done runs with waitMutex held and must not take it.
    auto check = [&] { return done() || !alive; };
    EventLoop& loop = Host::Get().GetEventLoop();
    if (pumpMainLoop && loop.IsMainThread()) {
        // Page calls awaited here need the main thread; keep its loop turning.
        ++mainThreadWaiters;
        loop.RunUntil(check, timeout);
        --mainThreadWaiters;
    } else {
        std::unique_lock<std::mutex> lock(waitMutex);
        changed.wait_for(lock, timeout, check);
    }
    return done();
}

void ChromiumProcess::WakeWaiters()
{
    {
        // Taking the lock for a moment closes a gap: a thread that has just found its condition
        // false still holds it until it really sleeps. Without this, the notification could fall
        // in between and be lost.
        std::lock_guard<std::mutex> lock(waitMutex);
    }
    changed.notify_all();
    // A main thread inside RunUntil does not listen to the condition variable; an empty task makes
    // its loop turn and check again.
    if (mainThreadWaiters.load() > 0)
        Host::Get().GetEventLoop().Post([] {});
}

int ChromiumProcess::AddListener(const std::string& sessionId, Listener listener)
{
    // The session must match exactly; an empty one receives the events that carry no session.
    // Listeners run on the reader thread, so they must not wait for a reply there.
    std::lock_guard<std::mutex> lock(mutex);
    const int id = nextListener++;
    listeners[id] = {sessionId, std::move(listener)};
    return id;
}

void ChromiumProcess::RemoveListener(int id)
{
    // Does not wait for a delivery in progress. Dispatch calls copies of the listeners, so one may
    // still run once after its removal, and what it uses must stay valid for that.
    std::lock_guard<std::mutex> lock(mutex);
    listeners.erase(id);
}

std::string ChromiumProcess::GetState() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return alive ? std::string("running") : "stopped: " + deathReason;
}

// Messages are JSON texts that end with a NUL, and a read may bring part of one or several. This
// thread alone reads the pipe, and its last act is Died, whatever ended the loop.
void ChromiumProcess::ReadLoop()
{
    std::string buffer;
    char chunk[65536];
    std::string reason = "the browser closed its pipe";
    for (;;) {
        pollfd fds[2] = {{fromBrowser, POLLIN, 0}, {wakeRead, POLLIN, 0}};
        const int ready = poll(fds, 2, -1);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            reason = std::string("poll: ") + std::strerror(errno);
            break;
        }
        // Looked at before the data, so that a browser that keeps sending cannot delay a stop.
        if (fds[1].revents != 0) {
            reason = "stopped by the host";
            break;
        }
        const ssize_t got = read(fromBrowser, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        // The bytes left from earlier reads contain no NUL, so the search begins at the new ones.
        // With 10 bytes kept, 8 added and a NUL at index 14, bytes 0 to 13 are dispatched and the
        // last 3 stay for the next round.
        std::size_t start = buffer.size();
        buffer.append(chunk, std::size_t(got));
        std::size_t from = 0;
        for (std::size_t nul = buffer.find('\0', start); nul != std::string::npos; nul = buffer.find('\0', from)) {
            Dispatch(buffer.data() + from, nul - from);
            from = nul + 1;
        }
        // Removed once per read and not after each message, which would move the remaining bytes
        // again each time.
        buffer.erase(0, from);
    }
    Died(reason);
}

void ChromiumProcess::Dispatch(const char* text, std::size_t size)
{
    // The false turns parse exceptions off: broken text gives a discarded value and is skipped. An
    // exception leaving this thread would end the host.
    nlohmann::json message = nlohmann::json::parse(text, text + size, nullptr, false);
    if (message.is_discarded() || !message.is_object())
        return;
    if (message.contains("id") && message["id"].is_number_integer()) {
        std::shared_ptr<Pending> entry;
        {
            std::lock_guard<std::mutex> lock(mutex);
            auto found = pending.find(message["id"].get<int>());
            if (found == pending.end())
                return;  // fire and forget
            entry = found->second;
            pending.erase(found);
            if (message.contains("error")) {
                entry->reply.ok = false;
                entry->reply.error = message["error"].value("message", std::string("protocol error"));
            } else {
                entry->reply.ok = true;
                entry->reply.result = message.value("result", nlohmann::json::object());
            }
            entry->done = true;
        }
        if (entry->handler) {
            // Nobody waits for a reply that has a handler: the host's main thread is not woken.
            entry->handler(entry->reply);
            {
                std::lock_guard<std::mutex> lock(waitMutex);
            }
            changed.notify_all();
            return;
        }
        WakeWaiters();
        return;
    }
    if (!message.contains("method"))
        return;
    std::string sessionId = message.value("sessionId", std::string());
    std::vector<Listener> targets;
    {
        // Copied so that the listeners run without the lock; they may then send commands or add
        // and remove listeners.
        std::lock_guard<std::mutex> lock(mutex);
        for (const auto& entry : listeners)
            if (entry.second.first == sessionId)
                targets.push_back(entry.second.second);
    }
    for (const Listener& listener : targets)
        listener(message);
}

void ChromiumProcess::Died(const std::string& reason)
{
    // How it ended belongs in the report; a browser that closed its pipe is about to exit.
    if (!stopping)
        Reap(std::chrono::milliseconds(2000));
    std::vector<std::shared_ptr<Pending>> failed;
    std::string status;
    {
        // Reap has to be finished by now, because it takes this same mutex to store the exit
        // status.
        std::lock_guard<std::mutex> lock(mutex);
        if (!alive)
            return;
        // The status is empty when Stop is at work or the browser did not exit within the two
        // seconds. Otherwise the text reads, for instance, "the browser closed its pipe (killed by
        // signal 9)".
        deathReason = exitStatus.empty() ? reason : reason + " (" + exitStatus + ")";
        status = deathReason;
        alive = false;
        for (auto& entry : pending) {
            entry.second->done = true;
            entry.second->reply.ok = false;
            entry.second->reply.error = "the browser is gone: " + deathReason;
            failed.push_back(entry.second);
        }
        pending.clear();
    }
    if (!stopping)
        std::cerr << "chromium: the browser ended unexpectedly: " << status << "\n" << ReadLogTail();
    for (auto& entry : failed)
        if (entry->handler)
            entry->handler(entry->reply);
    WakeWaiters();
}

// True once the exit status has been collected; later calls return that at once. False means the
// browser still runs and may be signalled. Lock order: reapMutex, then mutex, so it must not be
// called with mutex held.
bool ChromiumProcess::Reap(std::chrono::milliseconds timeout)
{
    std::lock_guard<std::mutex> lock(reapMutex);
    if (reaped || pid <= 0)
        return reaped;
    const auto deadline = Clock::now() + timeout;
    // A pidfd becomes readable when its process ends, so poll below sleeps until exactly then or
    // until the deadline.
    const int pidFd = int(syscall(SYS_pidfd_open, pid, 0));
    int status = 0;
    for (;;) {
        const pid_t got = waitpid(pid, &status, WNOHANG);
        if (got == pid)
            break;
        // Most likely the status was collected elsewhere. The -1 marks that no status is known,
        // and the process counts as gone.
        if (got < 0 && errno != EINTR) {
            status = -1;
            break;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            if (pidFd >= 0)
                close(pidFd);
            return false;
        }
        if (pidFd >= 0) {
            pollfd fd = {pidFd, POLLIN, 0};
            poll(&fd, 1, int(left.count()));
        } else {
            // Without pidfd, look again shortly.
            std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(10)));
        }
    }
    if (pidFd >= 0)
        close(pidFd);
    reaped = true;
    std::string text;
    if (status == -1)
        text = "not our child";
    else if (WIFEXITED(status))
        text = "exit status " + std::to_string(WEXITSTATUS(status));
    else if (WIFSIGNALED(status))
        text = "killed by signal " + std::to_string(WTERMSIG(status));
    std::lock_guard<std::mutex> stateLock(mutex);
    exitStatus = text;
    return true;
}

std::string ChromiumProcess::ReadLogTail() const
{
    // The log lives in the profile folder. Died reads it on the reader thread, which Stop joins
    // before it deletes the folder.
    if (profileDir.empty())
        return std::string();
    std::ifstream log(profileDir + "/browser.log", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    const std::size_t keep = 1000;
    if (text.size() > keep)
        text = text.substr(text.size() - keep);
    return text;
}

// Goes from polite to forceful: ask the browser to close, end both threads, close the command
// pipe, collect or kill the process, and only then delete the profile. Its timed waits can add up
// to 3 + 2 + 2 + 5 + 3 seconds. A second call finds nothing left to do. It joins the reader and
// writer, so neither may call it.
void ChromiumProcess::Stop()
{
    std::lock_guard<std::mutex> stopLock(stopMutex);
    // Set before the close command, so that Died takes the end as expected: it neither reaps nor
    // prints a report.
    stopping = true;
    if (pid > 0 && alive) {
        // Politely first: the browser closes its windows and its pipe.
        Send("Browser.close", nlohmann::json::object());
        std::unique_lock<std::mutex> lock(waitMutex);
        changed.wait_for(lock, std::chrono::milliseconds(3000), [&] { return !alive.load(); });
    }
    if (wakeWrite >= 0) {
        const char wake = 1;
        ssize_t ignored = write(wakeWrite, &wake, 1);
        (void)ignored;
    }
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        writerStopping = true;
        outgoing.clear();
        queuedBytes = 0;
    }
    queued.notify_all();
    if (writer.joinable())
        writer.join();
    {
        // A sending thread's own write never waits, so it ends soon.
        std::unique_lock<std::mutex> lock(queueMutex);
        // The descriptor must not be closed under a running write, as its number could be reused
        // and the bytes would land in another file.
        queued.wait(lock, [this] { return !writing; });
    }
    if (reader.joinable())
        reader.join();
    CloseFd(toBrowser);
    if (pid > 0) {
        // A negative pid addresses the whole group that Launch made, so helper processes get the
        // signals as well.
        if (!Reap(std::chrono::milliseconds(2000))) {
            kill(-pid, SIGTERM);
            if (!Reap(std::chrono::milliseconds(2000))) {
                kill(-pid, SIGKILL);
                Reap(std::chrono::milliseconds(5000));
            }
        }
        // Helpers of the browser left in its group go too. They are not our children (their
        // parent or init reaps them), so look until every one of them has ended.
        kill(-pid, SIGKILL);
        const auto deadline = Clock::now() + std::chrono::milliseconds(3000);
        while (ProcessGroupHasLiveMembers(pid) && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Marks the process as dealt with, so that a repeated Stop, such as the destructor's,
        // signals nobody.
        pid = -1;
    }
    CloseFd(fromBrowser);
    CloseFd(wakeRead);
    CloseFd(wakeWrite);
    // Deleted last, since browser processes that were still alive could write new files into the
    // folder while it is being removed.
    if (!profileDir.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(profileDir, ignored);
        profileDir.clear();
    }
}

}  // namespace Emulator
