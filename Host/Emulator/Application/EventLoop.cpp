// The host's main-thread event loop: a queue of functions posted from any thread.
#include "Application/EventLoop.hpp"

#include <algorithm>

namespace Emulator {

namespace {
// `done` may become true on another thread without anything being posted; the wait wakes at
// least this often to look at it again.
constexpr std::chrono::milliseconds MaxWaitSlice(20);
}  // namespace

EventLoop::EventLoop() : mainThread(std::this_thread::get_id()) {}

std::size_t EventLoop::PendingCount() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return queue.size();
}

void EventLoop::Post(std::function<void()> function)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        queue.push_back(std::move(function));
    }
    wake.notify_all();
}

std::size_t EventLoop::RunPending()
{
    // Only what is queued now: work posted by these functions waits for the next round.
    std::size_t count = 0;
    {
        std::lock_guard<std::mutex> lock(mutex);
        count = queue.size();
    }
    std::size_t ran = 0;
    for (; ran < count; ++ran) {
        std::function<void()> function;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (queue.empty())
                break;
            function = std::move(queue.front());
            queue.pop_front();
        }
        if (function)
            function();
    }
    return ran;
}

bool EventLoop::RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        RunPending();
        if (done())
            return true;
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
            return false;
        std::unique_lock<std::mutex> lock(mutex);
        const auto until = std::min(deadline, now + MaxWaitSlice);
        wake.wait_until(lock, until, [this] { return !queue.empty(); });
    }
}

}  // namespace Emulator
