// What only the host does to the framework's objects.
#include "DG/FrameworkAccess.hpp"

namespace Emulator {

void FrameworkAccess::NotifyResized(DG::Panel& panel, Int16 dx, Int16 dy)
{
    panel.NotifyResized(dx, dy);
}

bool FrameworkAccess::NotifyCloseRequested(DG::Panel& panel)
{
    return panel.NotifyCloseRequested();
}

bool FrameworkAccess::IsMovingOrResizing(const DG::Panel& panel)
{
    return panel.moveResizeDepth > 0;
}

DG::BrowserEngine& FrameworkAccess::GetEngine(const DG::BrowserBase& browser)
{
    return *browser.engine;
}

const GS::UniString& FrameworkAccess::GetAnswer(const DG::ModalDialog& dialog)
{
    return dialog.answer;
}

}  // namespace Emulator
