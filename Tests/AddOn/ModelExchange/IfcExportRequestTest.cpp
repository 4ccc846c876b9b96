// The page's IFC export request: what is read from it, the preset installed first when asked
// for and its mappings in the file, the host's save parameters, and the one call-back every
// request ends in.
#include "AddOnFixture.hpp"
#include "HostThreads.hpp"
#include "ServiceStandIn.hpp"
#include "WebIfcReader.hpp"

#include "Palette/Settings.hpp"
#include "ModelExchange/PropertyMapping.hpp"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

using namespace AddOnTesting;
using nlohmann::json;

// Copies every byte, white space included. As with an empty file, the result is an empty string if
// the file cannot be opened, so a caller that needs content has to check for it.
std::string FileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

class IfcExportRequestTest : public AddOnTest {
protected:
    void SetUp() override
    {
        AddOnTest::SetUp();
        // An ASSERT inside StartService leaves only that function. The macro makes its failure end
        // this set-up too, before Request asks the service for its token.
        ASSERT_NO_FATAL_FAILURE(StartService());
        AddElements(3);
        // Element 2 is hidden so that an export of the visible elements differs from one of the
        // whole project.
        ElementNo(2).shownIn3D = false;
        Emulator::PropertyGroup group{TestGuid(600), API_PropertyCustomGroupType, "Custom", {}};
        // Mappings take their value from the first custom property, so without this one a preset
        // would get none.
        group.definitions.push_back({TestGuid(601), "Note"});
        host.model.GetProject().propertyGroups.push_back(group);
        Palette();
    }
    void TearDown() override
    {
        // An export goes on in threads after its call has returned. They must have ended before
        // the base class takes the fixture apart.
        EXPECT_TRUE(HostTesting::WaitForHostThreads());
        AddOnTest::TearDown();
    }

    json Request(const json& changes) const
    {
        // Starts from a request that is complete and valid. A change to null removes the member,
        // another value replaces or adds it, and {} leaves the request as it is. "useMapFile" is
        // absent unless a test adds it.
        json request = {{"token", service->Token()},
                        {"projectId", "project-1"},
                        {"folderId", "folder-1"},
                        {"fileName", "model"},
                        {"onlyVisible", false}};
        for (const auto& [key, value] : changes.items()) {
            if (value.is_null())
                request.erase(key);
            else
                request[key] = value;
        }
        return request;
    }
    // Runs the export to its call-back; answers the call-backs it sent.
    std::vector<std::string> Export(const std::string& text)
    {
        // Taken before the call, because some failures are reported while the call is still
        // running.
        const std::size_t mark = CallBackMark();
        // The page passes the request as text, so that text is dumped once more to become a script
        // literal. The call answers true even for unusable requests; only the call-back tells how
        // it went.
        EXPECT_TRUE(BoolOf(CallApi("ExportIFCModel", Js(json(text).dump()))));
        EXPECT_TRUE(HostTesting::WaitForHostThreads());
        return CallBacksSince(mark);
    }
    // A mapping file of one wall property, chosen by the user when the page asks to open one.
    void ReadMapping()
    {
        const std::string path = *tempRoot / "mapping.xml";
        // The unnamed stream closes the file at the end of the statement, before the add-on reads
        // it.
        std::ofstream(path, std::ios::binary)
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SchemeItemList><SchemeProperty IFCEntityType=\"IfcWall\" "
               "PropertySetName=\"Pset\"><ACPropertyValue PropertyDefinitionGroupName=\"Group\" "
               "PropertyDefinitionName=\"Prop\"/><PropertyDef><Name>Width</Name><PropertyType>"
               "<TypePropertySingleValue/></PropertyType><DataType type=\"IfcLabel\"/></PropertyDef></SchemeProperty>"
               "</SchemeItemList>\n";
        host.ui.fileDialogAnswers.push_back(path);
        ASSERT_EQ(StringOf(CallApi("OpenMappingFile")), path);
    }
    std::vector<std::string> SaveArguments() const
    {
        std::vector<std::string> saves;
        for (const Emulator::LoggedCall& call : host.calls.GetLog()) {
            if (call.operation == "SAVE")
                saves.push_back(call.arguments);
        }
        return saves;
    }
    bool PresetInstalled() const
    {
        for (const Emulator::LoggedCall& call : host.calls.GetLog()) {
            // HAPR is the first command sent when a preset is made, so finding it shows that the
            // work was begun, not that it succeeded.
            if (call.operation == "ACAPI_Command_Call" && call.arguments.find("HAPR") != std::string::npos)
                return true;
        }
        return false;
    }
};

