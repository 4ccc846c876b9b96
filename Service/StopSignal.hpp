// The service is stopping: ends every deliberate silence (delays, stalls) at once.
#pragma once

#include <chrono>
#include <condition_variable>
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

    bool IsStopping()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return stopping;
    }

    // Waits DURATION unless the service stops first; false when it stops.
    bool Sleep(std::chrono::milliseconds duration)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return !changed.wait_for(lock, duration, [this] { return stopping; });
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool stopping = false;
};

}  // namespace DornavelService
