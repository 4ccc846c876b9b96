// The host's process window, opened and closed as a guard.
#include "ProcessWindow.hpp"

#include "ACAPinc.hpp"
#include "MainThread.hpp"

ProcessWindow::ProcessWindow(const GS::UniString& title, Int32 phaseCount)
{
    DORNAVEL_ASSERT_MAIN_THREAD();
    GS::UniString windowTitle = title;
    open = ACAPI_Interface(APIIo_InitProcessWindowID, &windowTitle, &phaseCount) == NoError;
}

ProcessWindow::~ProcessWindow()
{
    // A window the host would not close is the host's: nothing else is left to do.
    if (open)
        ACAPI_Interface(APIIo_CloseProcessWindowID);
}

void ProcessWindow::NextPhase(const GS::UniString& text)
{
    if (!open)
        return;
    GS::UniString phase = text;
    ACAPI_Interface(APIIo_SetNextProcessPhaseID, &phase);
}

bool ProcessWindow::IsCancelled() const
{
    bool cancelled = false;
    return open && ACAPI_Interface(APIIo_IsProcessCanceledID, &cancelled) == NoError && cancelled;
}
