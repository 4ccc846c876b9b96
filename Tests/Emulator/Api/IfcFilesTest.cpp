// 'SAVE' and 'OPEN' of IFC files (type 41): the project or an element list written as IFC4, with
// polygon outlines and the property sets the translator's presets map, read back by the emulator
// and by web-ifc with the same products; IFC files opened as the project, what cannot be read in
// them passed over and named, files nested too deep refused.
#include "HostFixture.hpp"
#include "IfcTestFiles.hpp"
#include "WebIfcReader.hpp"

#include "Ifc/IfcWriter.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using HostTesting::TestGuid;

// Falls back to an empty identifier when the list is empty. A failed call is recorded with EXPECT,
// because the ASSERT macros return without a value and cannot be used in a function that returns
// one.
API_IFCTranslatorIdentifier FirstTranslator()
{
    GS::Array<API_IFCTranslatorIdentifier> translators;
    EXPECT_EQ(ACAPI_Goodies(APIAny_GetIFCExportTranslatorsListID, &translators), NoError);
    return translators.IsEmpty() ? API_IFCTranslatorIdentifier() : translators[0];
}

// Why web-ifc cannot run, the empty text when it can. Without Node.js the test is skipped; with
// it, a missing web-ifc is a broken setup and fails the test.
std::string WebIfcUnavailable()
{
    std::string why;
    if (WebIfcTesting::WebIfcAvailable(&why))
        return std::string();
    // The shell's command -v exits with 0 when node is found. The failure is recorded here and the
    // reason still returned, so the calling test leaves at its skip but counts as failed.
    if (std::system("command -v node >/dev/null 2>&1") == 0)
        ADD_FAILURE() << why;
    return why;
}

class IfcFilesTest : public HostTest {
protected:
    // The parameter blocks hold pointers to the locals here, which is enough because they live
    // until the call returns. Leaving out the translator or the list is how the tests below
    // provoke refusals.
    GSErrCode Save(const std::string& path, API_IFCElementSubset subset, GS::Array<API_Guid>* elements = nullptr,
                   bool withTranslator = true)
    {
        IO::Location file{GS::UniString(path)};
        API_FileSavePars pars;
        pars.fileTypeID = APIFType_IfcFile;
        pars.file = &file;
        API_SavePars_Ifc ifc;
        if (withTranslator)
            ifc.translatorIdentifier = FirstTranslator();
        ifc.subset = subset;
        ifc.elementsToIfcExport = elements;
        return ACAPI_Automate(APIDo_SaveID, &pars, &ifc);
    }
    GSErrCode Open(const std::string& path)
    {
        IO::Location file{GS::UniString(path)};
        API_FileOpenPars pars;
        pars.fileTypeID = APIFType_IfcFile;
        pars.file = &file;
        return ACAPI_Automate(APIDo_OpenID, &pars);
    }
};

