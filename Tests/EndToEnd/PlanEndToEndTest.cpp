// The 2D plan flow of the reference web app in real Chromium against the service stand-in: the
// page has the host save the floor plan as a PDF plan, uploads it under a name of its own, hears
// "CompleteExportPlan()" and reads the service's answer with "GetPlanDocuments"; a refused upload
// and an unreachable service end in "FailExportPlan()".
#include "DrawingTestSupport.hpp"
#include "EndToEndSupport.hpp"
#include "HostThreads.hpp"
#include "ServiceStandIn.hpp"

#include <algorithm>
#include <filesystem>

namespace {

using nlohmann::json;

class PlanEndToEndTest : public EndToEndTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartService());
        EndToEndTest::SetUp();
        // Four walls from (1, 0) to (5, 1): a page of 5 x 2000 + 20 by 1 x 2000 + 20.
        AddElements(4);
        host.views.frontWindow = APIWind_FloorPlanID;
        OpenPalette();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(Eval("DornavelService.setAccess(" + json(service->Token()).dump() + ", 'project-1')"), json(true));
    }

    void TearDown() override
    {
        if (service.IsStarted())
            service->Release();
        EXPECT_TRUE(HostTesting::WaitForHostThreads());
        EndToEndTest::TearDown();
    }

    bool CalledBack(const std::string& name)
    {
        const json calledBack = Eval("window.calledBack");
        return std::find(calledBack.begin(), calledBack.end(), json(name)) != calledBack.end();
    }
};

TEST_F(PlanEndToEndTest, PagesPdfPlanGoesUpUnderItsNameAndThePageReadsTheServicesAnswer)
{
    const json result = Eval("DornavelPlans.createAndUpload(4, 'folder-9', 'Ground floor/North', 60)");
    ASSERT_TRUE(result.is_object()) << result.dump();
    ASSERT_EQ(result["ok"], json(true)) << result.dump();
    const std::string plan = result["path"].get<std::string>();
    EXPECT_EQ(plan.substr(plan.size() - 4), ".pdf");
    EXPECT_TRUE(CalledBack("CompleteExportPlan"));

    const std::vector<ServiceTesting::ReceivedRequest> requests = service->Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/v1/document");
    EXPECT_EQ(requests[0].query, "folderId=folder-9");
    EXPECT_EQ(requests[0].status, 201);
    ASSERT_EQ(requests[0].parts.size(), 1u);
    EXPECT_EQ(requests[0].parts[0].fileName, "Ground floor_North.pdf");

    const json documents = json::parse(result["documents"].get<std::string>());
    ASSERT_TRUE(documents.is_array()) << documents.dump();
    EXPECT_EQ(documents[0]["id"], requests[0].storedId);
    EXPECT_EQ(documents[0]["name"], "Ground floor_North.pdf");
    EXPECT_EQ(documents[0]["folderId"], "folder-9");
    EXPECT_EQ(Eval("DORNAPI.GetPlanDocuments()"), result["documents"]) << "the answer stays for the page";

    // What the service stored is the host's PDF plan of the model's extent.
    double width = 0.0;
    double height = 0.0;
    std::string said;
    ASSERT_TRUE(DrawingTesting::ReadPdfPageSize(requests[0].storedPath, &width, &height, &said)) << said;
    EXPECT_EQ(width, 10020.0);
    EXPECT_EQ(height, 2020.0);
}

TEST_F(PlanEndToEndTest, RefusedOrUnreachableUploadsEndInFailExportPlan)
{
    const struct Case {
        const char* description;
        bool refuseConnections;
    } cases[] = {
        {"the service answers 404", false},
        {"the service refuses the connection", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        service->ClearFaults();
        if (c.refuseConnections) {
            ASSERT_TRUE(service->RefuseConnections());
        } else {
            ASSERT_TRUE(service->SetFault("/v1/document", ServiceTesting::ServiceFault::Status(404, "{}")));
        }
        const json result = Eval("DornavelPlans.createAndUpload(4, 'folder-9', 'Sheet', 60)");
        EXPECT_EQ(result["ok"], json(false)) << result.dump();
        EXPECT_TRUE(CalledBack("FailExportPlan"));
        EXPECT_EQ(Eval("DORNAPI.GetPlanDocuments()"), json("")) << "no answer was kept";
        if (c.refuseConnections) {
            ASSERT_TRUE(service->AcceptConnections());
        }
    }
}

}  // namespace