TEST_F(IfcExportRequestTest, UnusableRequestsFailWithoutASave)
{
    // With a mapping at hand, the "useMapFile" flag alone decides whether a preset is made in the
    // cases below.
    ReadMapping();
    struct Case {
        const char* description;
        std::string text;
        bool presetInstalled;
    };
    // The last column shows the order of the steps. A missing member is noticed only after the
    // preset has been made, so those rows have one if they ask for it. A member of the wrong kind
    // spoils the whole request while it is being read, so no preset is made even where the flag is
    // set.
    const Case cases[] = {
        {"not JSON", "{\"token\":", false},
        {"an array", "[]", false},
        {"a text", "\"export\"", false},
        {"no token", Request({{"token", nullptr}, {"useMapFile", true}}).dump(), true},
        {"no project", Request({{"projectId", nullptr}}).dump(), false},
        {"no folder, with the mapping", Request({{"folderId", nullptr}, {"useMapFile", true}}).dump(), true},
        {"no file name", Request({{"fileName", nullptr}}).dump(), false},
        {"no visibility", Request({{"onlyVisible", nullptr}}).dump(), false},
        // Members of another kind make the request unusable before anything is done.
        {"a number as token", Request({{"token", 5}, {"useMapFile", true}}).dump(), false},
        {"a text as visibility", Request({{"onlyVisible", "yes"}, {"useMapFile", true}}).dump(), false},
        {"a text as mapping flag", Request({{"useMapFile", "true"}}).dump(), false},
        {"an object as folder", Request({{"folderId", json::object()}}).dump(), false},
    };
    for (const Case& c : cases) {
        host.calls.Clear();
        // Exactly one call-back is expected, so a request that reports its failure twice fails the
        // test as well.
        EXPECT_EQ(Export(c.text), std::vector<std::string>{"FailExportModel()"}) << c.description;
        EXPECT_TRUE(SaveArguments().empty()) << c.description;
        EXPECT_EQ(PresetInstalled(), c.presetInstalled) << c.description;
    }
    EXPECT_TRUE(service->Requests().empty());
}

TEST_F(IfcExportRequestTest, ThePresetIsInstalledOnlyWhenAskedForWithAMappingRead)
{
    struct Case {
        const char* description;
        json useMapFile;  // null: absent
        bool mappingRead;
        bool presetInstalled;
    };
    const Case cases[] = {
        {"absent", nullptr, true, false},
        {"false", false, true, false},
        {"true without a mapping", true, false, false},
        {"true with a mapping", true, true, true},
    };
    for (const Case& c : cases) {
        // Drops the mapping of the round before. Otherwise the case without a mapping would still
        // find one and get a preset.
        Palette().CleanPropertyMaps();
        if (c.mappingRead)
            ReadMapping();
        // Comes after the mapping is read, so that only commands of the export itself are counted.
        host.calls.Clear();
        EXPECT_EQ(Export(Request({{"useMapFile", c.useMapFile}}).dump()),
                  std::vector<std::string>{"CompleteExportModel()"})
            << c.description;
        EXPECT_EQ(PresetInstalled(), c.presetInstalled) << c.description;
    }
    // Only the last case makes a preset, and the mapping file's single property gives it one
    // mapping.
    ASSERT_EQ(host.ifcAddOn.presets.size(), 1u);
    EXPECT_EQ(host.ifcAddOn.presets[0].mappings.size(), 1u);
}

