// End-to-end test fixture.
#include "EndToEndSupport.hpp"

#include "Ifc/IfcWriter.hpp"

namespace {
// Runs the add-on module against a real browser page. SetUp starts the web app's server and
// installs the browser engine before it loads the module, which gets both addresses at that
// moment; StartService therefore has to run earlier. OpenPalette stores the newest browser in
// page, and Eval dereferences it, so the palette must be opened first.
constexpr Int16 AddOnMenu = 32500;
}

std::vector<std::string> WriteTwoWallModels(const std::string& folder, const std::string& prefix)
{
    std::vector<std::string> paths;
    for (int model = 0; model < 2; ++model) {
        Emulator::Ifc::Model ifc;
        ifc.projectName = "Model " + std::to_string(model);
        for (int n = 0; n < 2; ++n) {
            // Model 0 gets ids 100 and 101, model 1 gets 200 and 201. The id also becomes the
            // wall's xMin, so a wall can be recognised by its position after a merge.
            const int id = 100 * (model + 1) + n;
            ifc.products.push_back({Emulator::IfcGuidFromGuid(HostTesting::TestGuid(id)), "IfcWall",
                                    "M" + std::to_string(model) + "-W" + std::to_string(n),
                                    Emulator::Ifc::Box{double(id), 0, 0, id + 1.0, 0.3, 3}});
        }
        std::string error;
        paths.push_back(folder + "/" + prefix + std::to_string(model) + ".ifc");
        EXPECT_TRUE(Emulator::Ifc::WriteIfcFile(ifc, paths.back(), &error)) << error;
    }
    return paths;
}

void EndToEndTest::SetUp()
{
    ChromiumTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so it has to be checked
    // here.
    if (HasFatalFailure())
        return;
    webApp = ChromiumTesting::StartServer(Emulator::ProjectSourceFolder() + "/WebApp");
    Emulator::InstallChromiumBrowserEngine(ChromiumTesting::TestOptions());
    addOn = std::make_unique<HostTesting::ScopedAddOn>(webApp->GetBaseURL() + "index.html", serviceURL);
    ASSERT_TRUE(addOn->IsLoaded()) << addOn->GetError();
}

void EndToEndTest::TearDown()
{
    // The test's own reference to the page goes first, before the module is unloaded and the
    // servers are released.
    page.reset();
    addOn.reset();
    webApp.reset();
    otherOrigin.reset();
    ChromiumTest::TearDown();
    service.Stop();
}

void EndToEndTest::StartService(ServiceTesting::ServiceStandInOptions options)
{
    service.Start(std::move(options));
    if (service.IsStarted() && service->IsRunning())
        serviceURL = service->BaseURL();
}

void EndToEndTest::OpenPalette()
{
    ASSERT_EQ(host.ChooseMenuItem(AddOnMenu, 1), NoError);
    page = Emulator::NewestChromiumBrowser();
    ASSERT_TRUE(page != nullptr);
    ASSERT_TRUE(page->WaitForLoad()) << page->GetState();
}

nlohmann::json EndToEndTest::Eval(const std::string& expression)
{
    return ChromiumTesting::Evaluate(*page, expression);
}

Emulator::StaticFileServer& EndToEndTest::OtherOrigin()
{
    // Started on first use, so tests that need no second origin run without it.
    if (!otherOrigin)
        otherOrigin = ChromiumTesting::StartServer();
    return *otherOrigin;
}
