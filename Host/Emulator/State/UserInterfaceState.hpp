// The host's user interface as it stands: the live palettes, information alerts, and the answers
// prepared for coming alerts and modal dialogs.
#pragma once

#include "DG.hpp"

#include <deque>
#include <optional>
#include <vector>

namespace Emulator {

struct Alert {
    GS::UniString largeText;
    GS::UniString smallText;
    GS::Array<GS::UniString> buttons;
};

class UserInterfaceState {
public:
    // No alerts and no prepared answers. Live palettes stay: they belong to whoever made them.
    void Reset();

    // The live DG::Palette objects (the framework adds and removes them).
    std::vector<DG::Palette*> palettes;
    DG::Palette* FindPalette(const GS::Guid& guid) const;
    Int32 lastShowRefCon = 0;

    std::vector<Alert> alerts;
    // Answers for coming alerts (button numbers) and modal dialogs (texts; none: cancel);
    // without a prepared answer an alert answers 1 and a dialog is cancelled.
    std::deque<Int32> alertAnswers;
    std::deque<std::optional<GS::UniString>> dialogAnswers;
    bool printAlerts = false;  // the console prints each alert on standard error
};

}  // namespace Emulator
