// The host's user interface as it stands.
#include "State/UserInterfaceState.hpp"

namespace Emulator {

DialogAnswer DialogAnswer::Cancelled()
{
    return DialogAnswer{{DialogStep{DialogStep::Cancel, 0, GS::UniString()}}};
}

DialogAnswer DialogAnswer::Accepted()
{
    return DialogAnswer{{DialogStep{DialogStep::Accept, 0, GS::UniString()}}};
}

DialogAnswer DialogAnswer::Text(const GS::UniString& text)
{
    // The steps are in order: the text is typed before the dialog is accepted.
    return DialogAnswer{{DialogStep{DialogStep::Type, 0, text}, DialogStep{DialogStep::Accept, 0, GS::UniString()}}};
}

// Clears both what was shown and the answers still prepared. The palettes list is kept, so
// FindPalette still finds its entries afterwards.
void UserInterfaceState::Reset()
{
    lastShowRefCon = 0;
    alerts.clear();
    dialogs.clear();
    fileDialogs.clear();
    alertAnswers.clear();
    dialogAnswers.clear();
    fileDialogAnswers.clear();
    fileTypes.clear();
}

DG::Palette* UserInterfaceState::FindPalette(const GS::Guid& guid) const
{
    for (DG::Palette* palette : palettes) {
        if (palette->GetGuid() == guid)
            return palette;
    }
    return nullptr;
}

const RegisteredFileType* UserInterfaceState::FindFileType(UInt32 typeId) const
{
    // Type ids count from 1: with three types, ids 1 to 3 are entries 0 to 2, while 0 and 4 give
    // null.
    if (typeId == 0 || typeId > fileTypes.size())
        return nullptr;
    return &fileTypes[typeId - 1];
}

}  // namespace Emulator
