// The program as its users start it: options, output lines, control commands, its own folder.
#include "ServiceTestFixture.hpp"

#include <cstdio>
#include <filesystem>
#include <sys/wait.h>

namespace {

using namespace ServiceTesting;
using namespace std::chrono_literals;

// Starts the program through a shell and judges it by its exit status and standard output, then
// checks the request log and the stopping of a service that the fixture runs. RunProgram feeds all
// control commands from a file and returns only when the program has ended; Lines cuts its output
// so that tests can pick answers by index. Each such run is a new process, so runs share no state.
// The ServiceRecords tests talk to one live service instead, and wait on its log before they rely
// on what it holds.
struct ProgramRun {
    // Exit statuses are 0 to 255, so -1 can't be mistaken for one.
    int status = -1;
    std::string output;
};

// Runs the program with ARGUMENTS (shell words) and INPUT on its standard input.
ProgramRun RunProgram(const std::string& arguments, const std::string& input)
{
    // Must live until pclose has returned: the shell opens the input file in its own process, and
    // popen doesn't wait for that.
    ScratchFolder folder;
    const std::string inputFile = WriteFile(folder / "input", input);
    ProgramRun run;
    // Both paths stand in single quotes so that blanks in them survive, and must not contain a
    // single quote themselves. ARGUMENTS go in bare for the shell to split, so callers quote their
    // own values. Standard error is dropped and never reaches the output.
    std::FILE* pipe =
        popen(("'" + ServiceProgramPath() + "' " + arguments + " < '" + inputFile + "' 2>/dev/null").c_str(), "r");
    char buffer[4096];
    // Reads to the end of the pipe before pclose, so the program can't be held up by a full pipe
    // or hit a closed one.
    for (std::size_t count; (count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        run.output.append(buffer, count);
    const int status = pclose(pipe);
    // pclose gives a wait status, not the exit code, so the code has to be taken out of it.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    // Newlines are dropped and empty lines in between are kept: "a\n\nb" gives "a", "", "b". A
    // final newline adds no line: for "a\n" start becomes 2, the size, and the loop ends.
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\n', start);
        // Without a final newline end is npos; the count is then larger than the rest, and substr
        // stops at the end of the text.
        lines.push_back(text.substr(start, end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

TEST(ServiceProgram, PrintsItsUrlAndSeedsThenAnswersEachCommandInALine)
{
    ScratchFolder folder;
    WriteFile(folder / "seed one.ifc", "IFC");
    const ProgramRun run = RunProgram("--token secret-123 --seed '" + (folder / "seed one.ifc") + "'",
                                      "info\nnonsense\n\nrequests\nquit\ninfo\n");
    EXPECT_EQ(run.status, 0);
    const std::vector<std::string> lines = Lines(run.output);
    // The URL and one seed line, then the answers to info, nonsense, requests and quit: 2 + 4 = 6.
    // It is fatal because the lines are indexed below.
    ASSERT_EQ(lines.size(), 6u) << run.output;
    EXPECT_EQ(lines[0].rfind("http://127.0.0.1:", 0), 0u) << lines[0];
    EXPECT_EQ(lines[0].substr(lines[0].size() - 3), "/v1");
    // A seed line is an id, a blank and the path. Cutting at the first blank leaves the blank
    // inside "seed one.ifc" alone.
    EXPECT_EQ(lines[1].substr(lines[1].find(' ') + 1), folder / "seed one.ifc");
    const nlohmann::json info = nlohmann::json::parse(lines[2]);
    EXPECT_EQ(info["ok"], true);
    EXPECT_EQ(info["url"], lines[0]);
    EXPECT_EQ(nlohmann::json::parse(lines[3])["ok"], false);
    EXPECT_EQ(nlohmann::json::parse(lines[4])["requests"], nlohmann::json::array()) << "the empty line has no answer";
    EXPECT_EQ(lines[5], "{\"ok\":true}") << "nothing is read after quit";
    EXPECT_EQ(run.output.find("secret-123"), std::string::npos);

    // Without --root the service made its own folder, and removed it when it ended.
    const std::string root = info["root"];
    EXPECT_FALSE(root.empty());
    EXPECT_FALSE(std::filesystem::exists(root)) << root;
}

TEST(ServiceProgram, RefusesCommandLinesItCannotServe)
{
    // Status 2 is for a command line that is wrong in itself, status 1 for a well-formed one whose
    // files can't be used.
    EXPECT_EQ(RunProgram("", "").status, 2) << "no token";
    EXPECT_EQ(RunProgram("--token", "").status, 2);
    EXPECT_EQ(RunProgram("--token 'two words'", "").status, 2);
    EXPECT_EQ(RunProgram("--token t --colour red", "").status, 2);
    EXPECT_EQ(RunProgram("--token t --tls only-one", "").status, 2);
    EXPECT_EQ(RunProgram("--token t --seed /no/such/file", "").status, 1);
    EXPECT_EQ(RunProgram("--token t --tls /no/cert /no/key", "").status, 1);
    EXPECT_EQ(RunProgram("--token t --page-origin", "").status, 2);
    const ProgramRun help = RunProgram("--help", "");
    EXPECT_EQ(help.status, 0);
    // RunProgram drops standard error, so the help has to come on standard output.
    EXPECT_NE(help.output.find("wait-requests"), std::string::npos);
}

TEST(ServiceProgram, TakesPageOriginsInTheFormBrowsersSendThem)
{
    struct Case {
        const char* given;
        const char* taken;  // empty: refused
    };
    const Case cases[] = {
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
        {"http://127.0.0.1:8080/", "http://127.0.0.1:8080"},  // as a static server prints its address
        {"HTTP://LocalHost:8080", "http://localhost:8080"},
        {"http://127.0.0.1:80", "http://127.0.0.1"},  // browsers leave the default port out
        {"https://127.0.0.1:443", "https://127.0.0.1"},
        {"https://[::1]:8443", "https://[::1]:8443"},
        {"http://[::1]", "http://[::1]"},
        // Not an origin:
        {"127.0.0.1:8080", ""},                   // no scheme
        {"ftp://127.0.0.1", ""},                  // not a page's scheme
        {"http://", ""},                          // no host
        {"http://127.0.0.1:8080/page.html", ""},  // a page, not its origin
        {"http://127.0.0.1:8080?x", ""},
        {"http://user@127.0.0.1:8080", ""},
        {"http://127.0.0.1:0", ""},
        {"http://127.0.0.1:65536", ""},
        {"http://127.0.0.1:", ""},
        {"http://::1:8080", ""},  // an IPv6 address needs its brackets
        {"*", ""},                // any origin would not be the page's
        {"null", ""},             // sandboxed pages and files all send this
    };
    for (const Case& c : cases) {
        // The single quotes keep the shell from expanding *, ? and [ in the origins.
        const ProgramRun run = RunProgram(std::string("--token t --page-origin '") + c.given + "'", "info\nquit\n");
        if (*c.taken == '\0') {
            EXPECT_EQ(run.status, 2) << c.given;
            continue;
        }
        EXPECT_EQ(run.status, 0) << c.given;
        const std::vector<std::string> lines = Lines(run.output);
        // Without seeds, lines[0] is the URL and lines[1] the answer to info.
        ASSERT_GE(lines.size(), 2u) << c.given << ": " << run.output;
        EXPECT_EQ(nlohmann::json::parse(lines[1])["pageOrigins"], nlohmann::json::array({c.taken})) << c.given;
    }
}

class ServiceRecords : public ServiceTest {};

TEST_F(ServiceRecords, WaitingForRequestsEndsWhenTheyArriveOrTheTimeIsUp)
{
    // Nothing has been sent yet, so this waits out the 200 ms and reports false.
    EXPECT_FALSE(service->WaitForRequests(1, 200ms));
    const std::string file = MakeFile("a.png", 10);
    ASSERT_EQ(Upload("/resource", file).status, 201);
    EXPECT_TRUE(service->WaitForRequests(1, 10s));

    ASSERT_TRUE(service->ClearRequests());
    EXPECT_TRUE(service->Requests().empty());
    ASSERT_EQ(Upload("/resource", file).status, 201);
    const std::vector<ReceivedRequest> requests = service->AnsweredRequests();
    ASSERT_EQ(requests.size(), 1u);
    // The log holds one entry again, but it was the second upload, so its number is 2 and not 1.
    EXPECT_EQ(requests[0].sequence, 2u) << "numbers go on after clearing";
    EXPECT_TRUE(requests[0].done);
    EXPECT_GT(requests[0].responseBytes, 0u);
}

TEST_F(ServiceRecords, StopEndsTheServiceAtOnceEvenDuringAStall)
{
    const std::string id = service->Seed(MakeFile("a.ifc", 100000));
    // Ten minutes is far beyond the client's 1 s below, so the stall is still going on when Stop
    // is called.
    ASSERT_TRUE(service->SetFault("/v1/resource/*", ServiceFault::Stall(std::chrono::minutes(10), 10)));
    ClientRequest request = Request("GET", "/resource/" + id);
    request.timeout = 1s;
    EXPECT_EQ(Perform(request).code, CURLE_OPERATION_TIMEDOUT);
    ASSERT_TRUE(service->WaitForRequests(1));
    EXPECT_EQ(service->Stop(), 0) << "a clean exit, not a kill after the time-out";
}

}  // namespace
