// The publishing flow of the reference web app in real Chromium against the service stand-in: the
// page lists the sample project's publisher sets, prepares three views (one the host fails to
// publish, reported in the dialog), publishes the prepared documents, receives
// "CompleteExportPublish()" and reads the ids; its publish history is saved, set aside and loaded
// again without the document whose prepared file was deleted, and published once more from it.
#include "EndToEndSupport.hpp"
#include "HostThreads.hpp"
#include "SamplePublisherSets.hpp"
#include "ServiceStandIn.hpp"

#include <filesystem>
#include <set>

namespace {

using nlohmann::json;

using SamplePublisherSets::GroundFloorPlan;
using SamplePublisherSets::RoofPlan;
using SamplePublisherSets::SectionAA;

class PublishingEndToEndTest : public EndToEndTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartService());
        EndToEndTest::SetUp();
    }
    void TearDown() override
    {
        if (service.IsStarted())
            service->Release();
        EXPECT_TRUE(HostTesting::WaitForHostThreads());
        EndToEndTest::TearDown();
    }

    // The stored name of every document the service received, in order.
    std::vector<std::string> UploadedNames()
    {
        std::vector<std::string> names;
        for (const ServiceTesting::ReceivedRequest& request : service->Requests())
            names.push_back(request.parts.empty() ? std::string() : request.parts[0].fileName);
        return names;
    }
};

TEST_F(PublishingEndToEndTest, ThePageListsPreparesPublishesAndKeepsItsHistory)
{
    std::string error;
    ASSERT_TRUE(host.OpenProject(std::string(DORNAVEL_SOURCE_DIR) + "/Samples/SmallHouse.json", &error)) << error;
    host.publisher.failingItems = {APIGuidFromString(RoofPlan)};
    host.ui.dialogAnswers = {Emulator::DialogAnswer::Accepted()};  // the user closes the report with its button
    OpenPalette();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Eval("DornavelService.setAccess(" + json(service->Token()).dump() + ", 'project-1')"), json(true));

    // The sets, and the tree of the first one.
    const json sets = Eval("DornavelPublishing.sets()");
    ASSERT_TRUE(sets.is_array()) << sets.dump();
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(sets[0]["title"], "Construction Documents");
    EXPECT_EQ(sets[1]["title"], "Client Presentation");
    const json tree = Eval("DornavelPublishing.chooseSet(0)");
    ASSERT_TRUE(tree.is_array()) << tree.dump();
    EXPECT_EQ(tree[0]["title"], "Plans");
    EXPECT_EQ(tree[0]["children"][1]["key"], RoofPlan);

    // Three views prepared; the host fails on the roof plan, which the report lists.
    const json prepared =
        Eval(std::string("DornavelPublishing.prepare({items: [") + "{key: '" + GroundFloorPlan +
             "', title: 'Ground Floor Plan'}, {key: '" + RoofPlan + "', title: 'Roof Plan'}, {key: '" + SectionAA +
             "', title: 'Section A-A'}], projectId: 'project-1', folder: 'folder-1'})");
    ASSERT_TRUE(prepared.is_array()) << prepared.dump();
    ASSERT_EQ(prepared.size(), 2u);
    EXPECT_EQ(prepared[0]["key"], GroundFloorPlan);
    EXPECT_EQ(prepared[1]["key"], SectionAA);
    ASSERT_EQ(host.ui.dialogs.size(), 1u);
    const Emulator::ShownDialog& report = host.ui.dialogs[0];
    EXPECT_TRUE(report.accepted);
    ASSERT_EQ(report.items.size(), 3u);
    EXPECT_EQ(report.items[2].kind, "list");
    EXPECT_EQ(report.items[2].rows, std::vector<GS::UniString>{"Roof Plan"});

    // Published into the service folder: the call-back, then the ids of both documents.
    const json run =
        Eval("DornavelPublishing.publish({projectId: 'project-1', token: " + json(service->Token()).dump() + "})");
    ASSERT_TRUE(run.is_object()) << run.dump();
    EXPECT_EQ(run["callBack"], "CompleteExportPublish");
    std::multiset<std::string> names;
    for (const std::string& name : UploadedNames())
        names.insert(name);
    EXPECT_EQ(names, (std::multiset<std::string>{"Ground Floor Plan.pdf", "Section A-A.pdf"}));
    json ids = json::object();
    for (const ServiceTesting::ReceivedRequest& request : service->Requests()) {
        EXPECT_EQ(request.query, "folderId=folder-1");
        ids[request.parts.at(0).fileName == "Ground Floor Plan.pdf" ? GroundFloorPlan : SectionAA] = request.storedId;
    }
    EXPECT_EQ(run["ids"], ids);
    const json calledBack = Eval("window.calledBack");
    EXPECT_NE(std::find(calledBack.begin(), calledBack.end(), json("CompleteExportPublish")), calledBack.end());

    // The history saved; the page turns to another project, the section's prepared file goes, and
    // the first project's history comes back from its file without it.
    EXPECT_EQ(Eval("DornavelPublishing.saveHistory()"), json(true));
    ASSERT_EQ(Eval("DORNAPI.SetPublishHistory(JSON.stringify({projectId: 'project-2', publishItems: '[]'}))"),
              json(true));
    std::filesystem::remove(prepared[1]["filePath"].get<std::string>());
    const json history = Eval("DornavelPublishing.loadHistory('project-1')");
    ASSERT_TRUE(history.is_object()) << history.dump();
    EXPECT_EQ(history["publishSet"], "Construction Documents");
    ASSERT_EQ(history["publishItems"].size(), 1u);
    EXPECT_EQ(history["publishItems"][0]["key"], GroundFloorPlan);
    EXPECT_EQ(history["publishItems"][0]["filePath"], std::string(GroundFloorPlan) + ".pdf") << "its name alone";

    // What the history holds can be published again.
    ASSERT_TRUE(service->ClearRequests());
    const json again =
        Eval("DornavelPublishing.publish({projectId: 'project-1', token: " + json(service->Token()).dump() + "})");
    EXPECT_EQ(again["callBack"], "CompleteExportPublish") << again.dump();
    EXPECT_EQ(UploadedNames(), std::vector<std::string>{"Ground Floor Plan.pdf"});
    EXPECT_EQ(again["ids"].size(), 1u);
}

}  // namespace
