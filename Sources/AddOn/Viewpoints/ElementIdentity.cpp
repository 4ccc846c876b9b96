// Translation between the page's IFC GUIDs and the host's element GUIDs.
#include "ElementIdentity.hpp"

#include "ACAPinc.hpp"

namespace {

bool ElementExists(const API_Guid& guid)
{
    API_Element element;
    element.header.guid = guid;
    return ACAPI_Element_Get(&element) == NoError;
}

}  // namespace

API_Guid GetElementGuidFromIfcGuid(const GS::UniString& ifcGuid)
{
    API_Guid converted;
    if (ACAPI_Goodies(APIAny_IFCGuidToAPIGuidID, const_cast<GS::UniString*>(&ifcGuid), &converted) != NoError)
        return APINULLGuid;
    if (ElementExists(converted))
        return converted;

    // Not an element of its own: imported elements keep the GUID of their source as IFC identifier,
    // and several may share it; the first one the host can read stands for all.
    GS::Array<API_Guid> carriers;
    if (ACAPI_Element_GetElemListByIFCIdentifier(AllElementTypes, converted, &carriers) != NoError)
        return APINULLGuid;
    for (const API_Guid& guid : carriers) {
        if (ElementExists(guid))
            return guid;
    }
    return APINULLGuid;
}

GS::Array<API_Guid> GetElementsFromJSIfcGuids(const GS::Array<GS::UniString>& ifcGuids,
                                              GS::Array<GS::UniString>* notFound)
{
    GS::Array<API_Guid> found;
    found.EnsureCapacity(ifcGuids.GetSize());
    for (const GS::UniString& ifcGuid : ifcGuids) {
        const API_Guid guid = GetElementGuidFromIfcGuid(ifcGuid);
        if (guid == APINULLGuid) {
            if (notFound != nullptr)
                notFound->Push(ifcGuid);
        } else {
            found.Push(guid);
        }
    }
    return found;
}

GS::Array<API_Guid> GetAllElements(bool shownIn3DOnly)
{
    GS::Array<API_Guid> guids;
    // An unreadable list simply gives no elements.
    ACAPI_Element_GetElemList(AllElementTypes, &guids, shownIn3DOnly ? APIFilt_In3D : APIFilt_None, APIVarId_Generic,
                              APINULLGuid);
    return guids;
}

GS::Array<API_Neig> GetElementNeigs(const GS::Array<API_Guid>& guids)
{
    GS::Array<API_Neig> neigs;
    neigs.EnsureCapacity(guids.GetSize());
    for (const API_Guid& guid : guids) {
        API_Neig neig;
        neig.guid = guid;
        neigs.Push(neig);
    }
    return neigs;
}

GS::UniString GetElementIfcGuidText(const API_Guid& elementGuid)
{
    API_Guid ownIfcId = APINULLGuid;
    API_Guid externalIfcId = APINULLGuid;
    // Failure leaves both null; the conversion below then yields the empty text.
    ACAPI_Element_GetIFCIdentifier(elementGuid, ownIfcId, externalIfcId);
    // An element that came from an IFC file is known to the service by its original GlobalId.
    API_Guid chosen = externalIfcId != APINULLGuid ? externalIfcId : ownIfcId;
    // Without an identifier there is nothing to convert: the page then gets the empty text.
    GS::UniString text;
    if (chosen != APINULLGuid && ACAPI_Goodies(APIAny_APIGuidToIFCGuidID, &chosen, &text) != NoError)
        text.Clear();
    return text;
}
