// The component text by which the add-on describes one element to the page, and the element
// lists built from it: names, the current selection, all element records.
#include "Palette/DornavelPalette.hpp"
#include "Viewpoints/ElementIdentity.hpp"

#include "JSON.hpp"

GS::UniString DornavelPalette::MakeComponentJSONString(const API_Guid& elementGuid)
{
    GS::UniString name;
    API_Guid guid = elementGuid;
    // Without an ID text the name falls back to the IFC GUID.
    ACAPI_Database(APIDb_GetElementInfoStringID, &guid, &name);
    return MakeComponentJSONString(GetElementIfcGuidText(elementGuid), name);
}

GS::UniString DornavelPalette::MakeComponentJSONString(const GS::UniString& ifcGuid, const GS::UniString& name)
{
    JSON::ObjectValue component;
    component.Add("ifcGuid", ifcGuid.ToCStr(GS::CC_Default).Get());
    component.Add("name", (name.IsEmpty() ? ifcGuid : name).ToCStr(GS::CC_Default).Get());
    GS::UniString text;
    JSON::JDOMStringWriter(false, 10).Write(component, &text);
    return text;
}

GS::Array<GS::UniString> DornavelPalette::GetComponentInfos(const GS::Array<API_Guid>& guids)
{
    GS::Array<GS::UniString> components;
    components.EnsureCapacity(guids.GetSize());
    for (const API_Guid& guid : guids)
        components.Push(MakeComponentJSONString(guid));
    return components;
}

GS::Array<GS::UniString> DornavelPalette::GetElementInfos(const GS::Array<API_Neig>& neigs)
{
    GS::Array<GS::UniString> components;
    components.EnsureCapacity(neigs.GetSize());
    for (const API_Neig& neig : neigs)
        components.Push(MakeComponentJSONString(neig.guid));
    return components;
}

GS::Array<API_Element> DornavelPalette::GetElementInfos()
{
    GS::Array<API_Guid> guids;
    if (ACAPI_Element_GetElemList(AllElementTypes, &guids, APIFilt_None, APIVarId_Generic, APINULLGuid) != NoError)
        return {};
    GS::Array<API_Element> elements;
    elements.EnsureCapacity(guids.GetSize());
    for (const API_Guid& guid : guids) {
        API_Element element;
        element.header.guid = guid;
        if (ACAPI_Element_Get(&element) == NoError)
            elements.Push(element);
    }
    return elements;
}

GS::Array<GS::UniString> DornavelPalette::GetSelectedElements()
{
    API_SelectionInfo selectionInfo;
    GS::Array<API_Neig> neigs;
    // A failing query leaves the list empty.
    ACAPI_Selection_Get(&selectionInfo, &neigs, false, false, 0);
    if (selectionInfo.marquee.coords != nullptr) {
        GSHandle marquee = reinterpret_cast<GSHandle>(selectionInfo.marquee.coords);
        BMKillHandle(&marquee);
        selectionInfo.marquee.coords = nullptr;
    }
    return GetElementInfos(neigs);
}

GS::Array<GS::UniString> DornavelPalette::GetElementNames(const GS::Array<GS::UniString>& ifcGuids)
{
    GS::Array<GS::UniString> notFound;
    GS::Array<GS::UniString> names = GetComponentInfos(GetElementsFromJSIfcGuids(ifcGuids, &notFound));
    // Unknown elements come last, named by the text the page gave.
    for (const GS::UniString& ifcGuid : notFound)
        names.Push(MakeComponentJSONString(ifcGuid, GS::UniString()));
    return names;
}
