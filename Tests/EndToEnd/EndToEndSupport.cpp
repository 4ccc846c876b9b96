// End-to-end test fixture.
#include "EndToEndSupport.hpp"

namespace {
constexpr Int16 AddOnMenu = 32500;
}

void EndToEndTest::SetUp()
{
    ChromiumTest::SetUp();
    if (HasFatalFailure())
        return;
    webApp = ChromiumTesting::StartServer(Emulator::ProjectSourceFolder() + "/WebApp");
    Emulator::InstallChromiumBrowserEngine(ChromiumTesting::TestOptions());
    addOn = std::make_unique<HostTesting::ScopedAddOn>(webApp->GetBaseURL() + "index.html", serviceURL);
    ASSERT_TRUE(addOn->IsLoaded()) << addOn->GetError();
}

void EndToEndTest::TearDown()
{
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
    const Emulator::ChromiumBrowser::Evaluation evaluation = page->Evaluate(expression);
    if (!evaluation.ok)
        return "error: " + evaluation.error;
    return nlohmann::json::parse(evaluation.value);
}

Emulator::StaticFileServer& EndToEndTest::OtherOrigin()
{
    if (!otherOrigin)
        otherOrigin = ChromiumTesting::StartServer();
    return *otherOrigin;
}
