// Chromium for tests.
#include "ChromiumTestSupport.hpp"

#include "Browser/Chromium/ChromiumProcess.hpp"

#include <algorithm>
#include <cstdio>
#include <thread>
#include <filesystem>
#include <fstream>

namespace ChromiumTesting {

// Shares one Chromium process among the tests of a program and gives them pages, page servers and
// a view of the browser's renderer processes. SharedBrowser starts the process on first demand;
// ChromiumTest keeps a reference to it and builds its pages on it. RendererProcesses and
// WaitUntilGone both read /proc: the first yields the ids that the second can then watch until
// they vanish.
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
    // A browser that died, or never started, is replaced at the next call, so one crash does not
    // fail every later test. The reason is cleared first and therefore belongs to the latest
    // attempt.
    if (!process || !process->IsAlive()) {
        startError.clear();
        process = Emulator::AcquireChromium(TestOptions(), &startError);
    }
    if (error)
        *error = startError;
    return process;
}

std::vector<pid_t> RendererProcesses(pid_t group)
{
    std::vector<pid_t> renderers;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        // Only the entries of /proc whose names are all digits are processes.
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream statFile(entry.path() / "stat");
        std::string stat;
        // A process can end between the listing and this read; it is then passed over.
        if (!std::getline(statFile, stat))
            continue;
        // The program name stands in brackets and may itself hold blanks or brackets, so the
        // fields are read after the last one. From "123 (a) b) S 1 120" the scan takes state S,
        // parent 1 and group 120.
        const std::size_t close = stat.rfind(')');
        char state = 0;
        long parent = 0;
        long processGroup = 0;
        if (close == std::string::npos ||
            std::sscanf(stat.c_str() + close + 1, " %c %ld %ld", &state, &parent, &processGroup) != 3 ||
            processGroup != long(group) || state == 'Z')
            continue;
        std::ifstream cmdlineFile(entry.path() / "cmdline", std::ios::binary);
        const std::string cmdline((std::istreambuf_iterator<char>(cmdlineFile)), std::istreambuf_iterator<char>());
        // Chromium rewrites its helpers' command lines as one text, the arguments apart by blanks.
        const std::string flag = "--type=renderer";
        const std::size_t at = cmdline.find(flag);
        const std::size_t after = at + flag.size();
        // The flag must end here, so a longer type that merely starts with "renderer" does not
        // count. The test for npos comes first because `after` means nothing without a match.
        if (at != std::string::npos && (after == cmdline.size() || cmdline[after] == ' ' || cmdline[after] == '\0'))
            renderers.push_back(pid_t(std::stol(name)));
    }
    return renderers;
}

bool WaitUntilGone(const std::vector<pid_t>& processes, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // A zombie still has its /proc entry; a reaped process has none.
        const bool gone = std::none_of(processes.begin(), processes.end(), [](pid_t process) {
            return std::filesystem::exists("/proc/" + std::to_string(process));
        });
        if (gone)
            return true;
        // Checked after the look at /proc, so even a zero time-out gets one look.
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

nlohmann::json Evaluate(Emulator::ChromiumBrowser& page, const std::string& expression)
{
    const Emulator::ChromiumBrowser::Evaluation evaluation = page.Evaluate(expression);
    // The error comes back as a JSON string, so a comparison with the expected value fails and
    // shows the reason.
    if (!evaluation.ok)
        return "error: " + evaluation.error;
    return nlohmann::json::parse(evaluation.value);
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
    // Non-fatal, since a fatal check cannot be used in a function that returns a value; the page
    // is returned either way.
    EXPECT_TRUE(page->IsUsable()) << page->GetState();
    return page;
}
