// What the add-on registered with the host and asked of it.
#include "State/RegistrationState.hpp"

#include <algorithm>

namespace Emulator {

void RegistrationState::Reset()
{
    ForgetAddOn();
    keepInMemoryRequests = 0;
}

// The keep-in-memory count is not touched here, so it outlives an unload; Reset clears it
// separately.
void RegistrationState::ForgetAddOn()
{
    menus.clear();
    palettes.clear();
    selectionHandler = nullptr;
    projectHandler = nullptr;
    projectEventMask = 0;
}

GSFlags RegistrationState::GetMenuItemFlags(Int16 resID, Int16 itemIndex) const
{
    auto menu = menus.find(resID);
    // An unknown menu or item has flags 0, so IsMenuItemChecked answers false for it.
    if (menu == menus.end())
        return 0;
    auto item = menu->second.itemFlags.find(itemIndex);
    return item == menu->second.itemFlags.end() ? 0 : item->second;
}

const RegisteredPalette* RegistrationState::FindPalette(const API_Guid& guid) const
{
    auto found = std::find_if(palettes.begin(), palettes.end(),
                              [&](const RegisteredPalette& palette) { return palette.guid == guid; });
    return found == palettes.end() ? nullptr : &*found;
}

bool RegistrationState::ReleaseKeepInMemory()
{
    int held = keepInMemoryRequests.load();
    while (held > 0) {
        // A failed exchange reloads held with the current count, and the loop tests it again. If
        // two threads release a count of 1, one gets true and the other sees 0 and gets false, so
        // the count never drops below zero.
        if (keepInMemoryRequests.compare_exchange_weak(held, held - 1))
            return true;
    }
    return false;
}

}  // namespace Emulator
