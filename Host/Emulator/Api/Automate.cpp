// ACAPI_Automate: window changes, zooming, 3D visibility, saving and opening files (Api/FileFormats),
// and publishing (Api/Publisher).
#include "Api/Dispatch.hpp"
#include "Api/FileFormats.hpp"
#include "Api/Publisher.hpp"

#include <unordered_set>

#include <algorithm>

namespace Emulator {

namespace {

// The window's typeID as a plain number, or "null"; Dispatch calls this before the handler has
// checked the pointer.
std::string WindowText(const void* par1, const void*)
{
    return par1 == nullptr ? "null" : std::to_string(int(static_cast<const API_WindowInfo*>(par1)->typeID));
}

std::string GuidListText(const void* par1, const void*)
{
    // An empty list gives an empty text, so the log can tell it from a missing list, which reads
    // "null". Two GUIDs are joined as "first, second".
    auto* guids = static_cast<const GS::Array<API_Guid>*>(par1);
    if (guids == nullptr)
        return "null";
    std::string text;
    for (const API_Guid& guid : *guids)
        text += (text.empty() ? "" : ", ") + GuidText(guid);
    return text;
}

// Takes over only typeID from the window info; GetCurrentWindow in Api/Database.cpp reads the same
// views.frontWindow back.
GSErrCode ChangeWindow(Host& host, void* par1, void*, void*)
{
    auto* info = static_cast<API_WindowInfo*>(par1);
    if (info == nullptr)
        return APIERR_BADPARS;
    host.views.frontWindow = info->typeID;
    return NoError;
}

// Changes no view; it only counts the calls and reads none of the parameters.
GSErrCode Zoom(Host& host, void*, void*, void*)
{
    ++host.views.zoomCount;
    return NoError;
}

GSErrCode ZoomToElements(Host& host, void* par1, void*, void*)
{
    auto* guids = static_cast<const GS::Array<API_Guid>*>(par1);
    if (guids == nullptr || guids->IsEmpty())
        return APIERR_BADPARS;
    // The whole list is checked before anything is stored, so one unknown element or one without
    // 3D leaves lastZoomedTo as it was.
    for (const API_Guid& guid : *guids) {
        const Element* element = host.model.FindElement(guid);
        if (element == nullptr)
            return APIERR_BADID;
        if (!element->has3D)
            return APIERR_NO3D;
    }
    host.views.lastZoomedTo = guids->AsVector();
    return NoError;
}

GSErrCode ShowAllIn3D(Host& host, void*, void*, void*)
{
    host.model.GetProject().elements.ChangeKeepingIdentity([](std::vector<Element>& elements) {
        for (Element& element : elements)
            element.shownIn3D = true;
    });
    return NoError;
}

// Sets the flag on every element, not just the selected ones: whatever is outside the selection
// becomes hidden, and an empty selection hides everything.
GSErrCode ShowSelectionIn3D(Host& host, void*, void*, void*)
{
    const std::vector<API_Guid>& selection = host.model.GetSelection();
    // A set keeps the test per element cheap, where searching the selection list would cost its
    // whole length for each element.
    const std::unordered_set<API_Guid> selected(selection.begin(), selection.end());
    host.model.GetProject().elements.ChangeKeepingIdentity([&selected](std::vector<Element>& elements) {
        for (Element& element : elements)
            element.shownIn3D = selected.count(element.guid) != 0;
    });
    return NoError;
}

const OperationTable& AutomateOperations()
{
    // Built on the first call and kept. A row without a text function, such as the one for Zoom,
    // is logged with empty arguments.
    static const OperationTable table = {
        {APIDo_ChangeWindowID, {ChangeWindow, WindowText}},       {APIDo_ZoomID, {Zoom}},
        {APIDo_ZoomToElementsID, {ZoomToElements, GuidListText}}, {APIDo_ShowAllIn3DID, {ShowAllIn3D}},
        {APIDo_ShowSelectionIn3DID, {ShowSelectionIn3D}},         {APIDo_SaveID, {SaveFile, SaveParametersText}},
        {APIDo_OpenID, {OpenFile, OpenParametersText}},           {APIDo_PublishID, PublishOperation()},
    };
    return table;
}

}  // namespace

}  // namespace Emulator

GSErrCode ACAPI_Automate(API_AutomateID code, void* par1, void* par2, void* par3)
{
    return Emulator::Dispatch(Emulator::AutomateOperations(), code, par1, par2, par3);
}
