// The host's side of the dialog framework: what only the host does to panels, browsers and
// dialogs (delivering panel events, reaching a browser's engine, answering a modal dialog). The
// framework's classes befriend this class; the add-on never sees it.
#pragma once

#include "DG.hpp"
#include "DG/BrowserEngines.hpp"

namespace Emulator {

class FrameworkAccess {
public:
    // Deliver panel events to the observers (only while the panel processes events).
    static void NotifyResized(DG::Panel& panel, Int16 dx, Int16 dy);
    static bool NotifyCloseRequested(DG::Panel& panel);
    // Whether the panel is inside a move-and-resize bracket.
    static bool IsMovingOrResizing(const DG::Panel& panel);

    static DG::BrowserEngine& GetEngine(const DG::BrowserBase& browser);

    // The text the user answered in the dialog's last run (empty when it was cancelled).
    static const GS::UniString& GetAnswer(const DG::ModalDialog& dialog);
};

}  // namespace Emulator