// The sample project exported with the sample mapping file: each wall and slab carries the
// mapped property sets, with its value of the project's first custom property, typed as mapped.
TEST_F(IfcExportRequestTest, AnExportWithTheMappingFileWritesTheMappedPropertySets)
{
    std::string error;
    // The sample project takes the place of the elements and the property group made in the
    // set-up.
    ASSERT_TRUE(host.OpenProject(std::string(DORNAVEL_SOURCE_DIR) + "/Samples/SmallHouse.json", &error)) << error;
    host.ui.fileDialogAnswers.push_back(std::string(DORNAVEL_SOURCE_DIR) + "/Samples/PropertyMapping.xml");
    ASSERT_FALSE(StringOf(CallApi("OpenMappingFile")).empty());
    EXPECT_EQ(Export(Request({{"useMapFile", true}}).dump()), std::vector<std::string>{"CompleteExportModel()"});

    std::string why;
    if (!WebIfcTesting::WebIfcAvailable(&why)) {
        // A missing node is a reason to skip, as the reader cannot run at all. If node is there
        // and the reader still is not available, the test fails, so that a broken installation
        // does not go unnoticed.
        if (std::system("command -v node >/dev/null 2>&1") != 0)
            GTEST_SKIP() << why;
        FAIL() << why;
    }
    const auto products = WebIfcTesting::WebIfcProducts(tempRoot->Path() + "/model.ifc", tempRoot->Path());
    // Products are looked up by GlobalId, computed from the element's identity as the export does.
    // A wall missing from the file makes the lookup itself fail.
    const json outerWall =
        products.at(Emulator::IfcGuidFromGuid(APIGuidFromString("6158E32F-7FD2-4CEF-93FD-D29DD78439C4")));
    // Both properties hold the same value, since both are taken from the one project property.
    // They differ only in kind.
    EXPECT_EQ(outerWall["propertySets"], json::parse(R"({"Pset_DornavelWall": {
        "Note": {"kind": "IfcPropertySingleValue", "type": "IFCLABEL", "value": "REI 90"},
        "Fire Rating": {"kind": "IfcPropertyEnumeratedValue", "type": "IFCLABEL", "value": "REI 90"}}})"));
    const json groundSlab =
        products.at(Emulator::IfcGuidFromGuid(APIGuidFromString("48D321DE-60E0-496D-9F86-A66EFE6FFFF1")));
    // The slab's value is a number here and not a text, because the mapping gives it a length
    // type.
    EXPECT_EQ(groundSlab["propertySets"], json::parse(R"({"Pset_DornavelSlab": {
        "Depth": {"kind": "IfcPropertySingleValue", "type": "IFCPOSITIVELENGTHMEASURE", "value": 0.3}}})"));
    std::size_t withSets = 0;
    // Adds one for each product that has at least one property set, so a set that ended up on
    // another kind of element would raise the total above 7.
    for (const auto& product : products)
        withSets += product.second["propertySets"].empty() ? 0 : 1;
    EXPECT_EQ(withSets, 7u) << "the five walls and two slabs";
}

TEST_F(IfcExportRequestTest, TheSaveTakesTheWholeProjectOrWhatThe3DWindowShows)
{
    const std::string path = tempRoot->Path() + "/model.ifc";
    EXPECT_EQ(Export(Request({}).dump()), std::vector<std::string>{"CompleteExportModel()"});
    // The same file name can be used at once, because Export waits until the first upload has
    // ended.
    EXPECT_EQ(Export(Request({{"onlyVisible", true}}).dump()), std::vector<std::string>{"CompleteExportModel()"});
    const std::vector<std::string> saves = SaveArguments();
    ASSERT_EQ(saves.size(), 2u);
    EXPECT_EQ(saves[0], "type 41, " + path + ", translator \"General Translator\", subset 1");
    // Lists elements 1 and 3: element 2 was hidden in the set-up.
    EXPECT_EQ(saves[1], "type 41, " + path + ", translator \"General Translator\", subset 6, elements " +
                            APIGuidToString(TestGuid(1)).ToUtf8() + " " + APIGuidToString(TestGuid(3)).ToUtf8());
    const std::vector<ServiceTesting::ReceivedRequest> requests = service->Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].query, "folderId=folder-1");
    ASSERT_EQ(requests[1].parts.size(), 1u);
    // The request says "model"; the extension is added on the way to the service.
    EXPECT_EQ(requests[1].parts[0].fileName, "model.ifc");
    EXPECT_EQ(Describe(CallApi("GetIfcDocuments")).rfind("string:[{", 0), 0u);

    host.ifcAddOn.exportTranslators.clear();
    EXPECT_EQ(Export(Request({}).dump()), std::vector<std::string>{"FailExportModel()"}) << "no translator";
    // Still the two from before: without a translator the export ends before anything is sent.
    EXPECT_EQ(service->Requests().size(), 2u);
}

