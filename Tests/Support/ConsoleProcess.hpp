// dornavel-host as a child process of a test, with its standard input and output on pipes;
// standard error is left to the test's own, where alerts and diagnostics belong.
#pragma once

#include "HostFixture.hpp"

#include <nlohmann/json.hpp>

#include <chrono>
#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

class ConsoleProcess {
public:
    struct Options {
        std::vector<std::string> arguments;  // after the program's name
        // Pass --data-root and --temp-root with folders of the test's own.
        bool ownFolders = true;
        // Variables set (or, with an empty value, removed) in the child's environment.
        std::map<std::string, std::string> environment;
    };

    // The sample project with the test's own folders, and `extraArguments`.
    explicit ConsoleProcess(std::vector<std::string> extraArguments = {});
    explicit ConsoleProcess(const Options& options);
    ~ConsoleProcess();
    ConsoleProcess(const ConsoleProcess&) = delete;
    ConsoleProcess& operator=(const ConsoleProcess&) = delete;

    bool Started() const { return pid > 0; }
    pid_t Pid() const { return pid; }
    const std::string& DataRoot() const { return data.Path(); }
    const std::string& TempRoot() const { return temp.Path(); }

    void Send(const std::string& text);
    void CloseInput();
    // The next line of standard output; empty when none came in time or the output ended.
    std::string ReadLine(std::chrono::milliseconds timeout = std::chrono::seconds(30));
    // Sends one command and parses its answer; an error answer of the test's own when none came in
    // time or it is not a JSON object.
    nlohmann::json Command(const std::string& command, std::chrono::milliseconds timeout = std::chrono::seconds(30));
    // Waits for the process to end; its exit status, or -1 on a time-out or a signal.
    int WaitForExit(std::chrono::milliseconds timeout = std::chrono::seconds(30));
    // After WaitForExit: the signal that ended the process, 0 when it exited.
    int TerminatingSignal() const { return terminatingSignal; }
    // What standard output held beyond the answers read so far.
    const std::string& Unread() const { return pending; }

private:
    HostTesting::TemporaryFolder data;
    HostTesting::TemporaryFolder temp;
    pid_t pid = -1;
    int toChild = -1;
    int fromChild = -1;
    bool exited = false;
    int terminatingSignal = 0;
    std::string pending;
};

// The sample project the console tests open.
std::string SampleProjectPath();
