// What the add-on registered with the host and asked of it: its menus, its modeless windows, the
// notifications it catches, its keep-in-memory requests, and its resources.
#pragma once

#include "APIdefs.hpp"

#include <map>
#include <atomic>
#include <string>
#include <vector>

namespace Emulator {

struct Menu {
    Int16 resID = 0;
    Int16 promptResID = 0;
    APIMenuCodeID positionCode = MenuCode_UserDef;
    GSFlags menuFlags = 0;  // as registered
    APIMenuCommandProc* handler = nullptr;
    std::map<Int16, GSFlags> itemFlags;  // by item index
};

struct RegisteredPalette {
    Int32 referenceID = 0;
    APIPaletteControlCallBackProc* callBack = nullptr;
    GSFlags controlFlags = 0;
    API_Guid guid;
};

struct DialogResource {
    GS::UniString title;
    Int16 width = 0, height = 0;
    std::vector<std::string> items;        // item kinds, item 1 first
    std::vector<GS::UniString> itemTexts;  // item titles (a button's, a label's), empty for none
};

class RegistrationState {
public:
    // Nothing registered, no keep-in-memory request. The resources are kept.
    void Reset();
    // What the add-on registered goes with it when it is unloaded (the resources stay).
    void ForgetAddOn();

    // ---- menus
    std::map<Int16, Menu> menus;
    GSFlags GetMenuItemFlags(Int16 resID, Int16 itemIndex) const;
    bool IsMenuItemChecked(Int16 resID, Int16 itemIndex) const
    {
        return (GetMenuItemFlags(resID, itemIndex) & API_MenuItemChecked) != 0;
    }

    // ---- modeless windows (one registration per palette identity)
    std::vector<RegisteredPalette> palettes;
    const RegisteredPalette* FindPalette(const API_Guid& guid) const;

    // ---- notifications
    APISelectionChangeHandlerProc* selectionHandler = nullptr;
    APIProjectEventHandlerProc* projectHandler = nullptr;
    GSFlags projectEventMask = 0;

    // ---- keep-in-memory requests (any thread)
    void TakeKeepInMemory() { ++keepInMemoryRequests; }
    // False when no request was held.
    bool ReleaseKeepInMemory();
    int KeepInMemoryCount() const { return keepInMemoryRequests.load(); }

    // ---- resources, read from a folder of the project's resource text files
    bool LoadResources(const std::string& folder, std::string* error);
    GSResModule ownResModule = 1;
    std::map<GSResID, std::vector<GS::UniString>> stringLists;    // string lists by id, items from 1
    std::map<GSResID, std::vector<GS::UniString>> menuResources;  // by id: the title, then items 1, 2, ...
    std::map<GSResID, DialogResource> dialogResources;

private:
    std::atomic<int> keepInMemoryRequests{0};
};

}  // namespace Emulator
