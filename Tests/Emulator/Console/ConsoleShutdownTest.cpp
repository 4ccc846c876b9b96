// How the console ends, and what it leaves: signals end it as quit does, the browser's profile
// and the folders it made by default go with it, and nothing is written outside them.
#include "ConsoleProcess.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using Json = nlohmann::json;

// What a folder holds, as one text ("" when empty), for messages.
std::string Listing(const std::string& folder)
{
    std::ostringstream text;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ignored))
        text << entry.path().string() << "\n";
    return text.str();
}

// A console whose temporary folder, home and configuration folders are the test's own, empty ones.
struct Confined {
    // Short: the browser's socket path lies below it.
    HostTesting::TemporaryFolder tmp{"dornavel-tmpdir"};
    HostTesting::TemporaryFolder home{"dornavel-console-home"};

    ConsoleProcess::Options Options(std::vector<std::string> arguments) const
    {
        ConsoleProcess::Options options;
        options.arguments = std::move(arguments);
        options.ownFolders = false;
        options.environment = {{"TMPDIR", tmp.Path()}, {"HOME", home.Path()}, {"XDG_CONFIG_HOME", ""},
                               {"XDG_CACHE_HOME", ""}, {"XDG_DATA_HOME", ""}, {"XDG_STATE_HOME", ""}};
        return options;
    }
};

TEST(ConsoleShutdown, TheFoldersMadeByDefaultGoAtTheEnd)
{
    for (const char* ending : {"quit", "end of input"}) {
        Confined confined;
        ConsoleProcess console(confined.Options({"--project", SampleProjectPath()}));
        ASSERT_TRUE(console.Started());
        const Json state = console.Command("state");
        ASSERT_EQ(state.value("ok", false), true) << state.dump();
        const std::string tempFolder = state["state"].value("tempFolder", std::string());
        EXPECT_EQ(tempFolder.rfind(confined.tmp.Path() + "/dornavel-host-temp-", 0), 0u) << tempFolder;
        const std::string made = Listing(confined.tmp.Path());
        EXPECT_NE(made.find("/dornavel-host-data-"), std::string::npos) << "a fresh data folder in TMPDIR:\n" << made;
        if (std::string(ending) == "quit")
            EXPECT_EQ(console.Command("quit").value("ok", false), true);
        else
            console.CloseInput();
        EXPECT_EQ(console.WaitForExit(), 0) << ending;
        EXPECT_EQ(Listing(confined.tmp.Path()), "") << ending;
        EXPECT_EQ(Listing(confined.home.Path()), "") << ending;
    }
}

TEST(ConsoleShutdown, SignalsEndTheConsoleAsQuitDoesAndLeaveNothingBehind)
{
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        Confined confined;
        ConsoleProcess console(
            confined.Options({"--project", SampleProjectPath(), "--browser", "chromium", "--serve-webapp"}));
        ASSERT_TRUE(console.Started());
        ASSERT_EQ(console.Command("menu").value("ok", false), true);
        // The page runs: the browser and its profile exist.
        ASSERT_EQ(console.Command("js 6 * 7").value("value", 0), 42) << strsignal(signal);
        bool profileSeen = false;
        for (const auto& entry : std::filesystem::directory_iterator(confined.tmp.Path()))
            profileSeen = profileSeen || entry.path().filename().string().rfind("dornavel-chromium-", 0) == 0;
        EXPECT_TRUE(profileSeen) << "the browser's profile lies in TMPDIR:\n" << Listing(confined.tmp.Path());
        // A long wait is cut short by the signal.
        console.Send("wait-js NeverCalled() 600\n");
        ASSERT_EQ(::kill(console.Pid(), signal), 0);
        EXPECT_EQ(console.WaitForExit(), -1) << strsignal(signal);
        EXPECT_EQ(console.TerminatingSignal(), signal) << "the console ends as the signal's own";
        EXPECT_EQ(Listing(confined.tmp.Path()), "") << strsignal(signal) << ": no profile, no default folder";
        EXPECT_EQ(Listing(confined.home.Path()), "") << strsignal(signal) << ": the browser wrote to the home folder";
    }
}

TEST(ConsoleShutdown, AGeneratedProjectThatCannotBeWrittenLeavesTheOldFileWhole)
{
    HostTesting::TemporaryFolder folder;
    const std::string path = folder / "project.json";
    std::ofstream(path) << "the old project";
    // Files of the child may grow to 1 kB only, and the write fails instead of killing it.
    const std::string command = "trap '' XFSZ; ulimit -f 1; exec " DORNAVEL_BIN_DIR
                                "/dornavel-host --generate-project 10000 '" +
                                path + "' 2>/dev/null";
    const int status = std::system(("sh -c \"" + command + "\"").c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << status;
    std::ifstream file(path);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()), "the old project");
    EXPECT_EQ(Listing(folder.Path()), path + "\n") << "no half-written file is left beside it";
}

}  // namespace
