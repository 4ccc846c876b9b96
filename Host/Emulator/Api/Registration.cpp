// Add-on life: menus, modeless windows, notifications, keep-in-memory requests, resources and the
// main-thread hand-over.
#include "Api/Dispatch.hpp"

#include <algorithm>

using Emulator::Host;

GSErrCode ACAPI_Register_Menu(Int16 menuStrResID, Int16 promptStrResID, APIMenuCodeID menuPosCode, GSFlags menuFlags)
{
    Host& host = Host::Get();
    // Enter comes before any change to the registrations, so a call it refuses leaves them as they
    // were.
    if (GSErrCode err = host.Enter("ACAPI_Register_Menu",
                                   std::to_string(menuStrResID) + ", " + std::to_string(promptStrResID) + ", " +
                                       std::to_string(int(menuPosCode)) + ", " + std::to_string(menuFlags)))
        return err;
    // The index operator makes the entry when the resource ID is new. For a known ID the fields
    // below are overwritten but the handler is not, so one installed earlier survives a second
    // registration.
    Emulator::Menu& menu = host.registrations.menus[menuStrResID];
    menu.resID = menuStrResID;
    menu.promptResID = promptStrResID;
    menu.positionCode = menuPosCode;
    menu.menuFlags = menuFlags;
    return NoError;
}

// Attaches the handler to a menu that ACAPI_Register_Menu has already entered, so the registration
// must come first.
GSErrCode ACAPI_Install_MenuHandler(Int16 menuStrResID, APIMenuCommandProc* handlerProc)
{
    Host& host = Host::Get();
    if (GSErrCode err =
            host.Enter("ACAPI_Install_MenuHandler", std::to_string(menuStrResID) + ", " +
                                                        Emulator::PointerText(reinterpret_cast<void*>(handlerProc))))
        return err;
    // Looked up with find, since the index operator would add an empty menu for an unknown ID
    // instead of reporting it.
    auto menu = host.registrations.menus.find(menuStrResID);
    if (menu == host.registrations.menus.end())
        return APIERR_BADID;
    menu->second.handler = handlerProc;
    return NoError;
}

GSErrCode ACAPI_RegisterModelessWindow(Int32 referenceID, APIPaletteControlCallBackProc* callBackProc,
                                       GSFlags controlFlags, const API_Guid& paletteGuid)
{
    Host& host = Host::Get();
    if (GSErrCode err = host.Enter("ACAPI_RegisterModelessWindow", std::to_string(referenceID) + ", " +
                                                                       std::to_string(controlFlags) + ", " +
                                                                       Emulator::GuidText(paletteGuid)))
        return err;
    // Tested before the list is touched, so a call without a callback cannot replace a working
    // registration.
    if (callBackProc == nullptr)
        return APIERR_BADPARS;
    Emulator::RegisteredPalette registered;
    registered.referenceID = referenceID;
    registered.callBack = callBackProc;
    registered.controlFlags = controlFlags;
    registered.guid = paletteGuid;
    // The host keeps one registration per palette identity.
    std::vector<Emulator::RegisteredPalette>& palettes = host.registrations.palettes;
    auto same = std::find_if(palettes.begin(), palettes.end(),
                             [&](const Emulator::RegisteredPalette& palette) { return palette.guid == paletteGuid; });
    // A known guid is overwritten in place and keeps its position in the list. Registering one
    // guid with reference ID 1 and then with 2 leaves a single entry, holding 2.
    if (same != palettes.end())
        *same = registered;
    else
        palettes.push_back(registered);
    return NoError;
}

GSErrCode ACAPI_Notify_CatchSelectionChange(APISelectionChangeHandlerProc* handlerProc)
{
    Host& host = Host::Get();
    if (GSErrCode err = host.Enter("ACAPI_Notify_CatchSelectionChange",
                                   Emulator::PointerText(reinterpret_cast<void*>(handlerProc))))
        return err;
    // There is one slot: a later handler replaces the earlier one, and null removes it.
    host.registrations.selectionHandler = handlerProc;
    return NoError;
}

