// The console program as a child process.
#include "ConsoleProcess.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs the console program as a child process and talks to it line by line over two pipes. The
// constructor builds the arguments, forks and executes the program; Command then pairs one Send
// with one ReadLine, so answers must be read in the order of the commands. Output beyond the
// current line waits in `pending`, which ReadLine and WaitForExit both fill. The destructor kills
// and reaps a child that WaitForExit has not already reaped.
std::string SampleProjectPath()
{
    return std::string(DORNAVEL_SOURCE_DIR) + "/Samples/SmallHouse.json";
}

namespace {

ConsoleProcess::Options SampleProjectOptions(const std::vector<std::string>& extraArguments)
{
    ConsoleProcess::Options options;
    options.arguments = {"--project", SampleProjectPath()};
    options.arguments.insert(options.arguments.end(), extraArguments.begin(), extraArguments.end());
    return options;
}

}  // namespace

ConsoleProcess::ConsoleProcess(std::vector<std::string> extraArguments)
    : ConsoleProcess(SampleProjectOptions(extraArguments))
{
}

ConsoleProcess::ConsoleProcess(const Options& options) : data("dornavel-console-data"), temp("dornavel-console-temp")
{
    std::vector<std::string> arguments = {DORNAVEL_BIN_DIR "/dornavel-host"};
    if (options.ownFolders)
        arguments.insert(arguments.end(), {"--data-root", data.Path(), "--temp-root", temp.Path()});
    arguments.insert(arguments.end(), options.arguments.begin(), options.arguments.end());
    // Close-on-exec: another console started meanwhile must not hold this one's pipes open.
    int input[2], output[2];
    // Without pipes no child is made: pid stays -1 and Started() answers false.
    if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0)
        return;
    // These pointers lead into the strings of `arguments`, so that list must be complete before
    // this point and stay unchanged until execv. The null ends the list for execv.
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid = fork();
    if (pid == 0) {
        // The copies made by dup2 do not carry the close-on-exec flag, so the standard input and
        // output survive execv while the original ends go.
        dup2(input[0], STDIN_FILENO);
        dup2(output[1], STDOUT_FILENO);
        for (int fd : {input[0], input[1], output[0], output[1]})
            close(fd);
        for (const auto& [name, value] : options.environment) {
            if (value.empty())
                unsetenv(name.c_str());
            else
                setenv(name.c_str(), value.c_str(), 1);
        }
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and stream buffers copied
        // from the test program; WaitForExit then reports 127.
        _exit(127);
    }
    close(input[0]);
    // While the parent held this write end, reading the child's output would never come to an end
    // of file.
    close(output[1]);
    toChild = input[1];
    fromChild = output[0];
    // Writing to a child that has ended now fails in Send, where the check reports it, instead of
    // killing the test program. The setting holds for the whole process.
    signal(SIGPIPE, SIG_IGN);
}

ConsoleProcess::~ConsoleProcess()
{
    CloseInput();
    if (fromChild >= 0)
        close(fromChild);
    // Once reaped, the process id may belong to another process, so it must not be signalled.
    if (pid > 0 && !exited) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

void ConsoleProcess::Send(const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        // A pipe may take only part of the text; the loop sends the rest.
        const ssize_t count = write(toChild, text.data() + done, text.size() - done);
        if (count < 0 && errno == EINTR)
            continue;
        ASSERT_GT(count, 0) << "the console no longer reads its input";
        done += std::size_t(count);
    }
}

void ConsoleProcess::CloseInput()
{
    if (toChild >= 0)
        close(toChild);
    // The reset makes a second call, such as the destructor's, do nothing.
    toChild = -1;
}

std::string ConsoleProcess::ReadLine(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::size_t searched = 0;
    for (;;) {
        const std::size_t end = pending.find('\n', searched);
        if (end != std::string::npos) {
            std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            return line;
        }
        // What was searched holds no line end, so the next search starts behind it: after "ab", an
        // arriving "c\n" is searched from position 2.
        searched = pending.size();
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // The time left is worked out anew each round, so output trickling in without a line end
        // cannot stretch the time-out.
        if (left.count() <= 0)
            return std::string();
        pollfd fd = {fromChild, POLLIN, 0};
        const int ready = poll(&fd, 1, int(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return std::string();
        char buffer[65536];
        const ssize_t count = read(fromChild, buffer, sizeof(buffer));
        // At the end of the output an unfinished last line stays in `pending`, where Unread shows
        // it.
        if (count <= 0)
            return std::string();
        pending.append(buffer, std::size_t(count));
    }
}

nlohmann::json ConsoleProcess::Command(const std::string& command, std::chrono::milliseconds timeout)
{
    Send(command + "\n");
    const std::string line = ReadLine(timeout);
    nlohmann::json answer = nlohmann::json::parse(line, nullptr, false);
    if (answer.is_discarded() || !answer.is_object())
        return {{"ok", false}, {"error", line.empty() ? "no answer in time" : "not a JSON object: " + line}};
    return answer;
}

int ConsoleProcess::WaitForExit(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            exited = true;
            terminatingSignal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        // Nothing to wait on but the child itself: poll its output for the end meanwhile.
        pollfd fd = {fromChild, POLLIN, 0};
        // The wait of at most 50 ms paces the loop, and reading keeps the child from blocking on a
        // full pipe before it can exit. The text is kept for ReadLine.
        poll(&fd, 1, 50);
        char buffer[4096];
        if ((fd.revents & POLLIN) != 0) {
            const ssize_t count = read(fromChild, buffer, sizeof(buffer));
            if (count > 0)
                pending.append(buffer, std::size_t(count));
        }
    }
    return -1;
}
