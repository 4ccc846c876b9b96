// The page's download request: one download per complete model into the resource folder, the
// watcher's "CompleteImportModels()" with the files in request order, and the opening after it.
#include "AddOnFixture.hpp"
#include "HostThreads.hpp"
#include "IfcTestFiles.hpp"
#include "ServiceStandIn.hpp"

#include "Ifc/IfcWriter.hpp"
#include "Palette/Settings.hpp"

#include <filesystem>
#include <fstream>

namespace {

using namespace AddOnTesting;
using nlohmann::json;

class IfcImportRequestTest : public AddOnTest {
protected:
    void SetUp() override
    {
        AddOnTest::SetUp();
        for (int model = 0; model < 3; ++model) {
            Emulator::Ifc::Model ifc;
            ifc.projectName = "Model " + std::to_string(model);
            ifc.products.push_back({Ifc(TestGuid(100 + model)), "IfcWall", "M" + std::to_string(model),
                                    Emulator::Ifc::Box{double(model), 0, 0, model + 1.0, 1, 3}});
            std::string error;
            const std::string path = *tempRoot / ("model" + std::to_string(model) + ".ifc");
            ASSERT_TRUE(Emulator::Ifc::WriteIfcFile(ifc, path, &error)) << error;
            seeds.push_back(path);
        }
        // Seed 3 nests its references too deep to read; of seed 4 no entity can be read.
        seeds.push_back(*tempRoot / "deep.ifc");
        std::ofstream(seeds.back(), std::ios::binary) << IfcTestFiles::DeepPlacementIfcText(100000);
        seeds.push_back(*tempRoot / "unreadable.ifc");
        std::ofstream(seeds.back(), std::ios::binary)
            << "ISO-10303-21;\nHEADER;\nFILE_SCHEMA(('IFC4'));\nENDSEC;\nDATA;\n#1 IFCPROJECT('x');\n"
               "#2=IFCWALL('1hOSvn6df7F8_7GcBWlRGQ',$,'\\S\\');\nENDSEC;\nEND-ISO-10303-21;\n";
        ServiceTesting::ServiceStandInOptions options;
        options.seeds = seeds;
        ASSERT_NO_FATAL_FAILURE(StartService(options));
        Palette();
    }
    void TearDown() override
    {
        EXPECT_TRUE(HostTesting::WaitForHostThreads());
        AddOnTest::TearDown();
    }

    json Model(int seed, const std::string& name, int version) const
    {
        return {{"id", service->SeededIds()[std::size_t(seed)]},
                {"name", name},
                {"version", version},
                {"extension", "ifc"}};
    }
    // Runs the request to its call-back; answers the call-backs it sent and the files listed.
    std::vector<std::string> Import(const std::string& text)
    {
        const std::size_t mark = CallBackMark();
        EXPECT_TRUE(BoolOf(CallApi("ImportIfcFiles", Js(json(text).dump()))));
        EXPECT_TRUE(HostTesting::WaitForHostThreads());
        return CallBacksSince(mark);
    }
    std::vector<std::string> Listed()
    {
        std::vector<std::string> files;
        for (const GS::UniString& file : Palette().importFileNames)
            files.push_back(file.ToUtf8());
        return files;
    }
    std::string Resources() const { return dataRoot->Path() + "/Dornavel/ArchiCAD/resources/"; }

