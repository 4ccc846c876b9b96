// "Export2dPlan" against the service stand-in: the plan renamed to the page's name and uploaded as
// a document of the page's folder on the thread "exportPlan"; the answer reaching the page with
// "CompleteExportPlan()" and "GetPlanDocuments", every failure with "FailExportPlan()", and
// requests that cannot be used failing at once without an upload.
#include "HostThreads.hpp"
#include "Palette/Settings.hpp"
#include "PlanTestSupport.hpp"
#include "ServiceStandIn.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using nlohmann::json;
using ServiceTesting::ServiceFault;

class PlanUploadTest : public PlanTesting::PlanTest {
protected:
    void SetUp() override
    {
        PlanTest::SetUp();
        // A fatal failure inside a called function ends just that function; the macro makes it end
        // SetUp too.
        ASSERT_NO_FATAL_FAILURE(StartService());
    }

    void TearDown() override
    {
        // Releases answers that are still held back before waiting; a ten-minute delay left by a
        // failed test would otherwise keep the upload thread alive. The thread has to end before
        // the base class takes the host down.
        service->Release();
        EXPECT_TRUE(HostTesting::WaitForHostThreads()) << "the upload did not end";
        PlanTest::TearDown();
    }

    // The default folder id holds a space and an "&", so the upload works only if the id is
    // escaped in the query.
    std::string Request(const std::string& fileName, const std::string& folderId = "folder 7&8") const
    {
        return json{
            {"token", service->Token()}, {"projectId", "project-1"}, {"folderId", folderId}, {"fileName", fileName}}
            .dump();
    }

    // "Export2dPlan" as the page calls it; the call-backs the page received until the upload
    // ended.
    std::vector<std::string> Export(const std::string& request)
    {
        // Taken before the call, because an unusable request reports its failure while the call is
        // still running.
        const std::size_t mark = CallBackMark();
        // The answer is true for uploads that fail as well; the outcome reaches the page only
        // through the call-back.
        EXPECT_EQ(AddOnTesting::Describe(CallApi("Export2dPlan", AddOnTesting::Js(json(request).dump()))), "bool:true");
        EXPECT_TRUE(HostTesting::WaitForHostThreads());
        return CallBacksSince(mark);
    }
};

TEST_F(PlanUploadTest, PlanGoesUpUnderThePagesNameAndTheAnswerReachesThePage)
{
    const struct Case {
        const char* description;
        const char* fileName;
        const char* uploadedName;
    } cases[] = {
        {"a plain name", "Ground floor", "Ground floor.pdf"},
        {"a \"/\" stays in the folder", "Level 1/West", "Level 1_West.pdf"},
        {"the same name again replaces the earlier file", "Ground floor", "Ground floor.pdf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        service->ClearRequests();
        // Each case needs a plan of its own: an export moves the file to its new name, and the
        // same plan cannot be exported twice.
        const std::string plan = CreatePlan(4);
        ASSERT_FALSE(plan.empty());
        // Measured now, because after the export no file is left at this path.
        const auto planBytes = std::filesystem::file_size(plan);

        EXPECT_EQ(Export(Request(c.fileName)), std::vector<std::string>{"CompleteExportPlan()"});
        const std::vector<ServiceTesting::ReceivedRequest> requests = service->Requests();
        // The requests were cleared at the start of the case, so this counts the current upload
        // alone.
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].method, "POST");
        EXPECT_EQ(requests[0].path, "/v1/document");
        // "folder 7&8" with the space as %20 and the "&" as %26; a bare "&" would end the value
        // after the 7.
        EXPECT_EQ(requests[0].query, "folderId=folder%207%268");
        EXPECT_EQ(requests[0].status, 201);
        ASSERT_EQ(requests[0].parts.size(), 1u);
        EXPECT_EQ(requests[0].parts[0].name, "file");
        EXPECT_EQ(requests[0].parts[0].fileName, c.uploadedName);
        EXPECT_EQ(requests[0].parts[0].bytes, planBytes);
        EXPECT_EQ(DrawingTesting::ReadFile(requests[0].storedPath),
                  DrawingTesting::ReadFile(TemporaryPath(c.uploadedName)));

        const json documents = json::parse(StringOf(CallApi("GetPlanDocuments")));
        ASSERT_TRUE(documents.is_array());
        EXPECT_EQ(documents[0]["id"], requests[0].storedId);
        EXPECT_EQ(documents[0]["name"], c.uploadedName);
        EXPECT_EQ(documents[0]["folderId"], "folder 7&8");
        // The path stays as it was although the file has moved, which is why a second export of
        // the same plan finds nothing to rename.
        EXPECT_EQ(Palette().planFilePath.ToUtf8(), plan) << "the field keeps the plan's first name";
    }
    // Three uploads leave two files: the third replaced the first, and no file with a time-stamped
    // name remains.
    EXPECT_EQ(TemporaryFiles(), (std::vector<std::string>{"Ground floor.pdf", "Level 1_West.pdf"}));
}

