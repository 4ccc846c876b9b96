// The export preset in the host's IFC add-on: made afresh, then given one mapping per property of
// the mapping read, all taken from the project's first custom property.
#include "AddOnFixture.hpp"
#include "ModelExchange/PropertyMapping.hpp"

#include <fstream>

namespace {

using namespace AddOnTesting;

// Preset() looks the preset up by this pair of strings, so both must match what the add-on sends
// when it makes the preset.
constexpr const char* PresetType = "PropertyMappingExportPreset";
constexpr const char* PresetName = "Dornavel Ifc Property Mapping Export Preset Name";

class ExportPresetTest : public AddOnTest {
protected:
    void SetUp() override
    {
        AddOnTest::SetUp();
        AddElements(2);
    }

    // Groups in the host's order: a built-in one first, then custom ones with `definitions` each.
    void AddPropertyGroups(const std::vector<int>& customDefinitions)
    {
        // The built-in group comes first and has a definition of its own, so code that took the
        // first group of either kind would send TestGuid(501) and be noticed.
        Emulator::PropertyGroup builtIn{TestGuid(500), API_PropertyStaticBuiltInGroupType, "General", {}};
        builtIn.definitions.push_back({TestGuid(501), "Built-in"});
        host.model.GetProject().propertyGroups.push_back(builtIn);
        // Each custom group starts a new hundred and its definitions count up from there: {0, 2}
        // gives an empty group 600, then group 700 with properties 701 and 702. Identities stay
        // distinct as long as a group has fewer than 100 definitions.
        int n = 600;
        for (int count : customDefinitions) {
            Emulator::PropertyGroup custom{TestGuid(n), API_PropertyCustomGroupType, "Custom", {}};
            for (int i = 1; i <= count; ++i)
                custom.definitions.push_back({TestGuid(n + i), "Property " + std::to_string(i)});
            host.model.GetProject().propertyGroups.push_back(custom);
            n += 100;
        }
    }

    struct MappedSet {
        const char* entity;
        const char* set;
        std::vector<std::pair<const char*, UInt32>> properties;  // name and the host's property type
    };
    // The user opens a mapping file of `sets` when the page asks for one: each property one entry
    // of its kind, with a value type and a property of the project to take it from.
    void ReadMapping(const std::vector<MappedSet>& sets)
    {
        // The position in this array is the property type the host uses, so the order matters: 0
        // single, 1 list, 2 bounded, 3 enumerated. A MappedSet may therefore name types 0 to 3
        // only.
        static const char* const kinds[] = {"TypePropertySingleValue", "TypePropertyListValue",
                                            "TypePropertyBoundedValue", "TypePropertyEnumeratedValue"};
        std::string entries;
        for (const MappedSet& mapped : sets) {
            for (const auto& [name, type] : mapped.properties) {
                // Every entry gets the data type IfcLabel, whatever its kind. An empty value type
                // in a mapping is thus the add-on's doing and not a gap in the file.
                entries += std::string("<SchemeProperty IFCEntityType=\"") + mapped.entity + "\" PropertySetName=\"" +
                           mapped.set +
                           "\"><ACPropertyValue PropertyDefinitionGroupName=\"Group\" PropertyDefinitionName=\"Prop\"/>"
                           "<PropertyDef><Name>" +
                           name + "</Name><PropertyType><" + kinds[type] +
                           "/></PropertyType><DataType type=\"IfcLabel\"/></PropertyDef></SchemeProperty>";
            }
        }
        const std::string path = *tempRoot / "mapping.xml";
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the add-on opens it.
        std::ofstream(path, std::ios::binary)
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SchemeItemList>" << entries << "</SchemeItemList>\n";
        // The answer is queued ahead of the call, because the dialog asks for it while
        // OpenMappingFile runs.
        host.ui.fileDialogAnswers.push_back(path);
        ASSERT_EQ(StringOf(CallApi("OpenMappingFile")), path);
    }

    std::vector<std::string> CommandsCalled() const
    {
        std::vector<std::string> commands;
        for (const Emulator::LoggedCall& call : host.calls.GetLog()) {
            if (call.operation == "ACAPI_Command_Call")
                commands.push_back(call.arguments.substr(call.arguments.find(", ") + 2, 4));
        }
        return commands;
    }