TEST_F(IfcFilesTest, ASavedProjectOpensWithTheSameIdentitiesNamesAndBoxes)
{
    // The two arrays go together by position, element n taking entry n - 1 of both; a type added
    // to one must be added to the other, and the loop's bound of 10 raised.
    const char* const types[] = {"Wall", "Slab", "Column", "Beam", "Window", "Door", "Object", "Roof", "Zone", "Stair"};
    const API_ElemTypeID typeIds[] = {API_WallID, API_SlabID,   API_ColumnID, API_BeamID, API_WindowID,
                                      API_DoorID, API_ObjectID, API_RoofID,   API_ZoneID, API_StairID};
    for (int n = 1; n <= 10; ++n) {
        // The name is split before its last letter because a hex escape takes in every hex digit
        // after it: joined, the e would become part of \x9F. The umlaut and sharp s test that
        // other characters than ASCII survive the file.
        Emulator::Element& element = AddElement(n,
                                                "ID-" + std::to_string(n) +
                                                    " gr\xC3\xBC\xC3\x9F"
                                                    "e",
                                                typeIds[n - 1]);
        element.typeName = types[n - 1];
        // Element 2, for example, gets x 3 to 4 and z 0.5 to 3. The lower z reaches 2.5 at n = 10
        // and so stays below 3, which keeps each body from being flat or upside down.
        element.box = {n * 1.5, -2.0, 0.25 * n, n * 1.5 + 1, 0.5, 3.0};
    }
    AddElement(11, "no body").has3D = false;
    AddElement(12, "external").externalIfcId = TestGuid(900);
    host.model.GetProject().name = "Round trip";
    // A copy and not a reference, since opening the file replaces the project that this is
    // compared with.
    const Emulator::Project saved = host.model.GetProject();

    const std::string path = *tempRoot / "round.ifc";
    ASSERT_EQ(Save(path, API_IFCSubset_EntireProject), NoError);
    ASSERT_EQ(Open(path), NoError);
    const Emulator::Project& opened = host.model.GetProject();
    // The name comes from the file, round.ifc, and not from the saved project's name, Round trip.
    EXPECT_EQ(opened.name.ToUtf8(), "round");
    ASSERT_EQ(opened.elements.size(), saved.elements.size());
    for (std::size_t i = 0; i < saved.elements.size(); ++i) {
        const Emulator::Element& before = saved.elements[i];
        const Emulator::Element& after = opened.elements[i];
        // An element with an external identifier is written under it and opens with it as its
        // guid: element 12 comes back as guid 900. The others keep their own.
        const API_Guid identity = before.externalIfcId != APINULLGuid ? before.externalIfcId : before.guid;
        EXPECT_EQ(after.guid, identity) << i << ": the element's IFC GlobalId";
        EXPECT_EQ(after.type, before.type) << i;
        EXPECT_EQ(after.id, before.id) << i;
        EXPECT_EQ(after.has3D, before.has3D) << i;
        if (before.has3D) {
            // The coordinates pass through decimal text in the file, so they are compared with a
            // tolerance.
            EXPECT_NEAR(after.box.xMin, before.box.xMin, 1e-9) << i;
            EXPECT_NEAR(after.box.zMin, before.box.zMin, 1e-9) << i;
            EXPECT_NEAR(after.box.xMax, before.box.xMax, 1e-9) << i;
            EXPECT_NEAR(after.box.yMax, before.box.yMax, 1e-9) << i;
            EXPECT_NEAR(after.box.zMax, before.box.zMax, 1e-9) << i;
        }
    }

    // The emulator's own round trip is fully checked by now. What follows reads the same file with
    // a second, independent reader, so that a mistake shared by the emulator's writer and reader
    // would be caught.
    if (const std::string why = WebIfcUnavailable(); !why.empty())
        GTEST_SKIP() << why;
    const auto found = WebIfcTesting::WebIfcProducts(path, tempRoot->Path());
    ASSERT_EQ(found.size(), saved.elements.size());
    for (const Emulator::Element& element : opened.elements) {
        // The products are keyed by GlobalId text, so each guid is turned into that form to find
        // its product.
        const auto product = found.find(Emulator::IfcGuidFromGuid(element.guid));
        ASSERT_NE(product, found.end()) << element.id.ToUtf8();
        EXPECT_EQ(product->second["name"], element.id.ToUtf8());
    }
}

TEST_F(IfcFilesTest, AnElementListSavesOnlyItsElements)
{
    AddElements(4);
    // Element 3 is listed twice and before 1. It is written once, and the file follows the list's
    // order, not the project's: 3, then 1.
    GS::Array<API_Guid> listed = {TestGuid(3), TestGuid(1), TestGuid(3)};
    const std::string path = *tempRoot / "listed.ifc";
    ASSERT_EQ(Save(path, API_IFCSubset_ElementList, &listed), NoError);
    ASSERT_EQ(Open(path), NoError);
    ASSERT_EQ(host.model.GetProject().elements.size(), 2u);
    EXPECT_EQ(host.model.GetProject().elements[0].guid, TestGuid(3));
    EXPECT_EQ(host.model.GetProject().elements[1].guid, TestGuid(1));
}

