// Module commands of the IFC add-on on parameter lists the host holds, properties of the project,
// and elements created inside undoable commands.
#include "HostFixture.hpp"

#include "MDCLParams.hpp"

namespace {

using HostTesting::TestGuid;

// These tests send module commands to the IFC add-on through ACAPI_Command_Call, with their input
// packed in MDCLParams lists, and judge them both by the returned code and by the state the host
// holds afterwards. The fixture adds one custom property group, GUID 600, with one definition,
// GUID 601, so mappings can name a property that exists or one that does not. The later tests read
// that group back through the property calls, and create elements to check what the undo scope
// allows and records.
const API_ModulID IfcAddOn = {1198731108, 138575850};
const GS::UniString PresetName = "Preset";

class ModuleCommandsTest : public HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        Emulator::PropertyGroup group{TestGuid(600), API_PropertyCustomGroupType, "Custom", {}};
        group.definitions.push_back({TestGuid(601), "Note"});
        // The group is copied into the project here, so its definition has to be in it already; a
        // later change to the local would not reach the project.
        host.model.GetProject().propertyGroups.push_back(group);
    }
    // Hands the list's own handle to the command and returns the host's code unchanged. The
    // defaults fit commands that answer by code alone; a command that also writes an answer needs
    // a result block.
    GSErrCode Call(GSType command, const GSAPI::MDCLParams& parameters, GSPtr result = nullptr, Int32 version = 1)
    {
        return ACAPI_Command_Call(&IfcAddOn, command, version, parameters.GetHandle(), result, true);
    }
    void PresetParameters(GSAPI::MDCLParams* parameters)
    {
        parameters->AddString("presetType", "PropertyMappingExportPreset");
        // The list receives the address of PresetName, not its text, so the string must outlive
        // each list that refers to it. At namespace scope it does.
        parameters->AddPointer("presetName", const_cast<GS::UniString*>(&PresetName));
    }
};

TEST_F(ModuleCommandsTest, ParameterListsHoldNamedValuesUntilReleased)
{
    // The checks compare against this count rather than zero, so handles that were alive before
    // the test do not matter.
    const Int32 handlesBefore = Emulator::LiveHandleCount();
    {
        // The inner block ends the list's life before the handle count is read again.
        GSAPI::MDCLParams list;
        ASSERT_NE(list.GetHandle(), nullptr);
        EXPECT_EQ(Emulator::LiveHandleCount(), handlesBefore + 1);
        int target = 0;
        EXPECT_EQ(list.AddString("text", "value"), NoError);
        EXPECT_EQ(list.AddPointer("pointer", &target), NoError);
        EXPECT_EQ(list.AddBool("flag", true), NoError);
        EXPECT_NE(list.AddString("text", "again"), NoError) << "a name is given once";
        EXPECT_NE(list.AddString("", "no name"), NoError);
        // Five additions were tried, and the repeated and the empty name were refused, which
        // leaves three. The refused repeat also left the first value of "text" in place.
        EXPECT_EQ(list.GetCount(), 3);
        API_MDCLParameter parameter;
        ASSERT_TRUE(list.Get("text", &parameter));
        EXPECT_STREQ(parameter.string_par, "value");
        // "text" was added first and has index 1, so numbering does not start at 0.
        EXPECT_EQ(parameter.index, 1);
        ASSERT_TRUE(list.Get("pointer", &parameter));
        EXPECT_EQ(parameter.ptr_par, &target);
        EXPECT_FALSE(list.Get("missing", &parameter));
    }
    EXPECT_EQ(Emulator::LiveHandleCount(), handlesBefore) << "released with its owner";
    EXPECT_TRUE(host.moduleCommands.parameterLists.empty());
    char* notAList = nullptr;
    // This has the form of a handle but was never given out as a parameter list, so freeing it
    // must be refused.
    GSHandle unknown = &notAList;
    EXPECT_EQ(ACAPI_Goodies(APIAny_FreeMDCLParameterListID, unknown), APIERR_BADPARS);
}

