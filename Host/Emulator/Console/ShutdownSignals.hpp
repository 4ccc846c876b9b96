// SIGINT, SIGTERM and SIGHUP end the console as "quit" does: the add-on is unloaded, the browser
// stopped and its profile removed, the default folders removed. The signals are blocked in every
// thread and read from a descriptor by a thread of their own, which hands them on.
#pragma once

#include <atomic>
#include <functional>
#include <thread>

namespace Console {

class ShutdownSignals {
public:
    ShutdownSignals() = default;
    // Stops the watching thread.
    ~ShutdownSignals();
    ShutdownSignals(const ShutdownSignals&) = delete;
    ShutdownSignals& operator=(const ShutdownSignals&) = delete;

    // Blocks the signals in the calling thread, and so in every thread it starts later; call it
    // before any thread starts. False (errno set) when they cannot be taken over.
    bool Block();
    // Starts watching: `onSignal` runs on the watching thread for the first signal that arrives.
    void Watch(std::function<void(int signal)> onSignal);

    // Any thread: the first signal that arrived, 0 while none has.
    static int Received();
    // When a signal arrived: ends the process as that signal's default action would.
    static void RaiseReceived();

private:
    int signalFd = -1;
    int stopPipe[2] = {-1, -1};
    std::thread watcher;
    static std::atomic<int> received;
};

}  // namespace Console