TEST_F(IfcFilesTest, SavesTheHostCannotMakeAreRefusedAndWriteNothing)
{
    AddElements(2);
    // One known element and one unknown: the whole save must be refused, not shortened to the
    // element that exists.
    GS::Array<API_Guid> unknown = {TestGuid(1), TestGuid(77)};
    const std::string path = *tempRoot / "refused.ifc";
    EXPECT_EQ(Save(path, API_IFCSubset_ElementList, &unknown), APIERR_BADID) << "an element the project lacks";
    EXPECT_EQ(Save(path, API_IFCSubset_ElementList, nullptr), APIERR_BADPARS) << "subset 6 without its list";
    EXPECT_EQ(Save(path, API_IFCElementSubset(3), nullptr), APIERR_BADPARS) << "an unknown subset";
    EXPECT_EQ(Save(path, API_IFCSubset_EntireProject, nullptr, false), APIERR_BADPARS) << "no translator";
    EXPECT_NE(Save(*tempRoot / "missing/folder.ifc", API_IFCSubset_EntireProject), NoError) << "no such folder";
    IO::Location file{GS::UniString(path)};
    API_FileSavePars pars;
    pars.fileTypeID = APIFType_IfcFile;
    pars.file = &file;
    // Built by hand because Save passes the IFC parameters along in each case, and here they have
    // to be missing.
    EXPECT_EQ(ACAPI_Automate(APIDo_SaveID, &pars), APIERR_BADPARS) << "no IFC parameters";
    // Checked after the refusals for this path, so it also rules out an empty or partly written
    // file being left behind.
    EXPECT_FALSE(std::filesystem::exists(path));

    host.ifcAddOn.exportTranslators.clear();
    // Starts with one entry, so the check shows the call empties the list. Having no translators
    // is a success with nothing in it, which is the case FirstTranslator covers with its fallback.
    GS::Array<API_IFCTranslatorIdentifier> translators = {API_IFCTranslatorIdentifier()};
    EXPECT_EQ(ACAPI_Goodies(APIAny_GetIFCExportTranslatorsListID, &translators), NoError);
    EXPECT_TRUE(translators.IsEmpty());
}

TEST_F(IfcFilesTest, TheHouseOpensWithItsWallsSlabsWindowsAndDoors)
{
    const std::string house = std::string(DORNAVEL_SHARED_DATA_DIR) + "/AC20-FZK-Haus.ifc";
    if (!std::filesystem::exists(house))
        GTEST_SKIP() << "the shared test house is absent";
    AddElements(2);
    // Selects an element of the project about to be replaced; the selection must be empty after
    // opening, as its element is gone.
    host.model.SetSelection({TestGuid(1)});
    ASSERT_EQ(Open(house), NoError);
    std::map<API_ElemTypeID, int> counts;
    for (const Emulator::Element& element : host.model.GetProject().elements) {
        ++counts[element.type];
        EXPECT_TRUE(element.has3D) << element.id.ToUtf8();
    }
    // Reading the map with [] gives 0 for a type that was not found, so a missing type shows as a
    // wrong count.
    EXPECT_EQ(counts[API_WallID], 13);
    EXPECT_EQ(counts[API_SlabID], 4);
    EXPECT_EQ(counts[API_WindowID], 11);
    EXPECT_EQ(counts[API_DoorID], 5);
    EXPECT_TRUE(host.model.GetSelection().empty());
    EXPECT_EQ(host.model.GetProject().name.ToUtf8(), "AC20-FZK-Haus");
}

TEST_F(IfcFilesTest, AFileThatDoesNotOpenKeepsTheProject)
{
    AddElements(2);
    const std::string path = *tempRoot / "truncated.ifc";
    std::FILE* file = std::fopen(path.c_str(), "w");
    // Begins like a STEP file and ends inside the header, so the failure comes from the content;
    // the absent file below fails with the same code.
    std::fputs("ISO-10303-21;\nHEADER;\n", file);
    std::fclose(file);
    EXPECT_EQ(Open(path), APIERR_GENERAL);
    EXPECT_EQ(Open(*tempRoot / "absent.ifc"), APIERR_GENERAL);
    EXPECT_EQ(host.model.GetProject().elements.size(), 2u);
}