// The host's save writes its file in place, and an upload reads its file while it sends it: an
// export of a name whose last export still uploads fails at once, and the upload sends the file it
// was started with. Once that upload has ended, the name is free again.
TEST_F(IfcExportRequestTest, AnExportOfANameStillUploadingFailsAndTheUploadSendsItsOwnFile)
{
    const std::string path = tempRoot->Path() + "/model.ifc";
    // The delay only has to outlast the test's steps. Release below ends it, so the ten minutes
    // are not waited for.
    ASSERT_TRUE(service->SetFault("/v1/document", ServiceTesting::ServiceFault::Delay(std::chrono::minutes(10))));
    const std::size_t mark = CallBackMark();
    // Called directly and not through Export, which would wait for the upload to end.
    EXPECT_TRUE(BoolOf(CallApi("ExportIFCModel", Js(json(Request({}).dump()).dump()))));
    // From here on the upload has reached the service and is held there, so the next export surely
    // meets it.
    ASSERT_TRUE(service->WaitForRequests(1));
    const std::string first = FileBytes(path);
    ASSERT_FALSE(first.empty());

    // With a fourth element, a second save would change the file's bytes, and the comparisons
    // below would show it.
    AddElement(4);
    EXPECT_TRUE(BoolOf(CallApi("ExportIFCModel", Js(json(Request({}).dump()).dump()))));
    // Read without waiting for any thread while the first upload is still held, so the failure can
    // only belong to the second export.
    EXPECT_EQ(CallBacksSince(mark), std::vector<std::string>{"FailExportModel()"}) << "at once";
    EXPECT_EQ(Describe(CallApi("GetIfcFile", Js(R"("model")"))), "string:") << "the page's IFC text of the name too";
    EXPECT_EQ(SaveArguments().size(), 1u) << "nothing was saved over the file";
    EXPECT_EQ(FileBytes(path), first);

    // Lets the held request go on, so that the first export can finish.
    ASSERT_TRUE(service->Release());
    ASSERT_TRUE(HostTesting::WaitForHostThreads());
    // The mark was taken before both exports, so both call-backs are seen: the second export's
    // failure first, then the first one's completion.
    EXPECT_EQ(CallBacksSince(mark), (std::vector<std::string>{"FailExportModel()", "CompleteExportModel()"}));
    std::vector<ServiceTesting::ReceivedRequest> requests = service->AnsweredRequests();
    ASSERT_EQ(requests.size(), 1u);
    // The stored file is what the service received, compared with the bytes on disk when the
    // upload began.
    EXPECT_EQ(FileBytes(requests[0].storedPath), first) << "the upload sent the export it was started with";

    // Without this the next export would be delayed as well.
    ASSERT_TRUE(service->ClearFaults());
    EXPECT_EQ(Export(Request({}).dump()), std::vector<std::string>{"CompleteExportModel()"});
    requests = service->AnsweredRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_NE(FileBytes(requests[1].storedPath), first) << "the next export, with the fourth element";
    // The new upload matches the file now on disk, which shows that the name was free and was
    // saved anew.
    EXPECT_EQ(FileBytes(requests[1].storedPath), FileBytes(path));
}

}  // namespace