    const Emulator::IfcPreset* Preset() { return host.ifcAddOn.FindPreset(PresetType, PresetName); }
};

TEST_F(ExportPresetTest, ThePresetIsMadeAfreshWithItsCommandsInOrder)
{
    Palette();
    EXPECT_TRUE(DornavelPalette::CreatePreset());
    EXPECT_EQ(CommandsCalled(), (std::vector<std::string>{"HAPR", "CRPR"})) << "no preset yet";
    // A mapping is planted in the first preset. Without it the check for empty mappings below
    // would also pass if the old preset were simply kept.
    host.ifcAddOn.FindPreset(PresetType, PresetName)->mappings.push_back({"IfcWall", "Property", "old", {}});

    host.calls.Clear();
    EXPECT_TRUE(DornavelPalette::CreatePreset());
    EXPECT_EQ(CommandsCalled(), (std::vector<std::string>{"HAPR", "CLPR", "CRPR"})) << "an existing preset";
    ASSERT_NE(Preset(), nullptr);
    EXPECT_TRUE(Preset()->mappings.empty()) << "the old preset's mappings went with it";
    EXPECT_EQ(host.ifcAddOn.presets.size(), 1u);

    std::string log;
    for (const Emulator::LoggedCall& call : host.calls.GetLog()) {
        // Each match overwrites the one before, so the loop ends with the arguments of the last
        // command, CRPR.
        if (call.operation == "ACAPI_Command_Call")
            log = call.arguments;
    }
    EXPECT_NE(log.find("1198731108/138575850"), std::string::npos) << log;
    EXPECT_NE(log.find("version 1, silent"), std::string::npos) << log;

    host.calls.InjectFault("ACAPI_Command_Call");
    // Clear empties the log but leaves the injected fault in force, as the refusal expected next
    // shows.
    host.calls.Clear();
    EXPECT_FALSE(DornavelPalette::CreatePreset()) << "the IFC add-on refuses";
    // Once HAPR is refused, neither CLPR nor CRPR follows.
    EXPECT_EQ(CommandsCalled(), std::vector<std::string>{"HAPR"});
}

TEST_F(ExportPresetTest, EveryMappedPropertyBecomesOneMappingFromTheFirstCustomProperty)
{
    AddPropertyGroups({0, 2});  // the first custom group has no property, the second two
    // Two entities with two properties each make four mappings, covering types 0, 3 and 2.
    ReadMapping(
        {{"IfcWall", "Pset_Wall", {{"Width", 0}, {"Kind", 3}}}, {"IfcSlab", "Pset_Slab", {{"Depth", 2}, {"Area", 0}}}});
    ASSERT_TRUE(DornavelPalette::CreatePreset());
    // CreatePreset logged commands of its own. They are dropped here so that the next check sees
    // only what adding mappings sends.
    host.calls.Clear();
    Palette().AddNewPropertyMappingForExport();
    EXPECT_TRUE(CommandsCalled().empty()) << "the first custom group has no property: nothing is sent";

    // Index 0 is the built-in group, so index 1 is the empty group 600. With it gone, group 700
    // becomes the first custom one.
    host.model.GetProject().propertyGroups.erase(host.model.GetProject().propertyGroups.begin() + 1);
    Palette().AddNewPropertyMappingForExport();
    // All four mappings travel in a single command.
    EXPECT_EQ(CommandsCalled(), std::vector<std::string>{"AEPM"});
    ASSERT_NE(Preset(), nullptr);
    const std::vector<Emulator::IfcPropertyMapping>& mappings = Preset()->mappings;
    ASSERT_EQ(mappings.size(), 4u);
    const char* const expected[][4] = {
        {"IfcWall", "Pset_Wall", "Width", "IfcLabel"},
        {"IfcWall", "Pset_Wall", "Kind", ""},
        {"IfcSlab", "Pset_Slab", "Depth", ""},
        {"IfcSlab", "Pset_Slab", "Area", "IfcLabel"},
    };
    // Runs parallel to the rows above: only the two rows of type 0 expect a value type.
    const UInt32 types[] = {0, 3, 2, 0};
    for (std::size_t i = 0; i < 4; ++i) {
        const Emulator::IfcPropertyMapping& mapping = mappings[i];
        EXPECT_EQ(mapping.ifcType, expected[i][0]) << i;
        EXPECT_EQ(mapping.schemeItemToMapType, "Property") << i;
        // TestGuid(701) is the first property of group 700, so neither the built-in 501 nor the
        // second property 702 was taken.
        EXPECT_EQ(mapping.acPropertyGuid, APIGuidToString(TestGuid(701)).ToUtf8()) << i << ": one property for all";
        EXPECT_EQ(mapping.ifcProperty.head.propertySetName.ToUtf8(), expected[i][1]) << i;
        EXPECT_EQ(mapping.ifcProperty.head.propertyName.ToUtf8(), expected[i][2]) << i;
        EXPECT_EQ(UInt32(mapping.ifcProperty.head.propertyType), types[i]) << i;
        EXPECT_EQ(mapping.ifcProperty.singleValue.nominalValue.valueType.ToUtf8(), expected[i][3])
            << i << ": a value type for single values only";
    }
    EXPECT_TRUE(host.moduleCommands.parameterLists.empty()) << "every parameter list was released";
}

TEST_F(ExportPresetTest, WithoutACustomPropertyNoMappingIsSent)
{
    struct Case {
        const char* description;
        std::vector<int> customGroups;
        bool groupsFail;
    };
    // The second case has a group with two properties, so only the refused call can be what stops
    // the mapping.
    const Case cases[] = {
        {"no custom group", {}, false},
        {"the property groups refused", {2}, true},
    };
    for (const Case& c : cases) {
        host.model.GetProject().propertyGroups.clear();
        AddPropertyGroups(c.customGroups);
        // A mapping is read in each round, so that a missing mapping cannot be the reason why
        // nothing is sent.
        ReadMapping({{"IfcWall", "Pset_Wall", {{"Width", 0}}}});
        if (c.groupsFail)
            host.calls.InjectFault("ACAPI_Property_GetPropertyGroups");
        host.calls.Clear();
        Palette().AddNewPropertyMappingForExport();
        EXPECT_TRUE(CommandsCalled().empty()) << c.description;
        // The fault would otherwise stay in force beyond its own case.
        host.calls.ClearFaults();
    }
}

}  // namespace