// The host's side is the same in each mapping, property 601, and the IFC side varies. A test that
// uses it has to give the project a property with that guid.
Emulator::IfcPropertyMapping Mapping(const char* ifcType, const char* set, const char* name, API_IFCPropertyType kind,
                                     const char* valueType)
{
    Emulator::IfcPropertyMapping mapping;
    mapping.ifcType = ifcType;
    mapping.schemeItemToMapType = "Property";
    mapping.acPropertyGuid = APIGuidToString(TestGuid(601)).ToUtf8();
    mapping.ifcProperty.head.propertySetName = set;
    mapping.ifcProperty.head.propertyName = name;
    mapping.ifcProperty.head.propertyType = kind;
    mapping.ifcProperty.singleValue.nominalValue.valueType = valueType;
    return mapping;
}

// Each element whose type a mapping of the translator's presets names gets the mapped property
// set, holding the element's value of the mapped property typed as the mapping says.
TEST_F(IfcFilesTest, TheSaveWritesTheMappedPropertiesOfItsTranslatorsPresets)
{
    Emulator::PropertyGroup group{TestGuid(600), API_PropertyCustomGroupType, "Dornavel", {}};
    group.definitions.push_back({TestGuid(601), "Export Note"});
    host.model.GetProject().propertyGroups.push_back(group);
    const API_Guid note = TestGuid(601);
    // Each element covers one outcome, and all values sit under the same property. What reaches
    // the file is thus decided by the element's type, the mapping and whether the value fits the
    // mapped type.
    AddElement(1, "W-1", API_WallID).properties[note] = std::string("Load-bearing");
    AddElement(2, "S-1", API_SlabID).properties[note] = 0.3;
    AddElement(3, "S-2", API_SlabID).properties[note] = std::string("thick");  // no length: left out
    AddElement(4, "S-3", API_SlabID);                                          // no value: no set
    AddElement(5, "C-1", API_ColumnID).properties[note] = std::int64_t(4);     // no mapping names columns
    AddElement(6, "Z-1", API_ZoneID).properties[note] = true;

    // The preset belongs to a translator by guid, and its type name marks it as one for property
    // export; the save goes by both.
    Emulator::IfcPreset preset{"PropertyMappingExportPreset", "Preset", {}, FirstTranslator().guid};
    // Element 1 fits both wall types, but the name Note is taken from the first row, so it is
    // written as IFCLABEL and not as the IFCTEXT of the third. IFCSLAB in capitals still fits the
    // slabs, so upper and lower case do not matter.
    preset.mappings = {
        Mapping("IfcWall", "Pset_Wall", "Note", API_IFCPropertySingleValueType, "IfcLabel"),
        Mapping("IfcWall", "Pset_Wall", "Fire Rating", API_IFCPropertyEnumeratedValueType, ""),
        // A subtype the host reads as a wall names walls too; its name is taken once.
        Mapping("IfcWallStandardCase", "Pset_Wall", "Note", API_IFCPropertySingleValueType, "IfcText"),
        Mapping("IFCSLAB", "Pset_Slab", "Depth", API_IFCPropertySingleValueType, "IfcPositiveLengthMeasure"),
        Mapping("IfcSpace", "Pset_Zone", "Heated", API_IFCPropertySingleValueType, "IfcBoolean"),
        Mapping("IfcSpace", "Pset_Zone", "Table", API_IFCPropertyTableValueType, ""),  // not written
    };
    host.ifcAddOn.presets.push_back(preset);
    // A preset of another type, and one of another translator, are not the save's.
    host.ifcAddOn.presets.push_back({"OtherPreset",
                                     "Other",
                                     {Mapping("IfcColumn", "Pset_Other", "X", API_IFCPropertySingleValueType, "")},
                                     FirstTranslator().guid});
    // Both of these presets map IfcColumn, and element 5 is a column with a value. Were either
    // used by mistake, element 5 would get the set Pset_Other and its check for an empty object
    // would fail.
    host.ifcAddOn.presets.push_back({"PropertyMappingExportPreset",
                                     "Another translator's",
                                     {Mapping("IfcColumn", "Pset_Other", "X", API_IFCPropertySingleValueType, "")},
                                     TestGuid(999)});

    const std::string path = *tempRoot / "mapped.ifc";
    ASSERT_EQ(Save(path, API_IFCSubset_EntireProject), NoError);
    if (const std::string why = WebIfcUnavailable(); !why.empty())
        GTEST_SKIP() << why;
    const auto found = WebIfcTesting::WebIfcProducts(path, tempRoot->Path());
    // Looks products up with at(), which throws for a missing one, so an element left out of the
    // file fails the test and is not taken for one without sets.
    auto setsOf = [&found](int n) { return found.at(Emulator::IfcGuidFromGuid(TestGuid(n)))["propertySets"]; };
    EXPECT_EQ(setsOf(1), nlohmann::json::parse(R"({"Pset_Wall": {
        "Note": {"kind": "IfcPropertySingleValue", "type": "IFCLABEL", "value": "Load-bearing"},
        "Fire Rating": {"kind": "IfcPropertyEnumeratedValue", "type": "IFCLABEL", "value": "Load-bearing"}}})"));
    EXPECT_EQ(setsOf(2), nlohmann::json::parse(R"({"Pset_Slab": {
        "Depth": {"kind": "IfcPropertySingleValue", "type": "IFCPOSITIVELENGTHMEASURE", "value": 0.3}}})"));
    // The text thick does not fit a length measure, so the property is dropped; with no property
    // left, the set is not written either.
    EXPECT_EQ(setsOf(3), nlohmann::json::object()) << "a text is no length";
    EXPECT_EQ(setsOf(4), nlohmann::json::object());
    EXPECT_EQ(setsOf(5), nlohmann::json::object());
    EXPECT_EQ(setsOf(6), nlohmann::json::parse(R"({"Pset_Zone": {
        "Heated": {"kind": "IfcPropertySingleValue", "type": "IFCBOOLEAN", "value": true}}})"));

    // Another translator's save writes none of these presets' mappings.
    API_IFCTranslatorIdentifier other;
    other.name = "Other Translator";
    // None of the presets carries this guid, while the elements still have their values, so an
    // empty result here can be put down to the choice of presets. Added at the end, it leaves
    // FirstTranslator's answer as it was.
    other.guid = TestGuid(998);
    host.ifcAddOn.exportTranslators.push_back(other);
    IO::Location file{GS::UniString(*tempRoot / "other.ifc")};
    API_FileSavePars pars;
    pars.fileTypeID = APIFType_IfcFile;
    pars.file = &file;
    // Filled in by hand, because Save uses the first translator and this one has to be the second.
    API_SavePars_Ifc ifc;
    ifc.translatorIdentifier = other;
    ifc.subset = API_IFCSubset_EntireProject;
    ASSERT_EQ(ACAPI_Automate(APIDo_SaveID, &pars, &ifc), NoError);
    for (const auto& product : WebIfcTesting::WebIfcProducts(*tempRoot / "other.ifc", tempRoot->Path()))
        EXPECT_EQ(product.second["propertySets"], nlohmann::json::object()) << product.first;
}

