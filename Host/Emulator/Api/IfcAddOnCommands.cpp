// The IFC add-on's module commands on export presets: 'HAPR' has preset, 'CLPR' clear (remove)
// preset, 'CRPR' create preset, 'AEPM' add export property mappings. Each checks its parameter
// list as the add-on does and changes nothing when it refuses.
#include "Api/ModuleCommands.hpp"

namespace Emulator {

namespace {

constexpr const char* PropertyMappingPresetType = IfcAddOnState::PropertyMappingPresetType;

// A parameter of another type counts as missing, so a caller that gets a pointer back may read the
// value field of the type it asked for. The type check matters because a changed parameter can
// still hold an old value in another field.
const ModuleParameter* Parameter(const ParameterList* list, const char* name, API_MDCLParTypeID type)
{
    // A null list is accepted, so a handle that names no list ends as a missing parameter in the
    // caller's own checks.
    if (list == nullptr)
        return nullptr;
    const ModuleParameter* parameter = list->Find(name);
    return parameter != nullptr && parameter->type == type ? parameter : nullptr;
}

// The preset's type and name of 'HAPR', 'CLPR' and 'CRPR'; false when the list lacks them.
bool PresetOf(const ParameterList* list, std::string* type, GS::UniString* name)
{
    // The two arrive differently: the type as a plain string, the name as a pointer to a
    // GS::UniString that the caller owns and that is copied here.
    const ModuleParameter* presetType = Parameter(list, "presetType", MDCLPar_string);
    const ModuleParameter* presetName = Parameter(list, "presetName", MDCLPar_pointer);
    if (presetType == nullptr || presetType->stringValue.empty() || presetName == nullptr ||
        presetName->pointerValue == nullptr)
        return false;
    *type = presetType->stringValue;
    *name = *static_cast<const GS::UniString*>(presetName->pointerValue);
    // An empty name is refused only after both outputs are written, so they mean something only
    // when the result is true.
    return !name->IsEmpty();
}

// Both answers are a success: the return code tells whether the question was well formed, and the
// bool in resultData whether the preset exists. resultData must therefore point to a bool.
GSErrCode HasPreset(Host& host, ParameterList* list, GSPtr resultData)
{
    std::string type;
    GS::UniString name;
    if (!PresetOf(list, &type, &name) || resultData == nullptr)
        return APIERR_BADPARS;
    *reinterpret_cast<bool*>(resultData) = host.ifcAddOn.FindPreset(type, name) != nullptr;
    return NoError;
}

// Removes the preset together with the mappings added to it. Type and name must both match; a pair
// that is not found gives APIERR_BADNAME and leaves the presets as they were.
GSErrCode ClearPreset(Host& host, ParameterList* list, GSPtr)
{
    std::string type;
    GS::UniString name;
    if (!PresetOf(list, &type, &name))
        return APIERR_BADPARS;
    std::vector<IfcPreset>& presets = host.ifcAddOn.presets;
    for (auto preset = presets.begin(); preset != presets.end(); ++preset) {
        if (preset->type == type && preset->name == name) {
            // Erasing invalidates the loop's iterator, so the function has to return straight
            // after it.
            presets.erase(preset);
            return NoError;
        }
    }
    return APIERR_BADNAME;
}

GSErrCode CreatePreset(Host& host, ParameterList* list, GSPtr)
{
    std::string type;
    GS::UniString name;
    if (!PresetOf(list, &type, &name))
        return APIERR_BADPARS;
    // A name is used once per type: an existing preset must be removed first.
    if (host.ifcAddOn.FindPreset(type, name) != nullptr)
        return APIERR_BADNAME;
    // A new preset belongs to the IFC add-on's default export translator, the first it lists.
    const std::vector<API_IFCTranslatorIdentifier>& translators = host.ifcAddOn.exportTranslators;
    // The mapping list starts empty and is filled by AddExportPropertyMappings. Without export
    // translators the preset gets the null GUID instead of a translator's.
    host.ifcAddOn.presets.push_back(IfcPreset{type, name, {}, translators.empty() ? APINULLGuid : translators[0].guid});
    return NoError;
}

// True when the text is a GUID of a property definition in one of the project's property groups.
// Text that does not convert and the null GUID are refused before the search.
bool IsPropertyDefinition(const Host& host, const std::string& text)
{
    GS::Guid guid;
    if (guid.ConvertFromString(text.c_str()) != NoError || guid.IsNull())
        return false;
    const API_Guid wanted = GSGuid2APIGuid(guid);
    for (const PropertyGroup& group : host.model.GetProject().propertyGroups) {
        for (const PropertyDefinition& definition : group.definitions) {
            if (definition.guid == wanted)
                return true;
        }
    }
    return false;
}

// Appends mappings to a preset that must already exist under PropertyMappingPresetType; a missing
// one is not created but gives APIERR_BADNAME.
GSErrCode AddExportPropertyMappings(Host& host, ParameterList* list, GSPtr)
{
    const ModuleParameter* presetName = Parameter(list, "presetName", MDCLPar_pointer);
    const ModuleParameter* newMappings = Parameter(list, "newMappings", MDCLPar_pointer);
    if (presetName == nullptr || presetName->pointerValue == nullptr || newMappings == nullptr ||
        newMappings->pointerValue == nullptr)
        return APIERR_BADPARS;
    IfcPreset* preset = host.ifcAddOn.FindPreset(PropertyMappingPresetType,
                                                 *static_cast<const GS::UniString*>(presetName->pointerValue));
    if (preset == nullptr)
        return APIERR_BADNAME;

    // All or nothing: every mapping is checked before any is added.
    std::vector<IfcPropertyMapping> added;
    // Each array item is itself the handle of a parameter list, filled like the outer one. If the
    // third of three mappings is bad, the first two have only reached the local vector and the
    // preset keeps what it had.
    for (GSHandle handle : *static_cast<const GS::Array<GSHandle>*>(newMappings->pointerValue)) {
        const ParameterList* mapping = host.moduleCommands.FindList(handle);
        const ModuleParameter* ifcType = Parameter(mapping, "ifcType", MDCLPar_string);
        const ModuleParameter* kind = Parameter(mapping, "schemeItemToMapType", MDCLPar_string);
        const ModuleParameter* property = Parameter(mapping, "acPropertyGuid", MDCLPar_string);
        const ModuleParameter* ifcProperty = Parameter(mapping, "ifcProperty", MDCLPar_pointer);
        // "Property" is the one kind accepted. The GUID text is only checked for presence here, as
        // IsPropertyDefinition refuses text that is no GUID.
        if (ifcType == nullptr || ifcType->stringValue.empty() || kind == nullptr || kind->stringValue != "Property" ||
            property == nullptr || ifcProperty == nullptr || ifcProperty->pointerValue == nullptr)
            return APIERR_BADPARS;
        if (!IsPropertyDefinition(host, property->stringValue))
            return APIERR_BADPARS;
        const auto& record = *static_cast<const API_IFCProperty*>(ifcProperty->pointerValue);
        // The cast to unsigned lets one comparison cover both ends of the range: a type of -1
        // becomes 4294967295 and fails like one that is too large.
        if (record.head.propertySetName.IsEmpty() || record.head.propertyName.IsEmpty() ||
            UInt32(record.head.propertyType) > UInt32(API_IFCPropertyTableValueType))
            return APIERR_BADPARS;
        added.push_back(IfcPropertyMapping{ifcType->stringValue, kind->stringValue, property->stringValue, record});
    }
    // New mappings go behind the existing ones and repeats are not filtered out. When an IFC file
    // is saved, PropertySetsOf keeps the first mapping it meets for a property name within a set.
    preset->mappings.insert(preset->mappings.end(), added.begin(), added.end());
    return NoError;
}

}  // namespace

// The codes ACAPI_Command_Call can reach in this add-on; a new command needs a row here. The map
// is built on the first call and lives until the program ends, so the reference stays valid.
const std::map<GSType, ModuleCommandProc*>& IfcAddOnCommands()
{
    static const std::map<GSType, ModuleCommandProc*> commands = {
        {FourCC("HAPR"), HasPreset},
        {FourCC("CLPR"), ClearPreset},
        {FourCC("CRPR"), CreatePreset},
        {FourCC("AEPM"), AddExportPropertyMappings},
    };
    return commands;
}

}  // namespace Emulator
