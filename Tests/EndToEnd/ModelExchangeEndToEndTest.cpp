// The model exchange of the reference web app in real Chromium against the service stand-in: an
// export saved by the host, uploaded, answered with "CompleteExportModel()" and read with
// "GetIfcDocuments"; two seeded models downloaded, "CompleteImportModels()", and "OpenIfcModels"
// merging the first into the second in the host's project.
#include "EndToEndSupport.hpp"
#include "HostThreads.hpp"
#include "ServiceStandIn.hpp"

#include "Ifc/IfcReader.hpp"

#include <fstream>

namespace {

using nlohmann::json;

class ModelExchangeEndToEndTest : public EndToEndTest {
protected:
    void SetUp() override
    {
        ServiceTesting::ServiceStandInOptions options;
        options.seeds = Seeds();
        ASSERT_NO_FATAL_FAILURE(StartService(options));
        EndToEndTest::SetUp();
    }
    void TearDown() override
    {
        EXPECT_TRUE(HostTesting::WaitForHostThreads());
        EndToEndTest::TearDown();
    }
    // The files the service holds as resources from its start.
    virtual std::vector<std::string> Seeds() { return {}; }
    void OpenWithAccess()
    {
        OpenPalette();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(Eval("DornavelService.setAccess(" + json(service->Token()).dump() + ", 'project-1')"), json(true));
    }
};

// Two models of two walls each, written by the host's IFC library, stored in the service.
class ModelImportEndToEndTest : public ModelExchangeEndToEndTest {
protected:
    std::vector<std::string> Seeds() override
    {
        std::vector<std::string> seeds = WriteTwoWallModels(seedFolder.Path(), "seed");
        return seeds;
    }

    HostTesting::TemporaryFolder seedFolder{"dornavel-seeds"};
};

TEST_F(ModelExchangeEndToEndTest, AnExportIsSavedUploadedAndItsAnswerReadByThePage)
{
    AddElements(4);
    host.model.GetProject().Find(HostTesting::TestGuid(4))->shownIn3D = false;
    OpenWithAccess();
    const json result =
        Eval("DornavelModels.exportModel({folderId: 'folder 7', fileName: 'Haus/West', onlyVisible: true})");
    ASSERT_TRUE(result.is_object()) << result.dump();
    EXPECT_EQ(result["callBack"], "CompleteExportModel") << result.dump();

    const std::vector<ServiceTesting::ReceivedRequest> requests = service->Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/v1/document");
    ASSERT_EQ(requests[0].parts.size(), 1u);
    EXPECT_EQ(requests[0].parts[0].fileName, "Haus_West.ifc");
    const json documents = json::parse(result["documents"].get<std::string>());
    ASSERT_TRUE(documents.is_array()) << documents.dump();
    EXPECT_EQ(documents[0]["name"], "Haus_West.ifc");
    EXPECT_EQ(documents[0]["folderId"], "folder 7");

    Emulator::Ifc::Model uploaded;
    std::string error;
    ASSERT_TRUE(Emulator::Ifc::ReadIfcFile(requests[0].storedPath, &uploaded, &error)) << error;
    EXPECT_EQ(uploaded.products.size(), 3u) << "only what the 3D window shows";
}

TEST_F(ModelExchangeEndToEndTest, ThePagesOwnIfcTextIsWrittenAndOpened)
{
    AddElements(3);
    OpenWithAccess();
    // The project's IFC text comes to the page and goes back to the host under another name.
    const json length = Eval("DornavelModels.getIfcFile('copy').then(function (text) {"
                             "  window.ifcText = text; return text.length; })");
    ASSERT_TRUE(length.is_number()) << length.dump();
    EXPECT_GT(length.get<long>(), 1000);
    host.model.GetProject().elements.clear();
    EXPECT_EQ(Eval("DornavelModels.importIfcText('from/page.ifc', window.ifcText)"), json(true));
    const Emulator::Project& project = host.model.GetProject();
    EXPECT_EQ(project.name.ToUtf8(), "from_page");
    ASSERT_EQ(project.elements.size(), 3u);
    EXPECT_EQ(project.elements[2].guid, HostTesting::TestGuid(3));
}

TEST_F(ModelImportEndToEndTest, TwoSeededModelsAreDownloadedAndMergedIntoTheHostsProject)
{
    OpenWithAccess();

    const json infos =
        json::array({{{"id", service->SeededIds()[0]}, {"name", "Annex"}, {"version", 1}, {"extension", "ifc"}},
                     {{"id", service->SeededIds()[1]}, {"name", "Main"}, {"version", 4}, {"extension", "ifc"}}});
    EXPECT_EQ(Eval("DornavelModels.importModels(" + infos.dump() + ")"), json(true));
    const json calledBack = Eval("window.calledBack");
    EXPECT_NE(std::find(calledBack.begin(), calledBack.end(), json("CompleteImportModels")), calledBack.end())
        << calledBack.dump();
    EXPECT_EQ(service->Requests().size(), 2u);

    // The host's state: the second model is the project, with copies of the first's walls.
    const Emulator::Project& project = host.model.GetProject();
    EXPECT_EQ(project.name.ToUtf8(), "Main-V4");
    ASSERT_EQ(project.elements.size(), 4u);
    EXPECT_EQ(project.elements[0].id.ToUtf8(), "M1-W0");
    EXPECT_EQ(project.elements[0].guid, HostTesting::TestGuid(200));
    EXPECT_EQ(project.elements[2].box.xMin, 100.0) << "the first model's wall, carried over";
    EXPECT_EQ(project.elements[3].box.xMin, 101.0);
    ASSERT_EQ(host.undo.steps.size(), 2u);
    EXPECT_EQ(host.undo.steps[0].title.ToUtf8(), "Create Element");
    EXPECT_EQ(host.ui.alerts.size(), 1u) << "the loading message";
}

}  // namespace
