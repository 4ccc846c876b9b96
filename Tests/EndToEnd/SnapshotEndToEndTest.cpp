// The snapshot flow of the reference web app in real Chromium against the service stand-in: the
// page asks for a snapshot, the host saves the 3D window and uploads it, "InsertViewpoint()"
// arrives, and the viewpoint the page then captures carries the service's answer as its image.
// The page's export history goes through the same page and comes back.
#include "EndToEndSupport.hpp"
#include "HostThreads.hpp"
#include "ServiceStandIn.hpp"

#include <algorithm>

namespace {

using nlohmann::json;

class SnapshotEndToEndTest : public EndToEndTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartService());
        EndToEndTest::SetUp();
    }
    void TearDown() override { EndToEndTest::TearDown(); }
};

TEST_F(SnapshotEndToEndTest, APageSnapshotBecomesTheImageOfTheViewpointItCaptures)
{
    AddElements(5);
    host.views.frontWindow = APIWind_3DModelID;
    OpenPalette();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Eval("DornavelService.setAccess(" + json(service->Token()).dump() + ", 'project-1')"), json(true));

    const json text = Eval("DornavelService.snapshotViewpoint(60)");
    ASSERT_TRUE(text.is_string()) << text.dump();
    ASSERT_NE(text, json("")) << "a viewpoint after the snapshot";
    const json viewpoint = json::parse(text.get<std::string>());

    // The uploads only: the page goes on to fetch the picture for its list (ReferencePageEndToEndTest).
    std::vector<ServiceTesting::ReceivedRequest> requests = service->Requests();
    requests.erase(
        std::remove_if(requests.begin(), requests.end(),
                       [](const ServiceTesting::ReceivedRequest& request) { return request.method != "POST"; }),
        requests.end());
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/v1/resource");
    EXPECT_EQ(requests[0].status, 201);
    ASSERT_EQ(requests[0].parts.size(), 1u);
    EXPECT_EQ(requests[0].parts[0].fileName.substr(requests[0].parts[0].fileName.size() - 4), ".png");
    EXPECT_EQ(viewpoint["imageId"], requests[0].storedId);
    EXPECT_EQ(viewpoint["creatingTool"], "Archicad");
    const json calledBack = Eval("window.calledBack");
    EXPECT_NE(std::find(calledBack.begin(), calledBack.end(), json("InsertViewpoint")), calledBack.end())
        << calledBack.dump();
    EXPECT_TRUE(HostTesting::WaitForHostThreads());
}

TEST_F(SnapshotEndToEndTest, ThePagesExportHistoryIsSavedAndReadBack)
{
    OpenPalette();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Eval("DornavelService.setAccess('t', 'project-1')"), json(true));
    const std::string history = R"([{"file":"Haus Müller.ifc","version":3}])";
    EXPECT_EQ(Eval("DornavelService.saveHistory(true, " + json(history).dump() + ")"), json(true));
    EXPECT_EQ(Eval("DornavelService.readHistory(true)"), json(history));
    EXPECT_EQ(Eval("DornavelService.readHistory(false)"), json("")) << "the other kind has none";
}

}  // namespace
