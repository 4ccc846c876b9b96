// 'SAVE' and 'OPEN' of IFC files (type 41): the project or an element list written as IFC4, read
// back by the emulator and by web-ifc with the same products; IFC files opened as the project.
#include "HostFixture.hpp"
#include "WebIfcReader.hpp"

#include <cstdlib>
#include <filesystem>

namespace {

using HostTesting::TestGuid;

API_IFCTranslatorIdentifier FirstTranslator()
{
    GS::Array<API_IFCTranslatorIdentifier> translators;
    EXPECT_EQ(ACAPI_Goodies(APIAny_GetIFCExportTranslatorsListID, &translators), NoError);
    return translators.IsEmpty() ? API_IFCTranslatorIdentifier() : translators[0];
}

class IfcFilesTest : public HostTest {
protected:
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
    const char* const types[] = {"Wall", "Slab", "Column", "Beam", "Window", "Door", "Object", "Roof", "Zone", "Stair"};
    const API_ElemTypeID typeIds[] = {API_WallID, API_SlabID,   API_ColumnID, API_BeamID, API_WindowID,
                                      API_DoorID, API_ObjectID, API_RoofID,   API_ZoneID, API_StairID};
    for (int n = 1; n <= 10; ++n) {
        Emulator::Element& element = AddElement(n,
                                                "ID-" + std::to_string(n) +
                                                    " gr\xC3\xBC\xC3\x9F"
                                                    "e",
                                                typeIds[n - 1]);
        element.typeName = types[n - 1];
        element.box = {n * 1.5, -2.0, 0.25 * n, n * 1.5 + 1, 0.5, 3.0};
    }
    AddElement(11, "no body").has3D = false;
    AddElement(12, "external").externalIfcId = TestGuid(900);
    host.model.GetProject().name = "Round trip";
    const Emulator::Project saved = host.model.GetProject();

    const std::string path = *tempRoot / "round.ifc";
    ASSERT_EQ(Save(path, API_IFCSubset_EntireProject), NoError);
    ASSERT_EQ(Open(path), NoError);
    const Emulator::Project& opened = host.model.GetProject();
    EXPECT_EQ(opened.name.ToUtf8(), "round");
    ASSERT_EQ(opened.elements.size(), saved.elements.size());
    for (std::size_t i = 0; i < saved.elements.size(); ++i) {
        const Emulator::Element& before = saved.elements[i];
        const Emulator::Element& after = opened.elements[i];
        const API_Guid identity = before.externalIfcId != APINULLGuid ? before.externalIfcId : before.guid;
        EXPECT_EQ(after.guid, identity) << i << ": the element's IFC GlobalId";
        EXPECT_EQ(after.type, before.type) << i;
        EXPECT_EQ(after.id, before.id) << i;
        EXPECT_EQ(after.has3D, before.has3D) << i;
        if (before.has3D) {
            EXPECT_NEAR(after.box.xMin, before.box.xMin, 1e-9) << i;
            EXPECT_NEAR(after.box.zMin, before.box.zMin, 1e-9) << i;
            EXPECT_NEAR(after.box.xMax, before.box.xMax, 1e-9) << i;
            EXPECT_NEAR(after.box.yMax, before.box.yMax, 1e-9) << i;
            EXPECT_NEAR(after.box.zMax, before.box.zMax, 1e-9) << i;
        }
    }

    std::string why;
    if (!WebIfcTesting::WebIfcAvailable(&why)) {
        if (std::system("command -v node >/dev/null 2>&1") != 0)
            GTEST_SKIP() << why;
        FAIL() << why;
    }
    const auto found = WebIfcTesting::WebIfcProducts(path, tempRoot->Path());
    ASSERT_EQ(found.size(), saved.elements.size());
    for (const Emulator::Element& element : opened.elements) {
        const auto product = found.find(Emulator::IfcGuidFromGuid(element.guid));
        ASSERT_NE(product, found.end()) << element.id.ToUtf8();
        EXPECT_EQ(product->second["name"], element.id.ToUtf8());
    }
}

TEST_F(IfcFilesTest, AnElementListSavesOnlyItsElements)
{
    AddElements(4);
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
    EXPECT_EQ(ACAPI_Automate(APIDo_SaveID, &pars), APIERR_BADPARS) << "no IFC parameters";
    EXPECT_FALSE(std::filesystem::exists(path));

    host.ifcAddOn.exportTranslators.clear();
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
    host.model.SetSelection({TestGuid(1)});
    ASSERT_EQ(Open(house), NoError);
    std::map<API_ElemTypeID, int> counts;
    for (const Emulator::Element& element : host.model.GetProject().elements) {
        ++counts[element.type];
        EXPECT_TRUE(element.has3D) << element.id.ToUtf8();
    }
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
    std::fputs("ISO-10303-21;\nHEADER;\n", file);
    std::fclose(file);
    EXPECT_EQ(Open(path), APIERR_GENERAL);
    EXPECT_EQ(Open(*tempRoot / "absent.ifc"), APIERR_GENERAL);
    EXPECT_EQ(host.model.GetProject().elements.size(), 2u);
}

}  // namespace
