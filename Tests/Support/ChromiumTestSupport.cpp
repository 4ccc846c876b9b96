// Chromium for tests.
#include "ChromiumTestSupport.hpp"

#include "Browser/ChromiumProcess.hpp"

namespace ChromiumTesting {

Emulator::ChromiumOptions TestOptions()
{
    Emulator::ChromiumOptions options;
    // Sanitizer builds make every step slower; the time-outs only bound a failure.
    options.startTimeout = std::chrono::milliseconds(30000);
    options.commandTimeout = std::chrono::milliseconds(20000);
    return options;
}

std::shared_ptr<Emulator::ChromiumProcess> SharedBrowser(std::string* error)
{
    static std::shared_ptr<Emulator::ChromiumProcess> process;
    static std::string startError;
    if (!process || !process->IsAlive()) {
        startError.clear();
        process = Emulator::AcquireChromium(TestOptions(), &startError);
    }
    if (error)
        *error = startError;
    return process;
}

std::unique_ptr<Emulator::StaticFileServer> StartServer(const std::string& folder)
{
    auto server = std::make_unique<Emulator::StaticFileServer>();
    if (!folder.empty()) {
        EXPECT_TRUE(server->ServeFolder(folder)) << folder;
    }
    std::string error;
    EXPECT_TRUE(server->Start(&error)) << error;
    return server;
}

}  // namespace ChromiumTesting

void ChromiumTest::SetUp()
{
    HostTest::SetUp();
    std::string error;
    process = ChromiumTesting::SharedBrowser(&error);
    ASSERT_TRUE(process != nullptr) << "Chromium does not start: " << error;
}

void ChromiumTest::TearDown()
{
    // Calls still queued for closed pages end here, not in the next test.
    host.GetEventLoop().RunPending();
    HostTest::TearDown();
}

std::unique_ptr<Emulator::ChromiumBrowser> ChromiumTest::OpenPage()
{
    auto page = std::make_unique<Emulator::ChromiumBrowser>(process);
    EXPECT_TRUE(page->IsUsable()) << page->GetState();
    return page;
}
