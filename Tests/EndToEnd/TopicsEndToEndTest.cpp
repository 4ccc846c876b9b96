// The reference page's BCF topics in real Chromium, as a person uses them on the architectural
// model: a shared test case opened through the host's file dialog and listed with its thumbnail,
// its viewpoint restored by a click, the current view added to its topic, the topics saved and
// opened again; and a file the add-on refuses, shown as an error with its reason.
#include "EndToEndSupport.hpp"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

using nlohmann::json;

const std::string BcfFolder = std::string(DORNAVEL_SHARED_DATA_DIR) + "/bcf";
const std::string ClippingCase = BcfFolder + "/cases/Clipping-plane-v2.0/Clippingplane.bcfzip";

class TopicsPanelTest : public EndToEndTest {
protected:
    void SetUp() override
    {
        EndToEndTest::SetUp();
        if (HasFatalFailure())
            return;
        // As the user opens an IFC file with File > Open.
        IO::Location model{GS::UniString(BcfFolder + "/Architectural.ifc")};
        API_FileOpenPars pars;
        pars.fileTypeID = APIFType_IfcFile;
        pars.file = &model;
        ASSERT_EQ(ACAPI_Automate(APIDo_OpenID, &pars), NoError);
        OpenPalette();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(Eval("DornavelApp.ready() && DornavelApp.showPanel('topics')"), json(true));
    }

    // What the user chooses in the next file dialog.
    void Choose(const std::string& path) { host.ui.fileDialogAnswers.push_back(path); }

    // The topics panel's status line: {"kind": "ok" | "error" | "busy" | "", "text", "alert"}.
    json Status()
    {
        return Eval("(e => ({kind: e.className.replace('status', '').trim(), text: e.textContent,"
                    " alert: e.getAttribute('role') === 'alert'}))(document.getElementById('topics-status'))");
    }

    bool WaitFor(const std::string& expression)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < end) {
            if (Eval("!!(" + expression + ")") == json(true))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    HostTesting::TemporaryFolder folder{"dornavel-topics"};
};

TEST_F(TopicsPanelTest, ACaseIsListedRestoredByAClickGivenTheCurrentViewAndSaved)
{
    Choose(ClippingCase);
    EXPECT_EQ(Eval("DornavelTopics.open()"), json::parse(R"({"ok": true, "topics": 1, "viewpoints": 1})"));
    ASSERT_EQ(host.ui.fileDialogs.size(), 1u);
    EXPECT_EQ(Status()["kind"], "ok") << Status().dump();

    // The topic with its status, its assignee and the snapshot the file carries, decoded.
    const json topic = Eval("DornavelTopics.topics().topics[0]");
    const json listed =
        Eval("Array.from(document.querySelectorAll('#topic-list .topic')).map(item =>"
             " [item.querySelector('.topic-title').textContent, item.querySelector('.badge').textContent,"
             "  item.querySelector('.topic-assignee').textContent])");
    ASSERT_EQ(listed.size(), 1u) << listed.dump();
    EXPECT_EQ(listed[0][0], topic["title"]);
    EXPECT_EQ(listed[0][1], topic.value("topicStatus", "No status"));
    EXPECT_NE(listed[0][2].get<std::string>().find(topic.contains("assignedTo") ? "Assigned to" : "Not assigned"),
              std::string::npos)
        << listed.dump();
    EXPECT_EQ(Eval("(image => image.decode().then(() => image.naturalWidth > 0 && image.src.startsWith('data:image/')))"
                   "(document.querySelector('#topic-list .topic-view img'))"),
              json(true));

    // A click restores the viewpoint: the 3D window in front, cut by the file's one plane.
    host.views.frontWindow = APIWind_FloorPlanID;
    host.views.cutPlanesOn = false;
    Eval("document.querySelector('#topic-list .topic-view').click()");
    ASSERT_TRUE(WaitFor("DornavelTopics.list()[0].viewpoints[0].restored")) << Status().dump();
    EXPECT_EQ(Status()["kind"], "ok") << Status().dump();
    EXPECT_EQ(host.views.frontWindow, APIWind_3DModelID);
    EXPECT_TRUE(host.views.cutPlanesOn);
    EXPECT_EQ(host.views.cutPlanes.size(), 1u);
    EXPECT_EQ(Eval("document.querySelectorAll('#topic-list .topic-view.restored').length"), json(1));

    // The current view becomes the topic's second viewpoint, with the snapshot the host saved.
    const json added = Eval("DornavelTopics.addCurrentView(0)");
    ASSERT_EQ(added["ok"], true) << added.dump();
    EXPECT_EQ(added["viewpoint"], 2);
    EXPECT_TRUE(std::filesystem::is_regular_file(added["snapshotPath"].get<std::string>())) << added.dump();
    EXPECT_EQ(Eval("DornavelTopics.list()[0].viewpoints.map(viewpoint => viewpoint.snapshot)"),
              json::array({true, true}));

    // Saved where the user says, and read back with both viewpoints and the topic's title.
    const std::string saved = folder / "reviewed.bcf";
    Choose(saved);
    EXPECT_EQ(Eval("DornavelTopics.save()"), json({{"ok", true}, {"path", saved}}));
    EXPECT_TRUE(std::filesystem::is_regular_file(saved));
    EXPECT_EQ(Eval("DornavelTopics.state.added"), json(0));
    Choose(saved);
    EXPECT_EQ(Eval("DornavelTopics.open()"), json::parse(R"({"ok": true, "topics": 1, "viewpoints": 2})"));
    EXPECT_EQ(Eval("DornavelTopics.topics().topics[0].title"), topic["title"]);
}

TEST_F(TopicsPanelTest, AFileTheAddOnRefusesIsAnErrorWithItsReasonAndTheTopicsShownStay)
{
    Choose(ClippingCase);
    ASSERT_EQ(Eval("DornavelTopics.open()")["ok"], true);
    const std::string notZip = folder / "notes.bcf";
    std::ofstream(notZip) << "these are notes, not a zip archive\n";

    Choose(notZip);
    EXPECT_EQ(Eval("DornavelTopics.open()")["ok"], false);
    const json status = Status();
    EXPECT_EQ(status["kind"], "error");
    EXPECT_EQ(status["alert"], true);
    // The add-on's own reason, as it answers the page.
    Choose(notZip);
    const json reason = Eval("DORNAPI.OpenBcfFile().then(text => JSON.parse(text).error)");
    ASSERT_TRUE(reason.is_string() && !reason.get<std::string>().empty()) << reason.dump();
    EXPECT_EQ(status["text"], "The BCF file was not opened: " + reason.get<std::string>());
    EXPECT_EQ(Eval("document.querySelector('#tabs [data-panel=\"topics\"]').classList.contains('has-error')"),
              json(true));
    EXPECT_EQ(Eval("document.querySelectorAll('#topic-list .topic').length"), json(1)) << "the open file's topics stay";

    // Closing the dialog is no failure: a plain note.
    host.ui.fileDialogAnswers.push_back(std::nullopt);
    EXPECT_EQ(Eval("DornavelTopics.open()"), json({{"ok", false}, {"cancelled", true}}));
    EXPECT_EQ(Status()["kind"], "");
}

}  // namespace