TEST_F(ModuleCommandsTest, PresetsAreMadeRemovedAndGivenMappings)
{
    GSAPI::MDCLParams preset;
    PresetParameters(&preset);
    // Starts as the opposite of the expected answer, so false shows that the command wrote it. The
    // later query starts from false and expects true for the same reason.
    bool exists = true;
    // The code tells only that the query ran; whether the preset exists comes back through the
    // result block.
    EXPECT_EQ(Call(FourCC("HAPR"), preset, reinterpret_cast<GSPtr>(&exists)), NoError);
    EXPECT_FALSE(exists);
    EXPECT_NE(Call(FourCC("CLPR"), preset), NoError) << "nothing to remove";
    EXPECT_EQ(Call(FourCC("CRPR"), preset), NoError);
    EXPECT_NE(Call(FourCC("CRPR"), preset), NoError) << "made once";
    EXPECT_EQ(Call(FourCC("HAPR"), preset, reinterpret_cast<GSPtr>(&exists)), NoError);
    EXPECT_TRUE(exists);
    EXPECT_EQ(Call(FourCC("HAPR"), preset), APIERR_BADPARS) << "no result block";
    EXPECT_EQ(Call(FourCC("HAPR"), preset, reinterpret_cast<GSPtr>(&exists), 2), APIERR_MODULCMDNOTSUPPORTED);
    EXPECT_EQ(Call(FourCC("XXXX"), preset), APIERR_MODULCMDNOTSUPPORTED);
    const API_ModulID other = {1, 2};
    // The result is null here too, which for the add-on's own id gives APIERR_BADPARS, so this
    // code shows that the module is checked first.
    EXPECT_EQ(ACAPI_Command_Call(&other, FourCC("HAPR"), 1, preset.GetHandle(), nullptr, true),
              APIERR_MODULNOTINSTALLED);

    API_IFCProperty property;
    property.head.propertySetName = "Pset";
    property.head.propertyName = "Width";
    const std::string definition = APIGuidToString(TestGuid(601)).ToUtf8();
    GSAPI::MDCLParams good, unknownProperty;
    const std::string unknownDefinition = APIGuidToString(TestGuid(999)).ToUtf8();
    // Both lists get the same four parameters and differ only in the property GUID: 601 is in the
    // project, 999 is not.
    for (const auto& [list, guid] : {std::pair<GSAPI::MDCLParams*, const std::string*>{&good, &definition},
                                     {&unknownProperty, &unknownDefinition}}) {
        list->AddString("ifcType", "IfcWall");
        list->AddString("schemeItemToMapType", "Property");
        list->AddString("acPropertyGuid", guid->c_str());
        list->AddPointer("ifcProperty", &property);
    }
    // The refused round must come first. With both lists the preset stays at 0 mappings, then the
    // good one alone brings it to 1; in the other order the refused round would find 1 already
    // there.
    for (const bool withUnknown : {true, false}) {
        GS::Array<GSHandle> handles = {good.GetHandle()};
        if (withUnknown)
            handles.Push(unknownProperty.GetHandle());
        GSAPI::MDCLParams command;
        command.AddPointer("presetName", const_cast<GS::UniString*>(&PresetName));
        command.AddPointer("newMappings", &handles);
        EXPECT_EQ(Call(FourCC("AEPM"), command), withUnknown ? APIERR_BADPARS : NoError);
        EXPECT_EQ(host.ifcAddOn.presets[0].mappings.size(), withUnknown ? 0u : 1u)
            << (withUnknown ? "all or nothing" : "added");
    }
    // The preset goes even though it now holds a mapping.
    EXPECT_EQ(Call(FourCC("CLPR"), preset), NoError);
    EXPECT_TRUE(host.ifcAddOn.presets.empty());
}

TEST_F(ModuleCommandsTest, PropertyGroupsAndDefinitionsComeFromTheProject)
{
    GS::Array<API_PropertyGroup> groups;
    ASSERT_EQ(ACAPI_Property_GetPropertyGroups(groups), NoError);
    ASSERT_EQ(groups.GetSize(), 1u);
    EXPECT_EQ(groups[0].groupType, API_PropertyCustomGroupType);
    GS::Array<API_PropertyDefinition> definitions;
    ASSERT_EQ(ACAPI_Property_GetPropertyDefinitions(groups[0].guid, definitions), NoError);
    ASSERT_EQ(definitions.GetSize(), 1u);
    EXPECT_EQ(definitions[0].guid, TestGuid(601));
    // The fixture gives the definition only a GUID and a name, so this value must come from the
    // group that holds it.
    EXPECT_EQ(definitions[0].groupGuid, TestGuid(600));
    EXPECT_EQ(ACAPI_Property_GetPropertyDefinitions(TestGuid(1), definitions), APIERR_BADID);
}

TEST_F(ModuleCommandsTest, ElementsAreCreatedInsideUndoableCommandsOnly)
{
    AddElements(1);
    API_Element record;
    record.header.guid = TestGuid(1);
    ASSERT_EQ(ACAPI_Element_Get(&record), NoError);
    EXPECT_TRUE(record.geometry.hasBody);

    EXPECT_EQ(ACAPI_Element_Create(&record, nullptr), APIERR_NEEDSUNDOSCOPE);
    ASSERT_EQ(host.calls.TakeMisuses().size(), 1u);

    API_Guid created;
    EXPECT_EQ(ACAPI_CallUndoableCommand("Create Element",
                                        [&]() -> GSErrCode {
                                            // Creation writes the new element's GUID into the
                                            // header it is given. Working on a copy keeps the
                                            // source GUID in record for the commands that follow.
                                            API_Element copy = record;
                                            const GSErrCode err = ACAPI_Element_Create(&copy, nullptr);
                                            created = copy.header.guid;
                                            return err;
                                        }),
              NoError);
    ASSERT_EQ(host.model.GetProject().elements.size(), 2u);
    const Emulator::Element& copy = host.model.GetProject().elements[1];
    EXPECT_EQ(copy.guid, created);
    EXPECT_NE(copy.guid, TestGuid(1));
    EXPECT_EQ(copy.box.xMin, 1.0);
    ASSERT_EQ(host.undo.steps.size(), 1u);
    EXPECT_EQ(host.undo.steps[0].title.ToUtf8(), "Create Element");
    EXPECT_EQ(host.undo.steps[0].createdElements, std::vector<API_Guid>{created});

    // A command that fails is undone: its element goes, no step is recorded.
    EXPECT_EQ(ACAPI_CallUndoableCommand("Failing",
                                        [&]() -> GSErrCode {
                                            API_Element copy = record;
                                            // The element is created, but the command's own return
                                            // value decides: APIERR_GENERAL takes it back, leaving
                                            // 2 elements and 1 step as before.
                                            ACAPI_Element_Create(&copy, nullptr);
                                            return APIERR_GENERAL;
                                        }),
              APIERR_GENERAL);
    EXPECT_EQ(host.model.GetProject().elements.size(), 2u);
    EXPECT_EQ(host.undo.steps.size(), 1u);

    // The creation runs inside a command, so the refusal comes from the type and not from a
    // missing undo scope.
    record.header.typeID = API_ZombieElemID;
    EXPECT_EQ(ACAPI_CallUndoableCommand("Unknown type",
                                        [&]() -> GSErrCode { return ACAPI_Element_Create(&record, nullptr); }),
              APIERR_BADPARS);
}

}  // namespace
