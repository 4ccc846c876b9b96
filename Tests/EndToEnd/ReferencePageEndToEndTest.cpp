// The reference page as a person uses it, in real Chromium against the service stand-in that
// answers the page's own origin: the token typed once and never shown, viewpoints with the
// pictures the page fetches from the service and restores on a click, the publisher sets shown as
// the page opens, a status for every published document, models chosen from the service's list
// with the import's outcome told truly, failures shown as errors with their reasons, and the
// progress bars of "DornavelProgress".
#include "EndToEndSupport.hpp"
#include "HostThreads.hpp"
#include "SamplePublisherSets.hpp"
#include "ServiceStandIn.hpp"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

namespace {

using nlohmann::json;

const std::string SmallHouse = std::string(DORNAVEL_SOURCE_DIR) + "/Samples/SmallHouse.json";

class ReferencePageTest : public EndToEndTest {
protected:
    // As EndToEndTest::SetUp, with the service started in between: it answers the page's own
    // requests only for the page's origin, which is known once the page's server runs.
    void SetUp() override
    {
        ChromiumTest::SetUp();
        if (HasFatalFailure())
            return;
        webApp = ChromiumTesting::StartServer(Emulator::ProjectSourceFolder() + "/WebApp");
        std::string origin = webApp->GetBaseURL();
        origin.pop_back();  // "http://127.0.0.1:PORT/" without its path
        ServiceTesting::ServiceStandInOptions options;
        options.pageOrigins = {origin};
        options.seeds = Seeds();
        service = std::make_unique<ServiceTesting::ServiceStandIn>(options);
        ASSERT_TRUE(service->IsRunning()) << service->Error();
        serviceURL = service->BaseURL();
        Emulator::InstallChromiumBrowserEngine(ChromiumTesting::TestOptions());
        addOn = std::make_unique<HostTesting::ScopedAddOn>(webApp->GetBaseURL() + "index.html", serviceURL);
        ASSERT_TRUE(addOn->IsLoaded()) << addOn->GetError();
    }
    void TearDown() override
    {
        if (service != nullptr)
            service->Release();
        EXPECT_TRUE(HostTesting::WaitForHostThreads());
        EndToEndTest::TearDown();
        service.reset();
    }
    virtual std::vector<std::string> Seeds() { return {}; }

    // The palette open, the page's first work done, and the token typed into its field and taken
    // as a person would.
    void OpenAndTypeToken()
    {
        OpenPalette();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(Eval("DornavelApp.ready()"), json(true));
        ASSERT_EQ(Eval("document.getElementById('access-project').value = 'project-1';"
                       "document.getElementById('access-token').value = " +
                       json(service->Token()).dump() +
                       ";"
                       "document.getElementById('access-use').click();"
                       "document.getElementById('access-token').value"),
                  json(""))
            << "the field is emptied as the token is taken";
    }

