// Ends deliberate silences (delays, stalls) early: all of them for good when the service stops,
// those of the requests received so far when a test releases them.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace DornavelService {

class StopSignal {
public:
    void Stop()
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
        changed.notify_all();
    }

    // The silences of every request that took its Releases() count before this call end, now or
    // as soon as they begin.
    void Release()
    {
        std::lock_guard<std::mutex> lock(mutex);
        ++releases;
        changed.notify_all();
    }

    // Taken when a request has been read, before anyone can see it.
    std::uint64_t Releases()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return releases;
    }

    bool IsStopping()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return stopping;
    }

    // Waits DURATION, or until a release after SINCE (a Releases() count); false when the
    // service stops first.
    bool Sleep(std::chrono::milliseconds duration, std::uint64_t since)
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait_for(lock, duration, [&] { return stopping || releases != since; });
        return !stopping;
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool stopping = false;
    std::uint64_t releases = 0;
};

}  // namespace DornavelService
