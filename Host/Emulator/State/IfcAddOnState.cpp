// The host's IFC add-on.
#include "State/IfcAddOnState.hpp"

namespace Emulator {

void IfcAddOnState::Reset()
{
    // The GUID is fixed, so the default translator has the same identity after every reset.
    API_IFCTranslatorIdentifier general;
    general.name = "General Translator";
    general.guid = APIGuidFromString("6D2C5A61-0E4B-4F0C-9F2A-3C1B7E9D4A01");
    exportTranslators = {general};
    presets.clear();
}

// Type and name must both match, so presets of different types may share a name. The pointer leads
// into the presets vector and is invalid once that vector grows or is cleared.
IfcPreset* IfcAddOnState::FindPreset(const std::string& type, const GS::UniString& name)
{
    for (IfcPreset& preset : presets) {
        if (preset.type == type && preset.name == name)
            return &preset;
    }
    return nullptr;
}

bool IfcAddOnState::IsExportTranslator(const API_IFCTranslatorIdentifier& translator) const
{
    for (const API_IFCTranslatorIdentifier& known : exportTranslators) {
        if (known.guid == translator.guid && known.name == translator.name)
            return true;
    }
    return false;
}

std::vector<const IfcPropertyMapping*> IfcAddOnState::MappingsOf(const API_IFCTranslatorIdentifier& translator) const
{
    std::vector<const IfcPropertyMapping*> mappings;
    for (const IfcPreset& preset : presets) {
        // The null test keeps a preset made without a translator from matching a translator whose
        // GUID is null.
        if (preset.type != PropertyMappingPresetType || preset.translator == APINULLGuid ||
            preset.translator != translator.guid)
            continue;
        // These are pointers into the presets, not copies: use them before presets or their
        // mappings change.
        for (const IfcPropertyMapping& mapping : preset.mappings)
            mappings.push_back(&mapping);
    }
    return mappings;
}

}  // namespace Emulator