    // Waits until the page's expression is true; false after `timeout`.
    bool WaitFor(const std::string& expression, std::chrono::milliseconds timeout = std::chrono::seconds(20))
    {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < end) {
            if (Eval("!!(" + expression + ")") == json(true))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // The status line `id`: {"kind": "ok" | "error" | "busy" | "", "text"}.
    json Status(const std::string& id)
    {
        return Eval("(() => { const e = document.getElementById('" + id +
                    "'); return {kind: e.className.replace('status', '').trim(), text: e.textContent}; })()");
    }

    std::unique_ptr<ServiceTesting::ServiceStandIn> service;
};

TEST_F(ReferencePageTest, ASnapshotIsListedWithThePictureFetchedWithTheTokenInItsHeadersOnly)
{
    AddElements(5);
    host.views.frontWindow = APIWind_3DModelID;
    OpenAndTypeToken();
    ASSERT_FALSE(HasFatalFailure());

    const json shot = Eval("DornavelViewpoints.snapshotWithPicture(60)");
    ASSERT_TRUE(shot.is_object()) << shot.dump();
    EXPECT_EQ(shot["picture"], "shown") << shot.dump();
    // The list shows the very picture the host saved, of the 3D window's size, through an object URL.
    EXPECT_EQ(shot["width"], 800);
    EXPECT_EQ(shot["height"], 600);
    EXPECT_EQ(Eval("document.querySelector('#viewpoint-list img').src.slice(0, 5)"), json("blob:"));

    // The picture's request: the page's origin, both headers, the token nowhere in the address.
    const std::string token = service->Token();
    bool fetched = false;
    for (const ServiceTesting::ReceivedRequest& request : service->Requests()) {
        EXPECT_EQ(request.target.find(token), std::string::npos) << request.target;
        if (request.method != "GET")
            continue;
        fetched = true;
        EXPECT_EQ(request.path, "/v1/resource/" + shot["imageId"].get<std::string>());
        EXPECT_EQ(request.status, 200);
        EXPECT_TRUE(request.authorized);
        EXPECT_EQ(request.Header("Dornavel-Client-Id"), std::optional<std::string>("Dornavel Plugin Archicad"));
        EXPECT_EQ(request.Header("Origin"),
                  std::optional<std::string>(webApp->GetBaseURL().substr(0, webApp->GetBaseURL().size() - 1)));
    }
    EXPECT_TRUE(fetched) << "the page fetched the picture";

    // Typed once, never shown: not in the page, its storage or any address it loaded.
    EXPECT_EQ(Eval("[document.documentElement.outerHTML, JSON.stringify(localStorage), JSON.stringify(sessionStorage),"
                   " location.href, performance.getEntriesByType('resource').map(entry => entry.name).join(' ')]"
                   ".some(text => text.includes(" +
                   json(token).dump() + "))"),
              json(false));
    EXPECT_EQ(Eval("document.getElementById('access-state').textContent"), json("Token set for project project-1"));
}

TEST_F(ReferencePageTest, AViewpointOfTheListIsRestoredWhenItIsClicked)
{
    AddElements(5);
    host.views.frontWindow = APIWind_3DModelID;
    OpenAndTypeToken();
    ASSERT_FALSE(HasFatalFailure());
    const API_Coord3D first = {host.views.projection.u.persp.pos.x, host.views.projection.u.persp.pos.y,
                               host.views.projection.u.persp.cameraZ};
    ASSERT_EQ(Eval("DornavelViewpoints.snapshot(60).then(entry => entry.number)"), json(1));
    // The camera moves; a second viewpoint.
    ASSERT_EQ(
        Eval("DORNAPI.SelectViewpoint({cameraType: 0, location: {x: 12, y: -7, z: 4}, direction: {x: -1, y: 1, z: 0},"
             " up: {x: 0, y: 0, z: 1}, cameraFactor: 50, visibility: true, selectedGlobalIds: [],"
             " visbilityExceptionGlobalIds: [], sections: []})"),
        json(true));
    ASSERT_EQ(Eval("DornavelViewpoints.snapshot(60).then(entry => entry.number)"), json(2));
    EXPECT_EQ(Eval("document.querySelectorAll('#viewpoint-list .viewpoint').length"), json(2));

    // A click on the first: the host's camera is where it was at the first snapshot.
    ASSERT_EQ(Eval("document.querySelector('.viewpoint[data-number=\"1\"] .viewpoint-card').click(), 0"), json(0));
    ASSERT_TRUE(WaitFor("DornavelViewpoints.list()[0].restored"));
    const API_PerspPars& camera = host.views.projection.u.persp;
    EXPECT_DOUBLE_EQ(camera.pos.x, first.x);
    EXPECT_DOUBLE_EQ(camera.pos.y, first.y);
    EXPECT_DOUBLE_EQ(camera.cameraZ, first.z);
    EXPECT_EQ(Status("viewpoints-status"), (json{{"kind", "ok"}, {"text", "Viewpoint 1 restored in the 3D window."}}));
}

TEST_F(ReferencePageTest, APictureTheServiceDoesNotGiveIsShownAsAnErrorWithTheReason)
{
    const struct Case {
        const char* description;
        int status;
        const char* reason;
    } cases[] = {
        {"an unknown picture", 404, "the service does not know it (404)"},
        {"a token the service refuses", 401, "the service refused the access token (401)"},
        {"a service failing", 500, "the service answered 500"},
    };
    AddElements(3);
    host.views.frontWindow = APIWind_3DModelID;
    OpenAndTypeToken();
    ASSERT_FALSE(HasFatalFailure());
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        ServiceTesting::ServiceFault fault = ServiceTesting::ServiceFault::Status(c.status, "{}");
        fault.method = "GET";  // the snapshot's upload goes through
        ASSERT_TRUE(service->SetFault("/v1/resource/*", fault));
        const json shot = Eval("DornavelViewpoints.snapshotWithPicture(60)");
        ASSERT_TRUE(shot.is_object()) << shot.dump();
        EXPECT_EQ(shot["number"], ++number);
        EXPECT_EQ(shot["picture"], "failed");
        EXPECT_EQ(shot["reason"], std::string("The picture could not be fetched: ") + c.reason);
        const json status = Status("viewpoints-status");
        EXPECT_EQ(status["kind"], "error");
        EXPECT_EQ(status["text"], "Viewpoint " + std::to_string(number) + ": " + shot["reason"].get<std::string>());
        ASSERT_TRUE(service->ClearFaults());
    }
}

TEST_F(ReferencePageTest, ThePublisherSetsAreShownAsThePageOpensAndAgainForAnotherProject)
{
    std::string error;
    ASSERT_TRUE(host.OpenProject(SmallHouse, &error)) << error;
    OpenPalette();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Eval("DornavelApp.ready()"), json(true));
    EXPECT_EQ(Eval("Array.from(document.querySelectorAll('#publish-set-list option')).map(o => o.textContent)"),
              json::array({"Construction Documents", "Client Presentation"}));
    // Folders carry no box, the empty folder "Details" (a leaf marked as a folder) neither.
    EXPECT_EQ(Eval("Array.from(document.querySelectorAll('#publish-tree .folder-title')).map(e => e.textContent)"),
              json::array({"Plans", "Sections", "Details"}));
    EXPECT_EQ(Eval("Array.from(document.querySelectorAll('#publish-tree .folder > .folder-title + ul, #publish-tree "
                   ".folder')).filter(e => e.matches('.folder') && e.querySelector(':scope > label')).length"),
              json(0));
    EXPECT_EQ(
        Eval("Array.from(document.querySelectorAll('#publish-tree input[type=checkbox]')).map(b => b.dataset.key)"),
        json::array(
            {SamplePublisherSets::GroundFloorPlan, SamplePublisherSets::RoofPlan, SamplePublisherSets::SectionAA}));

