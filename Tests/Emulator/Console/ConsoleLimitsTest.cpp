// The console's limits as its users meet them: overlong lines, deep arguments, and an answer of
// tens of megabytes on its way to the page while the console goes on answering.
#include "ConsoleProcess.hpp"
#include "SanitizerBuild.hpp"

#include "Console/LineSplitter.hpp"
#include "Project/FileInput.hpp"
#include "Text/NestingLimit.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Json = nlohmann::json;

std::string NestedArrays(int depth)
{
    return std::string(std::size_t(depth), '[') + std::string(std::size_t(depth), ']');
}

TEST(ConsoleLimits, AnOverlongLineIsRefusedAndTheNextOneRuns)
{
    ConsoleProcess console;
    ASSERT_TRUE(console.Started());
    // A comment of exactly the limit is a line like any other: it has no answer.
    console.Send("#" + std::string(Console::MaxLineBytes - 1, 'x') + "\n");
    console.Send("#" + std::string(Console::MaxLineBytes, 'x') + "\n");
    const Json refused = Json::parse(console.ReadLine(), nullptr, false);
    EXPECT_EQ(refused.value("ok", true), false) << refused.dump();
    EXPECT_EQ(refused.value("error", std::string()), "the line is longer than 67108864 bytes; it was skipped");
    EXPECT_EQ(console.Command("state").value("ok", false), true);
}

TEST(ConsoleLimits, ABadProjectFileIsOneErrorLineNamingItAndTheConsoleGoesOn)
{
    HostTesting::TemporaryFolder folder;
    const std::string fifo = folder / "project.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string huge = folder / "huge.json";
    std::ofstream(huge) << R"({"name": "P", "untitled": false, "elements": [], "n": 1e400})";
    const std::string deep = folder / "deep.json";
    std::ofstream(deep) << R"({"name": "P", "untitled": false, "elements": [], "n": )" << std::string(60000, '[')
                        << std::string(60000, ']') << "}";
    const std::string large = folder / "large.json";
    {
        std::ofstream create(large);
    }
    ASSERT_EQ(truncate(large.c_str(), off_t(Emulator::MaxProjectFileBytes) + 1), 0);
    ConsoleProcess console;
    ASSERT_TRUE(console.Started());
    for (const std::string& path : {huge, deep, fifo, std::string("/dev/zero"), folder.Path(), large}) {
        const Json answer = console.Command("open-project " + path);
        EXPECT_EQ(answer.value("ok", true), false) << path << ": " << answer.dump();
        EXPECT_EQ(answer.value("error", std::string()).rfind(path + ": ", 0), 0u) << answer.dump();
    }
    const Json state = console.Command("state");
    ASSERT_EQ(state.value("ok", false), true);
    EXPECT_EQ(state["state"]["shownIn3D"].size(), 16u) << "the sample project is still open";

    // At the start, a bad file stops the console with the reason, not with a crash.
    ConsoleProcess starting({"--project", huge});
    ASSERT_TRUE(starting.Started());
    EXPECT_EQ(starting.WaitForExit(), 1);
}

TEST(ConsoleLimits, ACallArgumentHasTheNestingLimitOfThePage)
{
    ConsoleProcess console;
    ASSERT_TRUE(console.Started());
    ASSERT_EQ(console.Command("menu").value("ok", false), true);
    const int limit = Emulator::MaxNestingDepth;
    // The deepest argument reaches the function, which finds an array where it wants a text.
    const Json deepest = console.Command("call AlertAPI " + NestedArrays(limit));
    EXPECT_EQ(deepest.value("error", std::string()), "Bad cast.") << deepest.dump();
    for (int depth : {limit + 1, 60000}) {
        const Json deeper = console.Command("call AlertAPI " + NestedArrays(depth));
        EXPECT_EQ(deeper.value("error", std::string()), "The argument is nested too deeply (more than 100 levels).")
            << depth;
    }
    EXPECT_EQ(console.Command("state").value("ok", false), true);
}

TEST(ConsoleLimits, AFiftyMegabyteAnswerReachesThePageWhileTheConsoleAnswers)
{
    // One element whose ID is 25 million quotation marks: its component text, escaped once as
    // JSON, holds 50 million characters (8 million under the thread sanitizer).
    HostTesting::TemporaryFolder folder;
    const std::string projectPath = folder / "quotes.json";
    constexpr std::size_t quotes = HostTesting::UnderThreadSanitizer ? 4000000 : 25000000;
    {
        std::ofstream project(projectPath);
        project << R"({"name": "Quotes", "untitled": false, "elements": [{"guid": )"
                   R"("6F1C2A3B-0D4E-4F50-8A6B-000000000001", "type": "Wall", "id": ")";
        std::string chunk;
        for (int i = 0; i < 1000000; ++i)
            chunk += "\\\"";
        for (std::size_t written = 0; written < quotes; written += 1000000)
            project << chunk;
        project << R"("}]})";
    }
    ConsoleProcess console({"--browser", "chromium", "--serve-webapp", "--project", projectPath});
    // Fifty million characters take the sanitizer builds a while at every step.
    const auto command = [&console](const std::string& text) { return console.Command(text, std::chrono::minutes(3)); };
    ASSERT_TRUE(console.Started());
    ASSERT_EQ(command("menu").value("ok", false), true);
    ASSERT_EQ(command("select 6F1C2A3B-0D4E-4F50-8A6B-000000000001").value("ok", false), true);
    const Json started = command(
        "js window.answer = DORNAPI.GetSelectedElements().then(r => r[0].length, e => 'error: ' + e.message); 0");
    ASSERT_EQ(started.value("value", -1), 0) << started.dump();
    // The host answers on while the answer travels to the page.
    EXPECT_EQ(command("state").value("ok", false), true);
    // The console waits 30 seconds for a page's value; sanitizer builds may need more than one wait.
    Json received = command("js answer");
    for (int wait = 0; wait < 4 && received.value("error", std::string()).find("in time") != std::string::npos; ++wait)
        received = command("js answer");
    // {"ifcGuid":"<22 characters>","name":"<the quotes, each escaped>"}
    EXPECT_EQ(received["value"], Json(2 * quotes + 46)) << received.dump();
    const Json browser = command("browser");
    EXPECT_EQ(browser["state"], "running") << browser.dump();
    EXPECT_EQ(browser["droppedReplies"], 0) << browser.dump();
    EXPECT_EQ(browser["droppedCallBacks"], 0) << browser.dump();
}

}  // namespace
