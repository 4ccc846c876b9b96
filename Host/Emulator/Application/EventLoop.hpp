// The host's main thread and its event loop: functions posted from any thread run on the main
// thread, one at a time, in the order they were posted.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace Emulator {

class EventLoop {
public:
    EventLoop();
    // Any thread.
    void Post(std::function<void()> function);
    // Main thread: runs what is queued now; answers how many ran.
    std::size_t RunPending();
    // Main thread: runs queued functions until `done` is true or the time-out passes; answers `done`.
    bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);
    // Any thread.
    bool IsMainThread() const { return std::this_thread::get_id() == mainThread.load(); }
    // Makes the calling thread the main thread (the console and each test start here).
    void AdoptCurrentThread() { mainThread = std::this_thread::get_id(); }
    // Any thread: functions waiting to run.
    std::size_t PendingCount() const;

private:
    std::atomic<std::thread::id> mainThread;
    mutable std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> queue;
};

}  // namespace Emulator
