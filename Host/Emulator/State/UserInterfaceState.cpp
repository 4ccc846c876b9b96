// The host's user interface as it stands.
#include "State/UserInterfaceState.hpp"

namespace Emulator {

void UserInterfaceState::Reset()
{
    lastShowRefCon = 0;
    alerts.clear();
    alertAnswers.clear();
    dialogAnswers.clear();
}

DG::Palette* UserInterfaceState::FindPalette(const GS::Guid& guid) const
{
    for (DG::Palette* palette : palettes) {
        if (palette->GetGuid() == guid)
            return palette;
    }
    return nullptr;
}

}  // namespace Emulator