TEST_F(PlanUploadTest, UploadRunsOnItsOwnThreadWhileThePageGoesOn)
{
    CreatePlan(2);
    // Far longer than the test runs, so the upload is surely unanswered until Release() below.
    ASSERT_TRUE(service->SetFault("/v1/document", ServiceFault::Delay(std::chrono::minutes(10))));
    host.browsers.ClearExecutedJS();
    EXPECT_EQ(AddOnTesting::Describe(CallApi("Export2dPlan", AddOnTesting::Js(json(Request("North")).dump()))),
              "bool:true");
    // Once the request has arrived the thread is known to be running; looking for its name earlier
    // would be a race.
    ASSERT_TRUE(service->WaitForRequests(1));
    const std::vector<std::string> running = Emulator::RunningHostThreads();
    EXPECT_NE(std::find(running.begin(), running.end(), "exportPlan"), running.end());
    EXPECT_TRUE(CallBacksSince(0).empty()) << "nothing but progress is said before the answer";
    service->Release();
    ASSERT_TRUE(HostTesting::WaitForHostThreads());
    EXPECT_EQ(CallBacksSince(0), std::vector<std::string>{"CompleteExportPlan()"});
}

TEST_F(PlanUploadTest, FailedUploadsEndInFailExportPlanAndKeepTheLastAnswer)
{
    // Puts a known answer in place, so the checks below can tell "kept" from "emptied".
    Palette().CompleteExportPlan("the last answer");  // as an upload before ended
    const struct Case {
        const char* description;
        bool refuseConnections;
        int status;  // 0: no fault rule
    } cases[] = {
        {"the service answers 404", false, 404},
        {"the service answers 500", false, 500},
        {"the connection is refused", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        // Removes the status rule of the case before, so that the refused connection is tested on
        // its own.
        service->ClearFaults();
        if (c.status != 0) {
            ASSERT_TRUE(service->SetFault("/v1/document", ServiceFault::Status(c.status, R"({"error":"no"})")));
        }
        if (c.refuseConnections) {
            ASSERT_TRUE(service->RefuseConnections());
        }
        CreatePlan(3);
        EXPECT_EQ(Export(Request("Sheet")), std::vector<std::string>{"FailExportPlan()"});
        EXPECT_EQ(StringOf(CallApi("GetPlanDocuments")), "the last answer");
        if (c.refuseConnections) {
            ASSERT_TRUE(service->AcceptConnections());
        }
    }
}

TEST_F(PlanUploadTest, UnusableRequestsFailAtOnceWithoutAnUpload)
{
    // The order matters: the cases share one palette, so "no plan made yet" has to run before any
    // other case calls CreatePlan.
    const struct Case {
        const char* description;
        int planType;  // 0: the last "Create2dPlan" made nothing; -1: none was called
        std::string request;
    } cases[] = {
        {"no plan made yet", -1, Request("Plan")},
        {"the last plan failed", 0, Request("Plan")},
        {"not JSON", 4, "Plan"},
        {"not an object", 4, R"(["token", "projectId", "folderId", "fileName"])"},
        {"no token", 4, R"({"projectId":"p","folderId":"f","fileName":"Plan"})"},
        {"no project", 4, R"({"token":"t","folderId":"f","fileName":"Plan"})"},
        {"no folder", 4, R"({"token":"t","projectId":"p","fileName":"Plan"})"},
        {"no file name", 4, R"({"token":"t","projectId":"p","folderId":"f"})"},
        {"a file name that is no text", 4, R"({"token":"t","projectId":"p","folderId":"f","fileName":7})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        // -1 skips the call altogether, while 0 makes it with a type that produces no plan.
        if (c.planType >= 0)
            CreatePlan(c.planType);
        EXPECT_EQ(Export(c.request), std::vector<std::string>{"FailExportPlan()"});
        // The list is not cleared between cases, so it also covers the cases already run.
        EXPECT_TRUE(service->Requests().empty()) << "nothing was uploaded";
        // A refused request must be turned down before the rename, or the plan would be lost to
        // the page's next try.
        if (c.planType > 0) {
            EXPECT_TRUE(std::filesystem::exists(Palette().planFilePath.ToUtf8())) << "the plan keeps its name";
        }
    }
}

TEST_F(PlanUploadTest, SecondUploadOfTheSamePlanFailsAndKeepsTheFirstFile)
{
    CreatePlan(4);
    ASSERT_EQ(Export(Request("Roof")), std::vector<std::string>{"CompleteExportPlan()"});
    // The first export moved the file to "Roof.pdf" while planFilePath still names the old place,
    // so there is nothing left to rename.
    EXPECT_EQ(Export(Request("Roof again")), std::vector<std::string>{"FailExportPlan()"});
    EXPECT_EQ(service->Requests().size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(TemporaryPath("Roof.pdf")));
    EXPECT_FALSE(std::filesystem::exists(TemporaryPath("Roof again.pdf")));
}

// An upload reads its plan while it sends it: a later plan is not renamed onto the name of a plan
// still uploading (it fails at once and keeps its own name), and goes up under it once that
// upload has ended.
TEST_F(PlanUploadTest, APlanIsNotRenamedOntoAFileStillUploading)
{
    ASSERT_TRUE(service->SetFault("/v1/document", ServiceFault::Delay(std::chrono::minutes(10))));
    // Read before the export, which moves the file away from the path that CreatePlan returned.
    const std::string first = DrawingTesting::ReadFile(CreatePlan(4));
    const std::size_t mark = CallBackMark();
    EXPECT_TRUE(BoolOf(CallApi("Export2dPlan", AddOnTesting::Js(json(Request("Roof")).dump()))));
    ASSERT_TRUE(service->WaitForRequests(1));

    // Changes the drawing so that the two plans differ in their bytes; otherwise the comparisons
    // below could not show which of them was sent.
    AddElement(9);  // the next plan is another page
    const std::string secondPlan = CreatePlan(4);
    const std::string second = DrawingTesting::ReadFile(secondPlan);
    ASSERT_NE(second, first);
    EXPECT_TRUE(BoolOf(CallApi("Export2dPlan", AddOnTesting::Js(json(Request("Roof")).dump()))));
    // Checked without waiting for any thread: the failure is reported within the call, while the
    // first upload is still held.
    EXPECT_EQ(CallBacksSince(mark), std::vector<std::string>{"FailExportPlan()"}) << "at once";
    EXPECT_EQ(DrawingTesting::ReadFile(TemporaryPath("Roof.pdf")), first);
    EXPECT_TRUE(std::filesystem::exists(secondPlan)) << "the later plan keeps its name";

    ASSERT_TRUE(service->Release());
    ASSERT_TRUE(HostTesting::WaitForHostThreads());
    EXPECT_EQ(CallBacksSince(mark), (std::vector<std::string>{"FailExportPlan()", "CompleteExportPlan()"}));
    // Without the delay rule the next Export, which waits for its upload to end, is answered at
    // once.
    ASSERT_TRUE(service->ClearFaults());
    // No new plan is made: the second one kept its own name, so it can now be renamed onto
    // "Roof.pdf", which is no longer in use.
    EXPECT_EQ(Export(Request("Roof")), std::vector<std::string>{"CompleteExportPlan()"});
    const std::vector<ServiceTesting::ReceivedRequest> requests = service->AnsweredRequests();
    // The first plan and the repeated second one; the export refused in between sent nothing.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(DrawingTesting::ReadFile(requests[0].storedPath), first);
    EXPECT_EQ(DrawingTesting::ReadFile(requests[1].storedPath), second);
}

TEST_F(PlanUploadTest, WithoutAPaletteNothingHappens)
{
    // With a plan made and a request that is usable, the missing palette is the one reason left
    // for doing nothing.
    CreatePlan(4);
    DornavelPalette::Instance = GS::Ref<DornavelPalette>();
    host.browsers.ClearExecutedJS();
    host.calls.Clear();
    DornavelPalette::Export2dPlan(Request("Plan"));
    EXPECT_TRUE(HostTesting::WaitForHostThreads());
    EXPECT_TRUE(service->Requests().empty());
    EXPECT_TRUE(host.browsers.GetExecutedJS().empty());
}

}  // namespace
