// ACAPI_Database, ACAPI_Goodies and ACAPI_Interface: the front window, element ID texts, IFC GUID
// conversion, menu item flags and the process window (Api/ProcessWindow.cpp).
#include "Api/Dispatch.hpp"
#include "Api/ModuleCommands.hpp"
#include "Api/ProcessWindow.hpp"

namespace Emulator {

namespace {

// ---- ACAPI_Database

std::string ElementText(const void* par1, const void*)
{
    // Also serves GuidToIfcGuid below, since both operations get the element's GUID in par1.
    return par1 == nullptr ? std::string() : GuidText(*static_cast<const API_Guid*>(par1));
}

GSErrCode GetCurrentWindow(Host& host, void* par1, void*, void*)
{
    auto* info = static_cast<API_WindowInfo*>(par1);
    if (info == nullptr)
        return APIERR_BADPARS;
    *info = API_WindowInfo();
    // The struct was reset just before, so typeID is the only field that carries host state;
    // whatever the caller had left in the others is gone.
    info->typeID = host.views.frontWindow;
    return NoError;
}

GSErrCode GetElementInfoString(Host& host, void* par1, void* par2, void*)
{
    auto* guid = static_cast<API_Guid*>(par1);
    auto* text = static_cast<GS::UniString*>(par2);
    if (guid == nullptr || text == nullptr)
        return APIERR_BADPARS;
    // The text is written only after the element is found, so an unknown GUID answers APIERR_BADID
    // and leaves the caller's string alone.
    const Element* element = host.model.FindElement(*guid);
    if (element == nullptr)
        return APIERR_BADID;
    *text = element->id;
    return NoError;
}

const OperationTable& DatabaseOperations()
{
    static const OperationTable table = {
        {APIDb_GetCurrentWindowID, {GetCurrentWindow}},
        {APIDb_GetElementInfoStringID, {GetElementInfoString, ElementText}},
    };
    return table;
}

// ---- ACAPI_Goodies

std::string IfcGuidText(const void* par1, const void*)
{
    // Here par1 is the IFC GUID in its text form, so it is logged as given, even when the
    // conversion then refuses it.
    return par1 == nullptr ? std::string() : static_cast<const GS::UniString*>(par1)->ToUtf8();
}

GSErrCode IfcGuidToGuid(Host&, void* par1, void* par2, void*)
{
    auto* text = static_cast<const GS::UniString*>(par1);
    auto* guid = static_cast<API_Guid*>(par2);
    if (text == nullptr || guid == nullptr)
        return APIERR_BADPARS;
    // Converted into a local first: when the text is no valid IFC GUID, the caller's GUID keeps
    // its old value.
    API_Guid converted;
    if (!GuidFromIfcGuid(text->ToUtf8(), &converted))
        return APIERR_BADPARS;
    *guid = converted;
    return NoError;
}

// The reverse of IfcGuidToGuid. It checks only the two pointers, since any GUID value is passed on
// to the conversion.
GSErrCode GuidToIfcGuid(Host&, void* par1, void* par2, void*)
{
    auto* guid = static_cast<const API_Guid*>(par1);
    auto* text = static_cast<GS::UniString*>(par2);
    if (guid == nullptr || text == nullptr)
        return APIERR_BADPARS;
    *text = GS::UniString(IfcGuidFromGuid(*guid));
    return NoError;
}

const OperationTable& GoodiesOperations()
{
    // Only the two GUID conversions are defined here; the handlers of the translator list and the
    // parameter lists come from Api/ModuleCommands.hpp.
    static const OperationTable table = {
        {APIAny_IFCGuidToAPIGuidID, {IfcGuidToGuid, IfcGuidText}},
        {APIAny_APIGuidToIFCGuidID, {GuidToIfcGuid, ElementText}},
        {APIAny_GetIFCExportTranslatorsListID, {GetIfcExportTranslators}},
        {APIAny_InitMDCLParameterListID, {InitParameterList}},
        {APIAny_AddMDCLParameterID, {AddParameter, ParameterText}},
        {APIAny_GetMDCLParameterID, {GetParameter, ParameterText}},
        {APIAny_ChangeMDCLParameterID, {ChangeParameter, ParameterText}},
        {APIAny_GetMDCLParameterNumID, {CountParameters}},
        {APIAny_FreeMDCLParameterListID, {FreeParameterList}},
    };
    return table;
}

// ---- ACAPI_Interface

std::string MenuItemText(const void* par1, const void*)
{
    // Menu resource and item index, for example "32500/2" for item 2 of menu 32500.
    auto* item = static_cast<const API_MenuItemRef*>(par1);
    return item == nullptr ? std::string() : std::to_string(item->menuResID) + "/" + std::to_string(item->itemIndex);
}

std::string MenuItemFlagsText(const void* par1, const void* par2)
{
    // Adds the flags being set: item 2 of menu 32500 with flags 1 reads "32500/2, 1". Without par2
    // the text ends after the item.
    std::string text = MenuItemText(par1, par2);
    if (par2 != nullptr)
        text += ", " + std::to_string(*static_cast<const GSFlags*>(par2));
    return text;
}

// The menu of the item both operations address; null when there is none.
GSErrCode FindMenu(Host& host, void* par1, void* par2, Menu** menu)
{
    // Checks par2 as well, though it does not use it: after NoError both callers dereference par1
    // and par2 without a test of their own.
    auto* item = static_cast<API_MenuItemRef*>(par1);
    if (item == nullptr || par2 == nullptr)
        return APIERR_BADPARS;
    // Looked up with find, so asking for an unregistered menu does not create one. On an error
    // *menu is left untouched.
    auto found = host.registrations.menus.find(item->menuResID);
    if (found == host.registrations.menus.end())
        return APIERR_BADID;
    *menu = &found->second;
    return NoError;
}

GSErrCode GetMenuItemFlags(Host& host, void* par1, void* par2, void*)
{
    Menu* menu = nullptr;
    if (GSErrCode err = FindMenu(host, par1, par2, &menu))
        return err;
    // An item whose flags were never stored reads as 0, and find keeps the reading from adding an
    // entry for it.
    auto found = menu->itemFlags.find(static_cast<API_MenuItemRef*>(par1)->itemIndex);
    *static_cast<GSFlags*>(par2) = found == menu->itemFlags.end() ? 0 : found->second;
    return NoError;
}

GSErrCode SetMenuItemFlags(Host& host, void* par1, void* par2, void*)
{
    Menu* menu = nullptr;
    if (GSErrCode err = FindMenu(host, par1, par2, &menu))
        return err;
    // The first call for an item creates its entry, later ones replace the whole flag value; bits
    // are not merged with the old ones.
    menu->itemFlags[static_cast<API_MenuItemRef*>(par1)->itemIndex] = *static_cast<GSFlags*>(par2);
    return NoError;
}

// ---- the element highlight

std::string HighlightText(const void* par1, const void*)
{
    // Logs only the number of entries, for example "3 elements", not the GUIDs or colours.
    auto* colours = static_cast<const GS::HashTable<API_Guid, API_RGBAColor>*>(par1);
    return colours == nullptr ? "null" : std::to_string(colours->GetSize()) + " elements";
}

bool IsColourPart(double value)
{
    // Both ends count as valid. NaN fails both comparisons and is refused too.
    return value >= 0.0 && value <= 1.0;
}

// Replaces the highlight as a whole: elements missing from the new table lose their colour, and an
// empty table clears it.
GSErrCode HighlightElements(Host& host, void* par1, void*, void*)
{
    auto* colours = static_cast<const GS::HashTable<API_Guid, API_RGBAColor>*>(par1);
    if (colours == nullptr)
        return APIERR_BADPARS;
    // Collected aside and moved into the host state only at the end, so an unknown element or a
    // colour part outside 0 to 1 leaves the previous highlight in place.
    std::map<API_Guid, API_RGBAColor> highlight;
    for (const auto& [guid, colour] : *colours) {
        if (host.model.FindElement(guid) == nullptr)
            return APIERR_BADID;
        if (!IsColourPart(colour.f_red) || !IsColourPart(colour.f_green) || !IsColourPart(colour.f_blue) ||
            !IsColourPart(colour.f_alpha))
            return APIERR_BADPARS;
        highlight.emplace(guid, colour);
    }
    host.views.highlight = std::move(highlight);
    return NoError;
}

const OperationTable& InterfaceOperations()
{
    // The process window rows come from Api/ProcessWindow.hpp as complete operations, handler and
    // text function together.
    static const OperationTable table = {
        {APIIo_GetMenuItemFlagsID, {GetMenuItemFlags, MenuItemText}},
        {APIIo_SetMenuItemFlagsID, {SetMenuItemFlags, MenuItemFlagsText}},
        {APIIo_InitProcessWindowID, InitProcessWindowOperation()},
        {APIIo_SetNextProcessPhaseID, SetNextProcessPhaseOperation()},
        {APIIo_IsProcessCanceledID, IsProcessCanceledOperation()},
        {APIIo_CloseProcessWindowID, CloseProcessWindowOperation()},
        {APIIo_HighlightElementsID, {HighlightElements, HighlightText}},
    };
    return table;
}

}  // namespace

}  // namespace Emulator

// Like the two entrances below, it adds only its own family's table; logging, the thread rule and
// injected faults are left to Dispatch.
GSErrCode ACAPI_Database(API_DatabaseID code, void* par1, void* par2, void* par3)
{
    return Emulator::Dispatch(Emulator::DatabaseOperations(), code, par1, par2, par3);
}

GSErrCode ACAPI_Goodies(API_GoodiesID code, void* par1, void* par2, void* par3)
{
    return Emulator::Dispatch(Emulator::GoodiesOperations(), code, par1, par2, par3);
}

GSErrCode ACAPI_Interface(API_InterfaceID code, void* par1, void* par2, void* par3)
{
    return Emulator::Dispatch(Emulator::InterfaceOperations(), code, par1, par2, par3);
}
