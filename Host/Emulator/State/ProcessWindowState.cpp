// The host's process window.
#include "State/ProcessWindowState.hpp"

namespace Emulator {

void ProcessWindowState::Reset()
{
    windows.clear();
    cancelAfterPhases.reset();
}

ProcessWindow* ProcessWindowState::OpenWindow()
{
    // Only the last window may be open, so checking it is enough; back() needs a non-empty list.
    if (windows.empty() || !windows.back().open)
        return nullptr;
    return &windows.back();
}

}  // namespace Emulator
