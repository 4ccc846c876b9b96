// The host's process window around a long task on the main thread: its title, a phase per step
// ("Item 2 of 5: ..."), and its Cancel button, which the task reads between its steps. The task
// holds the main thread all the while; the host's window is how the user sees it go on and stops
// it.
#pragma once

#include "GSRoot.hpp"

class ProcessWindow {
public:
    // Main thread. Opens the window for `phaseCount` phases (1 or more). Should the host refuse,
    // the task goes on without a window: no phases are shown and it is never cancelled.
    ProcessWindow(const GS::UniString& title, Int32 phaseCount);
    // Closes the window if it was opened.
    ~ProcessWindow();
    ProcessWindow(const ProcessWindow&) = delete;
    ProcessWindow& operator=(const ProcessWindow&) = delete;

    bool IsOpen() const { return open; }
    // The next phase's text; what the host answers is not looked at: the task goes on either way.
    void NextPhase(const GS::UniString& text);
    // True once the user pressed Cancel; false without a window, or when the host cannot tell.
    bool IsCancelled() const;

private:
    bool open = false;
};
