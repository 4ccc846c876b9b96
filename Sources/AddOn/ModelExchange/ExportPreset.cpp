// The add-on's export preset in the host's IFC add-on, made afresh and given one property mapping
// per mapped property, through the IFC add-on's module commands. Main thread.
#include "Palette/DornavelPalette.hpp"

#include "MDCLParams.hpp"
#include "ModelExchange/PropertyMapping.hpp"
#include "ModelExchange/ModelExchangeConstants.hpp"
#include "Palette/MainThread.hpp"

namespace {

const API_ModulID IfcAddOn = {IfcAddOnDeveloperId, IfcAddOnLocalId};

GSErrCode CallIfcCommand(GSType command, const GSAPI::MDCLParams& parameters, GSPtr resultData = nullptr)
{
    return ACAPI_Command_Call(&IfcAddOn, command, IfcCommandVersion, parameters.GetHandle(), resultData,
                              IfcCommandsSilent);
}

// Text values of the parameter lists: C strings in the host's default character code.
std::string CText(const GS::UniString& text)
{
    return text.ToCStr().ToString();
}

}  // namespace

bool DornavelPalette::CreatePreset()
{
    DORNAVEL_ASSERT_MAIN_THREAD();
    const GS::UniString presetName(PresetName);
    GSAPI::MDCLParams parameters;
    parameters.AddString("presetType", PresetType);
    parameters.AddPointer("presetName", const_cast<GS::UniString*>(&presetName));

    bool exists = false;
    if (CallIfcCommand(HasPresetCommand, parameters, reinterpret_cast<GSPtr>(&exists)) != NoError)
        return false;
    // Mappings of earlier exports go with the old preset.
    if (exists && CallIfcCommand(ClearPresetCommand, parameters) != NoError)
        return false;
    return CallIfcCommand(CreatePresetCommand, parameters) == NoError;
}

void DornavelPalette::AddNewPropertyMappingForExport()
{
    DORNAVEL_ASSERT_MAIN_THREAD();
    GS::Array<API_PropertyGroup> groups;
    if (ACAPI_Property_GetPropertyGroups(groups) != NoError)
        return;
    const API_PropertyGroup* customGroup = nullptr;
    for (const API_PropertyGroup& group : groups) {
        if (group.groupType == API_PropertyCustomGroupType) {
            customGroup = &group;
            break;
        }
    }
    if (customGroup == nullptr)
        return;
    GS::Array<API_PropertyDefinition> definitions;
    if (ACAPI_Property_GetPropertyDefinitions(customGroup->guid, definitions) != NoError || definitions.IsEmpty())
        return;
    // Every mapping takes its value from this one property; the group and property names of the
    // mapping file are not looked up.
    const GS::UniString acPropertyGuid = APIGuidToString(definitions[0].guid);

    GS::Array<GSHandle> handles;
    GS::Array<GS::Owner<GSAPI::MDCLParams>> lists;
    GS::Array<GS::Owner<API_IFCProperty>> properties;
    for (const SchemeProperty& entry : *propertyMaps)
        AddMappingProperty(entry, acPropertyGuid, &handles, &lists, &properties);

    const GS::UniString presetName(PresetName);
    GSAPI::MDCLParams command;
    command.AddPointer("presetName", const_cast<GS::UniString*>(&presetName));
    command.AddPointer("newMappings", &handles);
    // What the IFC add-on makes of the mappings is its own matter: the export goes on regardless.
    CallIfcCommand(AddExportPropertyMappingsCommand, command);
    // The lists and records are released here, by their owners, after the command.
}

void DornavelPalette::AddMappingProperty(SchemeProperty entry, const GS::UniString& acPropertyGuid,
                                         GS::Array<GSHandle>* handles, GS::Array<GS::Owner<GSAPI::MDCLParams>>* lists,
                                         GS::Array<GS::Owner<API_IFCProperty>>* properties)
{
    if (entry.maps == nullptr)
        return;
    const std::string ifcType = CText(entry.ifcEntityType);
    const std::string propertyGuid = CText(acPropertyGuid);
    for (const PropertyMapData& record : *entry.maps) {
        auto list = std::make_unique<GSAPI::MDCLParams>();
        list->AddString("ifcType", ifcType.c_str());
        list->AddString("schemeItemToMapType", MappingKind);
        list->AddString("acPropertyGuid", propertyGuid.c_str());

        auto property = std::make_unique<API_IFCProperty>();
        property->head.propertySetName = entry.propertySetName;
        property->head.propertyName = record.ifcPropertyName;
        property->head.propertyType = API_IFCPropertyType(record.propertyType);
        if (record.propertyType == API_IFCPropertySingleValueType)
            property->singleValue.nominalValue.valueType = record.ifcValueType;
        list->AddPointer("ifcProperty", property.get());

        handles->Push(list->GetHandle());
        lists->Push(std::move(list));
        properties->Push(std::move(property));
    }
}
