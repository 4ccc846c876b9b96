// The host's process window: the progress window that a task running on the main thread opens,
// with its title, the phases it shows in turn and its Cancel button; and the user's press of
// Cancel, prepared in advance because the task holds the main thread while the window is open.
#pragma once

#include "APIdefs.hpp"

#include <optional>
#include <vector>

namespace Emulator {

// One process window as it was shown.
struct ProcessWindow {
    GS::UniString title;
    Int32 phaseCount = 0;               // the phases the task announced when it opened the window
    std::vector<GS::UniString> phases;  // the texts of the phases shown, in order
    std::optional<Int32> cancelAfter;   // the prepared press it took: after this many phases
    bool cancelled = false;             // the user pressed Cancel
    bool open = true;                   // until the task closes it
};

class ProcessWindowState {
public:
    // No window shown, no press prepared.
    void Reset();

    // Every process window opened, oldest first; only the last may be open.
    std::vector<ProcessWindow> windows;
    // The window open now; null when none is.
    ProcessWindow* OpenWindow();

    // The user's press of Cancel, taken by the next process window that opens: pressed once that
    // window has shown this many phases (0: as soon as it opens).
    std::optional<Int32> cancelAfterPhases;
};

}  // namespace Emulator