TEST_F(IfcFilesTest, APolygonElementsOutlineIsSavedAndOpenedAgain)
{
    Emulator::Element& slab = AddElement(1, "L", API_SlabID);
    slab.box = {0, 0, -0.3, 6, 4, 0};
    // An L inside the 6 by 4 box: its area is 6 × 1.5 + 2 × 2.5 = 14 against the box's 24, so an
    // outline rebuilt from the box alone would have four corners and lose the notch.
    slab.polygon = {{0, 0}, {6, 0}, {6, 1.5}, {2, 1.5}, {2, 4}, {0, 4}};
    // Copied, because the next AddElement may move the stored elements and opening the file
    // replaces them, so slab must not be used after this.
    const std::vector<API_Coord> outline = slab.polygon;
    AddElement(2, "roof of a box", API_RoofID).box = {0, 0, 3, 6, 4, 4};

    const std::string path = *tempRoot / "outline.ifc";
    ASSERT_EQ(Save(path, API_IFCSubset_EntireProject), NoError);
    ASSERT_EQ(Open(path), NoError);
    const Emulator::Element* opened = host.model.FindElement(TestGuid(1));
    ASSERT_NE(opened, nullptr);
    ASSERT_EQ(opened->polygon.size(), outline.size()) << "the outline comes from the extruded profile";
    for (std::size_t i = 0; i < outline.size(); ++i) {
        EXPECT_NEAR(opened->polygon[i].x, outline[i].x, 1e-9) << i;
        EXPECT_NEAR(opened->polygon[i].y, outline[i].y, 1e-9) << i;
    }
    EXPECT_NEAR(opened->box.xMax, 6, 1e-9);
    EXPECT_NEAR(opened->box.yMax, 4, 1e-9);
    // Element 2 was given no polygon, so PolygonOf returns the rectangle of its box; corner 2 lies
    // opposite the first, at (6, 4).
    const std::vector<API_Coord> roof = Emulator::PolygonOf(*host.model.FindElement(TestGuid(2)));
    ASSERT_EQ(roof.size(), 4u) << "the box's rectangle";
    EXPECT_NEAR(roof[2].x, 6, 1e-9);
    EXPECT_NEAR(roof[2].y, 4, 1e-9);
}

