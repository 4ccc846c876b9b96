// Waiting for the threads an add-on started (its transfers) while the host's main thread runs its
// event loop, so that what the threads hand over arrives.
#pragma once

#include "Emulator.hpp"

#include <chrono>

namespace HostTesting {

// Main thread. Runs the event loop until no GS::Thread runs any more and nothing they handed over
// waits to run; false when that did not happen within `timeout`.
inline bool WaitForHostThreads(std::chrono::milliseconds timeout = std::chrono::seconds(60))
{
    Emulator::EventLoop& loop = Emulator::Host::Get().GetEventLoop();
    return loop.RunUntil([&loop] { return Emulator::RunningHostThreads().empty() && loop.PendingCount() == 0; },
                         timeout);
}

// Main thread. Runs the event loop until `done` or the time-out; answers `done`.
template <typename Condition>
bool RunHostUntil(Condition done, std::chrono::milliseconds timeout = std::chrono::seconds(30))
{
    return Emulator::Host::Get().GetEventLoop().RunUntil(done, timeout);
}

}  // namespace HostTesting
