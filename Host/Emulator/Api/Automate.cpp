// ACAPI_Automate: window changes, zooming and 3D visibility.
#include "ApiText.hpp"
#include "Emulator.hpp"

#include <algorithm>

using Emulator::Host;

namespace {

std::string GuidListText(const GS::Array<API_Guid>* guids)
{
    if (guids == nullptr)
        return "null";
    std::string text;
    for (const API_Guid& guid : *guids)
        text += (text.empty() ? "" : ", ") + Emulator::GuidText(guid);
    return text;
}

GSErrCode ZoomToElements(Host& host, const GS::Array<API_Guid>* guids)
{
    if (guids == nullptr || guids->IsEmpty())
        return APIERR_BADPARS;
    for (const API_Guid& guid : *guids) {
        const Emulator::Element* element = host.GetProject().Find(guid);
        if (element == nullptr)
            return APIERR_BADID;
        if (!element->has3D)
            return APIERR_NO3D;
    }
    host.lastZoomedTo = guids->AsVector();
    return NoError;
}

}  // namespace

GSErrCode ACAPI_Automate(API_AutomateID code, void* par1, void* /*par2*/, void* /*par3*/)
{
    Host& host = Host::Get();
    std::string arguments;
    if (code == APIDo_ChangeWindowID && par1 != nullptr)
        arguments = std::to_string(int(static_cast<API_WindowInfo*>(par1)->typeID));
    else if (code == APIDo_ZoomToElementsID)
        arguments = GuidListText(static_cast<const GS::Array<API_Guid>*>(par1));
    if (GSErrCode err = host.Enter(Emulator::CodeText(code), arguments))
        return err;

    switch (code) {
    case APIDo_ChangeWindowID: {
        auto* info = static_cast<API_WindowInfo*>(par1);
        if (info == nullptr)
            return APIERR_BADPARS;
        host.frontWindow = info->typeID;
        return NoError;
    }
    case APIDo_ZoomID:
        ++host.zoomCount;
        return NoError;
    case APIDo_ZoomToElementsID:
        return ZoomToElements(host, static_cast<const GS::Array<API_Guid>*>(par1));
    case APIDo_ShowAllIn3DID:
        for (Emulator::Element& element : host.GetProject().elements)
            element.shownIn3D = true;
        return NoError;
    case APIDo_ShowSelectionIn3DID: {
        const std::vector<API_Guid>& selection = host.GetSelection();
        for (Emulator::Element& element : host.GetProject().elements)
            element.shownIn3D = std::find(selection.begin(), selection.end(), element.guid) != selection.end();
        return NoError;
    }
    case APIDo_SaveID:
    case APIDo_OpenID:
    case APIDo_PublishID:
        // Files and publishing are not modelled by this host.
        return APIERR_REFUSEDCMD;
    }
    return APIERR_BADID;
}
