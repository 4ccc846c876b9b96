// Ends deliberate silences (delays, stalls) early: all of them for good when the service stops,
// the ones in progress when a test releases them.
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

    // Silences in progress end now; later ones wait their full time again.
    void Release()
    {
        std::lock_guard<std::mutex> lock(mutex);
        ++releases;
        changed.notify_all();
    }

    bool IsStopping()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return stopping;
    }

    // Waits DURATION, or until released; false when the service stops first.
    bool Sleep(std::chrono::milliseconds duration)
    {
        std::unique_lock<std::mutex> lock(mutex);
        const std::uint64_t start = releases;
        changed.wait_for(lock, duration, [&] { return stopping || releases != start; });
        return !stopping;
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool stopping = false;
    std::uint64_t releases = 0;
};

}  // namespace DornavelService
