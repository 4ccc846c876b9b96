// The host's side of the dialog framework: what only the host does to panels, browsers and
// dialogs (delivering panel events, reaching a browser's engine, answering a modal dialog). The
// framework's classes befriend this class; the add-on never sees it.
#pragma once

#include "Browser/BrowserEngine.hpp"
#include "DG.hpp"
#include "State/UserInterfaceState.hpp"

namespace Emulator {

class FrameworkAccess {
public:
    // Deliver panel events to the observers (only while the panel processes events).
    static void NotifyResized(DG::Panel& panel, Int16 dx, Int16 dy);
    static bool NotifyCloseRequested(DG::Panel& panel);
    // A modal dialog's own close request: true unless an observer refused it.
    static bool NotifyDialogCloseRequested(DG::Panel& panel, bool acceptResponse);
    // Whether the panel is inside a move-and-resize bracket.
    static bool IsMovingOrResizing(const DG::Panel& panel);

    static DG::BrowserEngine& GetEngine(const DG::BrowserBase& browser);
    // Tells the engine of every browser item of `panel` that the panel was shown.
    static void NotifyBrowsersShown(const DG::Panel& panel);

    // The items of a panel, in the order they were made.
    static const GS::Array<DG::Item*>& GetItems(const DG::Panel& panel);
    // What the user does to a dialog's items.
    static void Click(DG::Button& button);
    static void Type(DG::TextEdit& edit, const GS::UniString& text);
    // Starts or ends the delivery of a panel's events (a modal dialog's, while it runs).
    static void SetEventProcessing(DG::Panel& panel, bool processing);

    // The item as the user sees it: its resource kind, its text, the rows of a list.
    static ShownItem DescribeItem(const DG::Item& item, const std::string& kind);
};

}  // namespace Emulator
