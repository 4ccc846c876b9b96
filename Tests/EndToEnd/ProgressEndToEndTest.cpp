// A transfer's progress in a real page: the built module in Chromium uploads a plan to the service
// stand-in. A page that does not define DornavelProgress only sees its name looked up, raises
// nothing and hears its call-back as before; a page that defines it receives the kind, the file's
// name (quotation marks, reverse solidus, letters beyond ASCII and all) and the bytes done of the
// total, the last report at the total.
#include "EndToEndSupport.hpp"
#include "HostThreads.hpp"
#include "ServiceStandIn.hpp"

#include <fstream>

namespace {

using nlohmann::json;

// The page of this test: the plan upload's two call-backs, a wait for the next of them, and at
// first no progress function, only a look-up counter under its name.
constexpr const char* PageText = R"(<!doctype html>
<html><head><meta charset="utf-8"><title>Progress</title>
<script>
  window.progressLookups = 0;
  Object.defineProperty(window, "DornavelProgress", {
    configurable: true,
    get: function () { window.progressLookups++; return undefined; }
  });
  var waiting = [];
  function heard(name) {
    var resolvers = waiting;
    waiting = [];
    resolvers.forEach(function (resolve) { resolve(name); });
  }
  function CompleteExportPlan() { heard("CompleteExportPlan"); }
  function FailExportPlan() { heard("FailExportPlan"); }
  window.upload = function (name) {
    var ended = new Promise(function (resolve) { waiting.push(resolve); });
    return DORNAPI.Create2dPlan(4).then(function () {
      return DORNAPI.Export2dPlan(JSON.stringify({token: window.token, projectId: "p", folderId: "f", fileName: name}));
    }).then(function () { return ended; });
  };
</script></head><body>progress</body></html>
)";

class ProgressEndToEndTest : public EndToEndTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartService());
        // The fixture's own set-up, with this test's page in place of the reference web app.
        ChromiumTest::SetUp();
        if (HasFatalFailure())
            return;
        std::ofstream(pageFolder / "index.html") << PageText;
        webApp = ChromiumTesting::StartServer(pageFolder.Path());
        Emulator::InstallChromiumBrowserEngine(ChromiumTesting::TestOptions());
        addOn = std::make_unique<HostTesting::ScopedAddOn>(webApp->GetBaseURL() + "index.html", serviceURL);
        ASSERT_TRUE(addOn->IsLoaded()) << addOn->GetError();
        AddElements(4);
        host.views.frontWindow = APIWind_FloorPlanID;
        OpenPalette();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(Eval("window.token = " + json(service->Token()).dump() + "; true"), json(true));
    }

    void TearDown() override
    {
        if (service.IsStarted())
            service->Release();
        EXPECT_TRUE(HostTesting::WaitForHostThreads());
        EndToEndTest::TearDown();
    }

    HostTesting::TemporaryFolder pageFolder{"dornavel-progress-page"};
};

TEST_F(ProgressEndToEndTest, APageWithoutTheProgressFunctionHearsItsCallBackAndRaisesNothing)
{
    ASSERT_EQ(Eval("upload('North')"), json("CompleteExportPlan"));
    const std::vector<std::string> reports = HostTesting::ExecutedProgressSince(0);
    ASSERT_FALSE(reports.empty());
    // Each report ran in the page before the call-back, and looked for the function.
    EXPECT_EQ(Eval("window.progressLookups"), json(reports.size()));

    // The same texts once more, where an exception would show: none raises.
    for (const std::string& report : reports)
        EXPECT_EQ(Eval(report), json(nullptr)) << report;
}

TEST_F(ProgressEndToEndTest, APageWithTheProgressFunctionHearsEveryReportWithItsArguments)
{
    ASSERT_EQ(Eval(R"(Object.defineProperty(window, "DornavelProgress", {configurable: true, writable: true,
                         value: function () { window.reports.push(Array.prototype.slice.call(arguments)); }});
                       window.reports = []; true)"),
              json(true));
    // Every "/" becomes "_" in the plan's file name; everything else stays.
    const std::string name = "Plan \"Nord\" \\ M\u00fcller \u2028 \U0001F3E0 </script> a/b";
    ASSERT_EQ(Eval("upload(" + json(name).dump() + ")"), json("CompleteExportPlan"));

    const json reports = Eval("window.reports");
    ASSERT_TRUE(reports.is_array() && !reports.empty()) << reports.dump();
    EXPECT_EQ(reports.size(), HostTesting::ExecutedProgressSince(0).size()) << "every report reached the page";
    const std::vector<ServiceTesting::ReceivedRequest> requests = service->Requests();
    ASSERT_EQ(requests.size(), 1u);
    for (const json& report : reports) {
        ASSERT_EQ(report.size(), 4u) << report.dump();
        EXPECT_EQ(report[0], "exportPlan");
        EXPECT_EQ(report[1], "Plan \"Nord\" \\ M\u00fcller \u2028 \U0001F3E0 <_script> a_b.pdf");
        EXPECT_EQ(report[3], requests[0].bodyBytes);
    }
    EXPECT_EQ(reports.back()[2], reports.back()[3]) << "the last one at the total";
}

}  // namespace
