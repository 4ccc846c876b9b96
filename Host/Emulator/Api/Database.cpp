// ACAPI_Database, ACAPI_Goodies and ACAPI_Interface: the front window, element ID texts, IFC GUID
// conversion and menu item flags.
#include "ApiText.hpp"
#include "Emulator.hpp"

using Emulator::Host;

GSErrCode ACAPI_Database(API_DatabaseID code, void* par1, void* par2, void* /*par3*/)
{
    Host& host = Host::Get();
    std::string arguments;
    if (code == APIDb_GetElementInfoStringID && par1 != nullptr)
        arguments = Emulator::GuidText(*static_cast<API_Guid*>(par1));
    if (GSErrCode err = host.Enter(Emulator::CodeText(code), arguments))
        return err;

    switch (code) {
    case APIDb_GetCurrentWindowID: {
        auto* info = static_cast<API_WindowInfo*>(par1);
        if (info == nullptr)
            return APIERR_BADPARS;
        *info = API_WindowInfo();
        info->typeID = host.frontWindow;
        return NoError;
    }
    case APIDb_GetElementInfoStringID: {
        auto* guid = static_cast<API_Guid*>(par1);
        auto* text = static_cast<GS::UniString*>(par2);
        if (guid == nullptr || text == nullptr)
            return APIERR_BADPARS;
        const Emulator::Element* element = host.GetProject().Find(*guid);
        if (element == nullptr)
            return APIERR_BADID;
        *text = element->id;
        return NoError;
    }
    }
    return APIERR_BADID;
}

GSErrCode ACAPI_Goodies(API_GoodiesID code, void* par1, void* par2, void* /*par3*/)
{
    Host& host = Host::Get();
    std::string arguments;
    if (code == APIAny_IFCGuidToAPIGuidID && par1 != nullptr)
        arguments = static_cast<const GS::UniString*>(par1)->ToUtf8();
    else if (code == APIAny_APIGuidToIFCGuidID && par1 != nullptr)
        arguments = Emulator::GuidText(*static_cast<const API_Guid*>(par1));
    if (GSErrCode err = host.Enter(Emulator::CodeText(code), arguments))
        return err;

    switch (code) {
    case APIAny_IFCGuidToAPIGuidID: {
        auto* text = static_cast<const GS::UniString*>(par1);
        auto* guid = static_cast<API_Guid*>(par2);
        if (text == nullptr || guid == nullptr)
            return APIERR_BADPARS;
        API_Guid converted;
        if (!Emulator::GuidFromIfcGuid(text->ToUtf8(), &converted))
            return APIERR_BADPARS;
        *guid = converted;
        return NoError;
    }
    case APIAny_APIGuidToIFCGuidID: {
        auto* guid = static_cast<const API_Guid*>(par1);
        auto* text = static_cast<GS::UniString*>(par2);
        if (guid == nullptr || text == nullptr)
            return APIERR_BADPARS;
        *text = GS::UniString(Emulator::IfcGuidFromGuid(*guid));
        return NoError;
    }
    }
    return APIERR_BADID;
}

GSErrCode ACAPI_Interface(API_InterfaceID code, void* par1, void* par2, void* /*par3*/)
{
    Host& host = Host::Get();
    auto* item = static_cast<API_MenuItemRef*>(par1);
    auto* flags = static_cast<GSFlags*>(par2);
    std::string arguments;
    if (item != nullptr)
        arguments = std::to_string(item->menuResID) + "/" + std::to_string(item->itemIndex);
    if (code == APIIo_SetMenuItemFlagsID && flags != nullptr)
        arguments += ", " + std::to_string(*flags);
    if (GSErrCode err = host.Enter(Emulator::CodeText(code), arguments))
        return err;

    if (code != APIIo_GetMenuItemFlagsID && code != APIIo_SetMenuItemFlagsID)
        return APIERR_BADID;
    if (item == nullptr || flags == nullptr)
        return APIERR_BADPARS;
    auto menu = host.GetMenus().find(item->menuResID);
    if (menu == host.GetMenus().end())
        return APIERR_BADID;
    if (code == APIIo_GetMenuItemFlagsID) {
        auto found = menu->second.itemFlags.find(item->itemIndex);
        *flags = found == menu->second.itemFlags.end() ? 0 : found->second;
    } else {
        menu->second.itemFlags[item->itemIndex] = *flags;
    }
    return NoError;
}
