// Chromium for tests: one browser process per test program (a start-up costs about half a
// second), a fixture that opens a fresh page of it for each test, and loopback page servers.
#pragma once

#include "Browser/Chromium/ChromiumBrowser.hpp"
#include "Browser/Chromium/ChromiumOptions.hpp"
#include "Servers/StaticFileServer.hpp"
#include "HostFixture.hpp"

#include <nlohmann/json.hpp>

#include <chrono>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace ChromiumTesting {

Emulator::ChromiumOptions TestOptions();
// Started at first use, stopped when the program ends. Null (and the reason) when it cannot start.
std::shared_ptr<Emulator::ChromiumProcess> SharedBrowser(std::string* error = nullptr);

// The renderer processes (the pages' processes) of the browser whose process group is `group`.
std::vector<pid_t> RendererProcesses(pid_t group);

// Waits until none of `processes` exists any more (ended and reaped); false after `timeout`.
bool WaitUntilGone(const std::vector<pid_t>& processes, std::chrono::milliseconds timeout);

// A static server that has started, or a test failure.
std::unique_ptr<Emulator::StaticFileServer> StartServer(const std::string& folder = std::string());

// The expression's JSON value in `page` (its Promise awaited), or "error: TEXT".
nlohmann::json Evaluate(Emulator::ChromiumBrowser& page, const std::string& expression);

}  // namespace ChromiumTesting

// A host as HostTest gives it, plus the program's browser process.
class ChromiumTest : public HostTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new page of the shared browser (not yet loaded).
    std::unique_ptr<Emulator::ChromiumBrowser> OpenPage();

    std::shared_ptr<Emulator::ChromiumProcess> process;
};