TEST_F(IfcFilesTest, AnEntityThatCannotBeReadIsPassedOverAndNamed)
{
    // Written straight from a model, without the host's save, so the file's contents are known
    // exactly and one text in it can be damaged.
    Emulator::Ifc::Model model;
    model.projectName = "Three";
    for (int n = 1; n <= 3; ++n)
        model.products.push_back({Emulator::IfcGuidFromGuid(TestGuid(n)), "IfcWall", "W" + std::to_string(n),
                                  Emulator::Ifc::Box{double(n), 0, 0, n + 1.0, 0.3, 3}});
    const std::string path = *tempRoot / "one-bad.ifc";
    std::string error;
    ASSERT_TRUE(Emulator::Ifc::WriteIfcFile(model, path, &error)) << error;
    std::string text;
    {
        // The inner block closes the input before the same path is opened for writing and cut to
        // nothing.
        std::ifstream in(path, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::size_t name = text.find("'W2'");
    ASSERT_NE(name, std::string::npos);
    text.replace(name, 4, "'W2\\S\\'");
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before Open reads it.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;

    ASSERT_EQ(Open(path), NoError);
    const Emulator::Project& project = host.model.GetProject();
    ASSERT_EQ(project.elements.size(), 2u);
    EXPECT_EQ(project.elements[0].id.ToUtf8(), "W1");
    EXPECT_EQ(project.elements[1].id.ToUtf8(), "W3") << "the walls after the bad one are read too";
    // Two elements and one note make up the three walls: what was left out is reported and does
    // not vanish silently.
    ASSERT_EQ(project.ifcPassedOver.size(), 1u);
    EXPECT_NE(project.ifcPassedOver[0].find("ends inside an escape"), std::string::npos) << project.ifcPassedOver[0];
}

TEST_F(IfcFilesTest, AFileNestedTooDeepIsRefusedAndTheProjectKept)
{
    AddElements(2);
    const std::string path = *tempRoot / "deep.ifc";
    // 100000 nested levels would take a reader that calls itself for each one just as many stack
    // frames, so the depth has to be limited before the stack runs out.
    std::ofstream(path, std::ios::binary) << IfcTestFiles::DeepPlacementIfcText(100000);
    EXPECT_EQ(Open(path), APIERR_GENERAL);
    EXPECT_EQ(host.model.GetProject().elements.size(), 2u);
    // Unlike one bad entity, too much depth refuses the file as a whole, so no note about
    // passed-over entities reaches the project that was kept.
    EXPECT_TRUE(host.model.GetProject().ifcPassedOver.empty());
}

}  // namespace