    // Another project in the host: the page hears "RequestFileName()" and shows its sets (none).
    ASSERT_TRUE(host.OpenProject(std::string(DORNAVEL_SOURCE_DIR) + "/Samples/Annex.json", &error)) << error;
    ASSERT_TRUE(WaitFor("document.getElementById('publish-set-list').options.length === 0"));
    EXPECT_EQ(Eval("document.getElementById('publish-tree').textContent"), json("The project has no publisher sets."));
    EXPECT_TRUE(WaitFor("document.getElementById('project-name').textContent === 'Annex'"));
}

TEST_F(ReferencePageTest, EveryPublishedDocumentSaysHowItEnded)
{
    using SamplePublisherSets::GroundFloorPlan;
    using SamplePublisherSets::RoofPlan;
    std::string error;
    ASSERT_TRUE(host.OpenProject(SmallHouse, &error)) << error;
    OpenAndTypeToken();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Eval("DornavelPublishing.tick(['Ground Floor Plan', 'Roof Plan'])"),
              json::array({"Ground Floor Plan", "Roof Plan"}));

    const std::string uploadFailed =
        "The service gave it no document id: its upload failed (the add-on does not say why).";
    const struct Case {
        const char* description;
        std::function<void()> arrange;
        const char* groundFloor;  // its status, then the start of its detail
        const char* groundFloorDetail;
        const char* roof;
        const char* roofDetail;
        const char* summaryKind;
        const char* summary;
    } cases[] = {
        {"the host's publisher fails on the roof plan (listed in its report, closed by the user)",
         [&] {
             host.publisher.failingItems = {APIGuidFromString(RoofPlan)};
             host.ui.dialogAnswers = {Emulator::DialogAnswer::Accepted()};
         },
         "done", "Document id ", "failed", "The host's publisher made no document of it", "error",
         "1 of 2 documents were uploaded; 1 failed."},
        {"both uploaded", [&] {}, "done", "Document id ", "done", "Document id ", "ok",
         "All 2 documents were uploaded."},
        {"the service refuses the first upload it receives",
         [&] {
             ServiceTesting::ServiceFault fault = ServiceTesting::ServiceFault::Status(500, "{}");
             fault.times = 1;
             ASSERT_TRUE(service->SetFault("/v1/document", fault));
         },
         nullptr, nullptr, nullptr, nullptr, "error", "1 of 2 documents were uploaded; 1 failed."},
        {"the service cannot be reached", [&] { ASSERT_TRUE(service->RefuseConnections()); }, "failed",
         uploadFailed.c_str(), "failed", uploadFailed.c_str(), "error", "Publishing failed: no document was uploaded."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        host.publisher.failingItems.clear();
        ASSERT_TRUE(service->ClearFaults());
        ASSERT_TRUE(service->AcceptConnections());
        c.arrange();
        ASSERT_FALSE(HasFatalFailure());
        const json run = Eval("DornavelPublishing.publishTicked()");
        ASSERT_TRUE(run.is_object()) << run.dump();
        const json rows = Eval("DornavelPublishing.state.documents.map(row => ({key: row.key, status: row.status,"
                               " detail: row.detail, id: row.id}))");
        ASSERT_EQ(rows.size(), 2u) << rows.dump();
        EXPECT_EQ(rows[0]["key"], GroundFloorPlan);
        EXPECT_EQ(rows[1]["key"], RoofPlan);
        const auto check = [](const json& row, const char* status, const char* detail) {
            if (status == nullptr)
                return;
            EXPECT_EQ(row["status"], status) << row.dump();
            EXPECT_EQ(row["detail"].get<std::string>().rfind(detail, 0), 0u) << row.dump();
        };
        check(rows[0], c.groundFloor, c.groundFloorDetail);
        check(rows[1], c.roof, c.roofDetail);
        // A document that is done names the id the service gave it.
        for (const json& row : rows) {
            if (row["status"] == "done") {
                EXPECT_EQ(row["detail"], "Document id " + row["id"].get<std::string>() + ".");
            }
        }
        if (c.groundFloor == nullptr) {  // one of the two parallel uploads was refused
            EXPECT_EQ((rows[0]["status"] == "done") + (rows[1]["status"] == "done"), 1) << rows.dump();
        }
        EXPECT_EQ(Status("publish-status"), (json{{"kind", c.summaryKind}, {"text", c.summary}}));
        EXPECT_EQ(run["ok"], std::string(c.summaryKind) == "ok");
        // The rows on screen are those of the state.
        EXPECT_EQ(
            Eval("document.querySelectorAll('#publish-documents .document.failed').length"),
            json(std::count_if(rows.begin(), rows.end(), [](const json& row) { return row["status"] == "failed"; })));
    }
}

