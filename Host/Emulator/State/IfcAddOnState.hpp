// The host's IFC add-on: its export translators and the export presets other add-ons made through
// its module commands, each with the property mappings added to it.
#pragma once

#include "APIdefs.hpp"

#include <string>
#include <vector>

namespace Emulator {

// One property mapping of a preset, as the command that added it gave it.
struct IfcPropertyMapping {
    std::string ifcType;
    std::string schemeItemToMapType;
    std::string acPropertyGuid;
    API_IFCProperty ifcProperty;
};

struct IfcPreset {
    std::string type;
    GS::UniString name;
    std::vector<IfcPropertyMapping> mappings;  // in the order they were added
    // The export translator the preset belongs to: the default one (the first the add-on lists)
    // when the preset was made; null when it had none. Its IFC saves write the preset's mappings.
    API_Guid translator;
};

class IfcAddOnState {
public:
    // The module identity under which the IFC add-on's commands are called.
    static constexpr UInt32 DeveloperId = 1198731108;
    static constexpr UInt32 LocalId = 138575850;

    // One export translator, the host's default; no presets.
    void Reset();

    std::vector<API_IFCTranslatorIdentifier> exportTranslators;  // 'GIET' lists them in this order
    std::vector<IfcPreset> presets;

    IfcPreset* FindPreset(const std::string& type, const GS::UniString& name);
    bool IsExportTranslator(const API_IFCTranslatorIdentifier& translator) const;
    // The property mappings an IFC save with `translator` writes: those of its property-mapping
    // export presets, preset by preset in the order they were made.
    std::vector<const IfcPropertyMapping*> MappingsOf(const API_IFCTranslatorIdentifier& translator) const;

    // The preset type whose mappings IFC saves write.
    static constexpr const char* PropertyMappingPresetType = "PropertyMappingExportPreset";
};

}  // namespace Emulator