    std::vector<std::string> seeds;
};

TEST_F(IfcImportRequestTest, CompleteModelsAreDownloadedAndListedInRequestOrder)
{
    json incomplete = Model(1, "Second", 2);
    incomplete.erase("version");
    const json request = {{"token", service->Token()},
                          {"modelInfos", json::array({Model(0, "First/Floor", 1), incomplete, Model(2, "Third", 3)})}};
    EXPECT_EQ(Import(request.dump()), std::vector<std::string>{"CompleteImportModels()"});
    EXPECT_EQ(Listed(), (std::vector<std::string>{Resources() + "First_Floor-V1.ifc", Resources() + "Third-V3.ifc"}))
        << "the incomplete second model is passed over; a \"/\" of a name becomes \"_\"";
    EXPECT_TRUE(std::filesystem::exists(Resources() + "First_Floor-V1.ifc"));
    EXPECT_EQ(service->Requests().size(), 2u);

    // The same versions again: already in the folder, listed without a download.
    EXPECT_EQ(Import(request.dump()), std::vector<std::string>{"CompleteImportModels()"});
    EXPECT_EQ(Listed().size(), 2u);
    EXPECT_EQ(service->Requests().size(), 2u);

    CallApi("OpenIfcModels");
    ASSERT_EQ(host.model.GetProject().elements.size(), 2u) << "the third model and the first carried into it";
    EXPECT_EQ(host.model.GetProject().elements[0].id.ToUtf8(), "M2");
    EXPECT_EQ(host.undo.steps.size(), 1u);
}

TEST_F(IfcImportRequestTest, UnusableRequestsFinishAtOnceWithNoFiles)
{
    Palette().importFileNames = {"left over"};
    json mistypedVersion = Model(0, "A", 1);
    mistypedVersion["version"] = "1";
    json fractionalVersion = Model(0, "A", 1);
    fractionalVersion["version"] = 1.5;
    struct Case {
        const char* description;
        std::string text;
    };
    const Case cases[] = {
        {"not JSON", "{"},
        {"an array", "[]"},
        {"no token", json{{"modelInfos", json::array({Model(0, "A", 1)})}}.dump()},
        {"an empty token", json{{"token", ""}, {"modelInfos", json::array({Model(0, "A", 1)})}}.dump()},
        {"a number as token", json{{"token", 7}, {"modelInfos", json::array({Model(0, "A", 1)})}}.dump()},
        {"no models", json{{"token", service->Token()}}.dump()},
        {"no model in the list", json{{"token", service->Token()}, {"modelInfos", json::array()}}.dump()},
        {"models as an object", json{{"token", service->Token()}, {"modelInfos", json::object()}}.dump()},
        {"only incomplete models",
         json{{"token", service->Token()}, {"modelInfos", json::array({json{{"id", "x"}}})}}.dump()},
        // One mistyped model makes the whole request unusable: nothing is downloaded.
        {"a version as text",
         json{{"token", service->Token()}, {"modelInfos", json::array({Model(1, "B", 1), mistypedVersion})}}.dump()},
        {"a version with a fraction",
         json{{"token", service->Token()}, {"modelInfos", json::array({fractionalVersion})}}.dump()},
        {"a model that is a text", json{{"token", service->Token()}, {"modelInfos", json::array({"model"})}}.dump()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Import(c.text), std::vector<std::string>{"CompleteImportModels()"}) << c.description;
        EXPECT_TRUE(Listed().empty()) << c.description;
    }
    EXPECT_TRUE(service->Requests().empty());
}

TEST_F(IfcImportRequestTest, AFailedDownloadIsListedAndPassedOverWhenOpening)
{
    const json request = {
        {"token", service->Token()},
        {"modelInfos",
         json::array({Model(0, "First", 1),
                      json{{"id", "no-such-resource"}, {"name", "Missing"}, {"version", 1}, {"extension", "ifc"}},
                      Model(2, "Last", 1)})}};
    EXPECT_EQ(Import(request.dump()), std::vector<std::string>{"CompleteImportModels()"});
    ASSERT_EQ(Listed().size(), 3u);
    EXPECT_FALSE(std::filesystem::exists(Listed()[1]));
    CallApi("OpenIfcModels");
    ASSERT_EQ(host.model.GetProject().elements.size(), 2u);
    EXPECT_EQ(host.model.GetProject().elements[0].id.ToUtf8(), "M2");
}

// Downloaded models the host refuses to open (references nested too deep for its reader, nothing
// readable) are passed over without harm: the others open, the earlier carried into the last.
TEST_F(IfcImportRequestTest, DownloadedModelsTheHostCannotReadArePassedOverWithoutHarm)
{
    const json request = {{"token", service->Token()},
                          {"modelInfos", json::array({Model(3, "Deep", 1), Model(0, "First", 1),
                                                      Model(4, "Unreadable", 1), Model(2, "Last", 1)})}};
    EXPECT_EQ(Import(request.dump()), std::vector<std::string>{"CompleteImportModels()"});
    ASSERT_EQ(Listed().size(), 4u);
    CallApi("OpenIfcModels");
    EXPECT_EQ(HostCallsOf({"OPEN"}).size(), 4u);
    const Emulator::Project& project = host.model.GetProject();
    EXPECT_EQ(project.name.ToUtf8(), "Last-V1");
    ASSERT_EQ(project.elements.size(), 2u) << "the last model and the first carried into it";
    EXPECT_EQ(project.elements[0].id.ToUtf8(), "M2");
    EXPECT_EQ(project.elements[1].box.xMin, 0.0) << "M0's wall";
    EXPECT_EQ(host.undo.steps.size(), 1u);
    EXPECT_EQ(AlertTexts().size(), 1u) << "the loading message only: nothing carried was lost";
}

TEST_F(IfcImportRequestTest, APaletteGoneBeforeTheDownloadsEndHearsNothing)
{
    const json request = {{"token", service->Token()}, {"modelInfos", json::array({Model(0, "First", 1)})}};
    const std::size_t before = host.browsers.GetExecutedJS().size();
    EXPECT_TRUE(BoolOf(CallApi("ImportIfcFiles", Js(json(request.dump()).dump()))));
    DornavelPalette::Instance = GS::Ref<DornavelPalette>();
    EXPECT_TRUE(HostTesting::WaitForHostThreads());
    EXPECT_EQ(host.browsers.GetExecutedJS().size(), before);
}

}  // namespace
