// The host's IFC add-on.
#include "State/IfcAddOnState.hpp"

namespace Emulator {

void IfcAddOnState::Reset()
{
    API_IFCTranslatorIdentifier general;
    general.name = "General Translator";
    general.guid = APIGuidFromString("6D2C5A61-0E4B-4F0C-9F2A-3C1B7E9D4A01");
    exportTranslators = {general};
    presets.clear();
}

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

}  // namespace Emulator