// Two models of two walls each, written by the host's IFC library, a file that is no IFC model
// under an IFC name, and a picture, stored in the service.
class ServiceModelsTest : public ReferencePageTest {
protected:
    std::vector<std::string> Seeds() override
    {
        std::vector<std::string> seeds = WriteTwoWallModels(seedFolder.Path(), "Model");
        seeds.push_back(seedFolder / "Broken.ifc");
        std::ofstream(seeds.back()) << "this is no IFC model\n";
        seeds.push_back(seedFolder / "notes.txt");
        std::ofstream(seeds.back()) << "not a model\n";
        return seeds;
    }

    HostTesting::TemporaryFolder seedFolder{"dornavel-seeds"};
};

TEST_F(ServiceModelsTest, ModelsAreChosenFromTheServicesListAndTheImportsOutcomeIsToldTruly)
{
    OpenAndTypeToken();
    ASSERT_FALSE(HasFatalFailure());
    // The list holds the IFC models only, each a version of its name.
    EXPECT_EQ(Eval("DornavelModels.listModels().then(models => models.map(m => [m.name, m.version]))"),
              json::parse(R"([["Model0.ifc", 1], ["Model1.ifc", 1], ["Broken.ifc", 1]])"));
    EXPECT_EQ(Eval("document.querySelectorAll('#service-models input[type=checkbox]').length"), json(3));

    const struct Case {
        const char* description;
        std::vector<std::string> ticked;  // opened in this order, merged into the last
        bool ok;
        int opened;
        const char* project;  // the host's project afterwards
        const char* message;
    } cases[] = {
        {"a model the host cannot read: nothing opens",
         {"Broken.ifc"},
         false,
         0,
         "Untitled",
         "The import failed: the host opened none of the 1 model(s). Their downloads failed, or the host could not "
         "read them (the add-on does not say which)."},
        {"two models, merged into the last",
         {"Model0.ifc", "Model1.ifc"},
         true,
         2,
         "Model1-V1",
         "Opened 2 models: \"Model1-V1\" is the project, with the elements of the other 1 merged into it."},
        // Broken.ifc is last in the list, so it is the one the others would be merged into.
        {"the last model does not open: nothing is merged",
         {"Model0.ifc", "Broken.ifc"},
         false,
         1,
         "Model0-V1",
         "Only 1 of 2 models opened; the project is now \"Model0-V1\": the last model did not open, so nothing was "
         "merged."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        EXPECT_EQ(Eval("DornavelModels.tick(" + json(c.ticked).dump() + ")"), json(c.ticked));
        const json outcome = Eval("DornavelModels.importChosen()");
        ASSERT_TRUE(outcome.is_object()) << outcome.dump();
        EXPECT_EQ(outcome["ok"], c.ok);
        EXPECT_EQ(outcome["opened"], c.opened);
        EXPECT_EQ(outcome["message"], c.message);
        EXPECT_EQ(outcome["project"], c.project) << "the name the page read back";
        if (c.opened > 0) {
            EXPECT_EQ(host.model.GetProject().name.ToUtf8(), c.project);
        }
        EXPECT_EQ(Status("import-status"), (json{{"kind", c.ok ? "ok" : "error"}, {"text", c.message}}));
    }
    EXPECT_EQ(host.model.GetProject().name.ToUtf8(), "Model0-V1");
}

TEST_F(ReferencePageTest, FailuresAreShownAsErrorsWithWhatThePageKnowsOfTheirReason)
{
    AddElements(4);
    OpenAndTypeToken();
    ASSERT_FALSE(HasFatalFailure());
    const struct Case {
        const char* description;
        std::function<void()> arrange;
        const char* action;  // the page's own function, as its button calls it
        const char* status;  // the status line that tells
        const char* text;    // the start of its text
    } cases[] = {
        {"a plan with the 3D window in front", [&] { host.views.frontWindow = APIWind_3DModelID; },
         "DornavelPlans.makeFromForm()", "plans-status", "No plan was made. The host has said why in its own message"},
        {"a plan upload the service refuses",
         [&] {
             host.views.frontWindow = APIWind_FloorPlanID;
             ASSERT_TRUE(service->SetFault("/v1/document", ServiceTesting::ServiceFault::Status(404, "{}")));
         },
         "DornavelPlans.makeFromForm()", "plans-status", "The upload failed: the service refused the plan"},
        {"an export upload the service refuses",
         [&] { ASSERT_TRUE(service->SetFault("/v1/document", ServiceTesting::ServiceFault::Status(500, "{}"))); },
         "DornavelModels.exportFromForm()", "export-status", "The export failed: the host could not save the model"},
        {"a snapshot of the floor plan, which the host does not take",
         [&] { host.views.frontWindow = APIWind_FloorPlanID; }, "DornavelViewpoints.snapshot(1).catch(() => 0)",
         "viewpoints-status", "No new viewpoint: no snapshot was uploaded within 1 second."},
        {"publishing with nothing ticked", [&] {}, "DornavelPublishing.publishTicked()", "publish-status",
         "Tick at least one view to publish."},
        {"a run the host refuses (FailedExportPublish()): its document is not one it prepared",
         [&] {
             ASSERT_EQ(Eval("DornavelPublishing.state.prepared = [{key: 'K', title: 'Stray', docName: 'Stray', ext: "
                            "'pdf', filePath: '/nowhere/Stray.pdf'}], 0"),
                       json(0));
         },
         "DornavelPublishing.publishPrepared()", "publish-status", "Publishing failed: no document was uploaded."},
        {"an import with nothing ticked", [&] {}, "DornavelModels.importChosen()", "import-status",
         "Tick at least one model to import."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        ASSERT_TRUE(service->ClearFaults());
        c.arrange();
        ASSERT_FALSE(HasFatalFailure());
        Eval(c.action);
        const json status = Status(c.status);
        EXPECT_EQ(status["kind"], "error") << status.dump();
        EXPECT_EQ(status["text"].get<std::string>().rfind(c.text, 0), 0u) << status.dump();
        // Marked as an error where a person looks: the line itself, the tab and the activity log.
        EXPECT_EQ(Eval("document.getElementById('" + std::string(c.status) + "').getAttribute('role')"), json("alert"));
        EXPECT_EQ(Eval("DornavelApp.entries[DornavelApp.entries.length - 1].kind"), json("error"));
    }
    EXPECT_EQ(Eval("Array.from(document.querySelectorAll('#tabs .has-error')).map(tab => tab.dataset.panel)"),
              json::array({"viewpoints", "publishing", "models", "plans"}));
    EXPECT_EQ(Eval("DornavelPublishing.state.documents.map(row => [row.title, row.status, row.detail])"),
              json::array({json::array({"Stray", "failed",
                                        "The host refused the run: the request was unusable, no document could be "
                                        "copied for upload, or the uploads of an earlier run are still going."})}))
        << "the refused run's document";
}

TEST_F(ReferencePageTest, DornavelProgressShowsABarPerJobAndPerPublishedDocument)
{
    std::string error;
    ASSERT_TRUE(host.OpenProject(SmallHouse, &error)) << error;
    OpenAndTypeToken();
    ASSERT_FALSE(HasFatalFailure());
    const std::string bars = "(id => Array.from(document.querySelectorAll('#' + id + ' progress')).map(bar =>"
                             " [bar.max, bar.hasAttribute('value') ? bar.value : null]))";

    // A job of its kind's panel, updated in place; a download, a bar of its own; an unknown total.
    Eval("DornavelProgress('exportModel', 'SmallHouse.ifc', 512, 2048)");
    Eval("DornavelProgress('exportModel', 'SmallHouse.ifc', 1024, 2048)");
    Eval("DornavelProgress('importModel', 'Annex.ifc', 300, 0)");
    EXPECT_EQ(Eval(bars + "('progress-models')"), json::parse("[[2048, 1024]]"));
    EXPECT_EQ(Eval(bars + "('progress-import')"), json::parse("[[1, null]]")) << "a download beside the import";
    Eval("DornavelProgress('exportPlan', 'Plan.pdf', 10, 10)");
    EXPECT_EQ(Eval("document.querySelector('#progress-plans .job-count').textContent"), json("done"));
    // Finished bars do not pile up: the last three finished stay beside the one running.
    for (int plan = 1; plan <= 5; ++plan)
        Eval("DornavelProgress('exportPlan', 'Plan" + std::to_string(plan) + ".pdf', 10, 10)");
    Eval("DornavelProgress('exportPlan', 'Running.pdf', 1, 10)");
    EXPECT_EQ(Eval("Array.from(document.querySelectorAll('#progress-plans .job-name')).map(name => name.textContent)"),
              json::array({"Plan3.pdf", "Plan4.pdf", "Plan5.pdf", "Running.pdf"}));

    // A published document's upload: the bar in its row.
    ASSERT_EQ(Eval("DornavelPublishing.tick(['Ground Floor Plan', 'Roof Plan']).length"), json(2));
    ASSERT_EQ(Eval("DornavelPublishing.prepare({items: DornavelPublishing.ticked(), projectId: 'project-1', folder: "
                   "'f'}).then(documents => documents.length)"),
              json(2));
    Eval("DornavelProgress('exportPublishSet1', 'Roof Plan', 40, 160)");
    EXPECT_EQ(
        Eval("Array.from(document.querySelectorAll('#publish-documents .document')).map(row =>"
             " row.querySelector('progress') ? [row.querySelector('progress').max, row.querySelector('progress').value]"
             " : null)"),
        json::parse("[null, [160, 40]]"));
    EXPECT_EQ(Eval(bars + "('progress-publishing')"), json::array()) << "no bar of its own for a document's upload";
}

}  // namespace