GSErrCode ACAPI_Notify_CatchProjectEvent(GSFlags eventTypes, APIProjectEventHandlerProc* handlerProc)
{
    Host& host = Host::Get();
    if (GSErrCode err =
            host.Enter("ACAPI_Notify_CatchProjectEvent",
                       std::to_string(eventTypes) + ", " + Emulator::PointerText(reinterpret_cast<void*>(handlerProc))))
        return err;
    // Without a handler the mask is forced to 0 whatever events were asked for, so the mask is
    // never set while no handler can receive them. The new mask replaces the old one and is not
    // added to it: a call with 1 followed by a call with 4 leaves 4, not 5.
    host.registrations.projectEventMask = handlerProc == nullptr ? 0 : eventTypes;
    host.registrations.projectHandler = handlerProc;
    return NoError;
}

GSErrCode ACAPI_KeepInMemory(bool keepIn)
{
    // Any thread: transfer jobs take their request where they are made and release it where they end.
    Host& host = Host::Get();
    if (GSErrCode err = host.Enter("ACAPI_KeepInMemory", keepIn ? "true" : "false"))
        return err;
    if (keepIn) {
        host.registrations.TakeKeepInMemory();
        return NoError;
    }
    // Taking a request has no failure of its own here, but a release can be turned down, and the
    // caller learns of it as APIERR_GENERAL.
    return host.registrations.ReleaseKeepInMemory() ? NoError : APIERR_GENERAL;
}

GSResModule ACAPI_GetOwnResModule()
{
    Host& host = Host::Get();
    // A refused call answers no module.
    if (host.Enter("ACAPI_GetOwnResModule") != NoError)
        return 0;
    return host.registrations.ownResModule;
}

// Looks up a string by list ID and 1-based index in the add-on's own resources. On every false
// return the caller's text is left unchanged.
bool RSGetIndString(GS::UniString* text, GSResID resID, Int32 index, GSResModule resModule)
{
    Host& host = Host::Get();
    if (host.Enter("RSGetIndString",
                   std::to_string(resID) + ", " + std::to_string(index) + ", " + std::to_string(resModule)) != NoError)
        return false;
    if (text == nullptr || resModule != host.registrations.ownResModule)
        return false;
    const auto& lists = host.registrations.stringLists;
    auto list = lists.find(resID);
    // The index is tested against 1 before it is used as an unsigned position. For a list of three
    // strings, 1 to 3 read elements 0 to 2, and 4 is refused; an index of 0 let through would wrap
    // round in the subtraction below and read far outside the list.
    if (list == lists.end() || index < 1 || std::size_t(index) > list->second.size())
        return false;
    *text = list->second[std::size_t(index) - 1];
    return true;
}

GSErrCode ACAPI_CallFromEventLoop(std::function<void()> function)
{
    // Any thread: the way work reaches the main thread. A refused hand-over (an injected fault, no
    // work) is counted: its work never runs, and whoever handed it over must know.
    Host& host = Host::Get();
    GSErrCode err = host.Enter("ACAPI_CallFromEventLoop");
    // An error from Enter is kept and takes precedence over the empty function. Both then go
    // through the one branch below, so either kind of refusal is recorded once with its own code.
    if (err == NoError && !function)
        err = APIERR_BADPARS;
    if (err != NoError) {
        host.calls.RecordRefusedHandOver(err);
        return err;
    }
    // The function is moved into the loop, so it must not be used here afterwards. NoError tells
    // the caller that the work was handed over, not how it went: the function returns nothing.
    host.GetEventLoop().Post(std::move(function));
    return NoError;
}

bool ACAPI_IsMainThread()
{
    // Not logged: the add-on asks before every palette operation, and the answer changes nothing.
    return Host::Get().GetEventLoop().IsMainThread();
}
