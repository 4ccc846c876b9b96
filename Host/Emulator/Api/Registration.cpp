// Add-on life: menus, modeless windows, notifications, resources and the main-thread hand-over.
#include "ApiText.hpp"
#include "Emulator.hpp"

#include <algorithm>

using Emulator::Host;

GSErrCode ACAPI_Register_Menu(Int16 menuStrResID, Int16 promptStrResID, APIMenuCodeID menuPosCode, GSFlags menuFlags)
{
    Host& host = Host::Get();
    if (GSErrCode err = host.Enter("ACAPI_Register_Menu",
                                   std::to_string(menuStrResID) + ", " + std::to_string(promptStrResID) + ", " +
                                       std::to_string(int(menuPosCode)) + ", " + std::to_string(menuFlags)))
        return err;
    Host::Menu& menu = host.GetMenus()[menuStrResID];
    menu.resID = menuStrResID;
    menu.promptResID = promptStrResID;
    return NoError;
}

GSErrCode ACAPI_Install_MenuHandler(Int16 menuStrResID, APIMenuCommandProc* handlerProc)
{
    Host& host = Host::Get();
    if (GSErrCode err =
            host.Enter("ACAPI_Install_MenuHandler", std::to_string(menuStrResID) + ", " +
                                                        Emulator::PointerText(reinterpret_cast<void*>(handlerProc))))
        return err;
    auto menu = host.GetMenus().find(menuStrResID);
    if (menu == host.GetMenus().end())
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
    if (callBackProc == nullptr)
        return APIERR_BADPARS;
    Emulator::RegisteredPalette registered;
    registered.referenceID = referenceID;
    registered.callBack = callBackProc;
    registered.controlFlags = controlFlags;
    registered.guid = paletteGuid;
    // The host keeps one registration per palette identity.
    auto& palettes = Emulator::RegisteredPalettesOf(host);
    auto same = std::find_if(palettes.begin(), palettes.end(),
                             [&](const Emulator::RegisteredPalette& palette) { return palette.guid == paletteGuid; });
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
    host.selectionHandler = handlerProc;
    return NoError;
}

GSErrCode ACAPI_Notify_CatchProjectEvent(GSFlags eventTypes, APIProjectEventHandlerProc* handlerProc)
{
    Host& host = Host::Get();
    if (GSErrCode err =
            host.Enter("ACAPI_Notify_CatchProjectEvent",
                       std::to_string(eventTypes) + ", " + Emulator::PointerText(reinterpret_cast<void*>(handlerProc))))
        return err;
    host.projectEventMask = handlerProc == nullptr ? 0 : eventTypes;
    host.projectHandler = handlerProc;
    return NoError;
}

GSErrCode ACAPI_KeepInMemory(bool keepIn)
{
    Host& host = Host::Get();
    if (GSErrCode err = host.Enter("ACAPI_KeepInMemory", keepIn ? "true" : "false"))
        return err;
    if (keepIn)
        ++host.keepInMemoryRequests;
    return NoError;
}

GSResModule ACAPI_GetOwnResModule()
{
    Host& host = Host::Get();
    // A refused call answers no module.
    if (host.Enter("ACAPI_GetOwnResModule") != NoError)
        return 0;
    return host.ownResModule;
}

bool RSGetIndString(GS::UniString* text, GSResID resID, Int32 index, GSResModule resModule)
{
    Host& host = Host::Get();
    if (host.Enter("RSGetIndString",
                   std::to_string(resID) + ", " + std::to_string(index) + ", " + std::to_string(resModule)) != NoError)
        return false;
    if (text == nullptr || resModule != host.ownResModule)
        return false;
    auto list = host.stringLists.find(resID);
    if (list == host.stringLists.end() || index < 1 || std::size_t(index) > list->second.size())
        return false;
    *text = list->second[std::size_t(index) - 1];
    return true;
}

GSErrCode ACAPI_CallFromEventLoop(std::function<void()> function)
{
    Host& host = Host::Get();
    if (GSErrCode err = host.Enter("ACAPI_CallFromEventLoop"))
        return err;
    if (!function)
        return APIERR_BADPARS;
    host.GetEventLoop().Post(std::move(function));
    return NoError;
}

bool ACAPI_IsMainThread()
{
    Host& host = Host::Get();
    if (host.Enter("ACAPI_IsMainThread") != NoError)
        return false;
    return host.GetEventLoop().IsMainThread();
}
