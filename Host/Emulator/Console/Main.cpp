// dornavel-host: the emulated host as a program. It loads the resources and the add-on, opens a project,
// then answers one command a line from standard input with one JSON line on standard output.
//
// Threads: the main thread runs the host's event loop and every command; the reader thread only
// reads standard input and hands each line to the main thread; the signal thread turns SIGINT,
// SIGTERM and SIGHUP into a quit on the main thread.
#include "ConsoleRegistry.hpp"
#include "LineSplitter.hpp"
#include "ShutdownSignals.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <iostream>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <vector>

namespace Console {

namespace {

constexpr const char* ProgramName = "dornavel-host";

// Help texts read "ARGUMENTS  what it does"; the two parts are printed in columns.
void PrintHelpLine(std::ostream& out, const std::string& prefix, const std::string& help)
{
    const std::size_t gap = help.find("  ");
    std::string left = prefix + (gap == std::string::npos ? help : help.substr(0, gap));
    const std::size_t start = gap == std::string::npos ? help.size() : help.find_first_not_of(' ', gap);
    const std::string right = start == std::string::npos ? std::string() : help.substr(start);
    if (left.size() < 30)
        left.resize(30, ' ');
    out << "  " << left << " " << right << "\n";
}

void PrintUsage(std::ostream& out)
{
    out << "usage: " << ProgramName << " [OPTION...]\n\noptions:\n";
    for (const auto& [name, option] : Options())
        PrintHelpLine(out, name + " ", option.help);
    out << "\ncommands, one a line on standard input, each answered with one JSON line:\n";
    for (const auto& [name, command] : Commands())
        PrintHelpLine(out, std::string(), command.usage);
}

// Parses the options; false (with a message on standard error) for a bad command line.
bool ParseOptions(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--help" || name == "-h") {
            PrintUsage(std::cout);
            std::exit(EXIT_SUCCESS);
        }
        auto option = Options().find(name);
        if (option == Options().end()) {
            std::cerr << ProgramName << ": unknown option " << name << " (try --help)\n";
            return false;
        }
        std::vector<std::string> values;
        for (int v = 0; v < option->second.valueCount; ++v) {
            if (i + 1 >= argc) {
                std::cerr << ProgramName << ": " << name << " needs " << option->second.valueCount << " value(s)\n";
                return false;
            }
            values.push_back(argv[++i]);
        }
        try {
            option->second.handler(values);
        } catch (const std::exception& e) {
            std::cerr << ProgramName << ": " << e.what() << "\n";
            return false;
        }
    }
    return true;
}

// Answers go to a private copy of standard output; the descriptor 1 itself is pointed at
// standard error, so that nothing the add-on, the browser or a child process prints can reach
// the answer stream.
class AnswerStream {
public:
    bool Open()
    {
        std::fflush(stdout);
        const int answers = dup(STDOUT_FILENO);
        if (answers < 0 || dup2(STDERR_FILENO, STDOUT_FILENO) < 0)
            return false;
        file = fdopen(answers, "w");
        return file != nullptr;
    }
    ~AnswerStream()
    {
        if (file != nullptr)
            std::fclose(file);
    }
    void Write(const Json& answer)
    {
        const std::string text = answer.dump(-1, ' ', false, Json::error_handler_t::replace);
        std::fputs(text.c_str(), file);
        std::fputc('\n', file);
        std::fflush(file);
    }

private:
    FILE* file = nullptr;
};

// One item of input for the main thread.
struct InputLine {
    enum Kind { Command, TooLong, End };
    Kind kind = Command;
    std::string text;
};

// Reads standard input on its own thread and hands each line to the main thread.
class InputReader {
public:
    using LineHandler = std::function<void(InputLine line)>;

    explicit InputReader(LineHandler onLine) : onLine(std::move(onLine)) {}
    ~InputReader() { Stop(); }

    bool Start()
    {
        if (pipe2(stopPipe, O_CLOEXEC) != 0)
            return false;
        thread = std::thread([this] { Read(); });
        return true;
    }

    void Stop()
    {
        if (!thread.joinable())
            return;
        const char byte = 0;
        [[maybe_unused]] const ssize_t written = write(stopPipe[1], &byte, 1);
        thread.join();
        close(stopPipe[0]);
        close(stopPipe[1]);
    }

private:
    void Read()
    {
        LineSplitter splitter;
        const LineSplitter::LineHandler hand = [this](LineSplitter::Line line) {
            onLine(InputLine{line.tooLong ? InputLine::TooLong : InputLine::Command, std::move(line.text)});
        };
        std::vector<char> buffer(std::size_t(1) << 16);
        for (;;) {
            pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {stopPipe[0], POLLIN, 0}};
            if (poll(fds, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                break;
            }
            if (fds[1].revents != 0)
                return;  // stopping: the main thread no longer listens
            const ssize_t count = read(STDIN_FILENO, buffer.data(), buffer.size());
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0)
                break;
            splitter.Feed(buffer.data(), std::size_t(count), hand);
        }
        splitter.Finish(hand);
        onLine(InputLine{InputLine::End, std::string()});
    }

    LineHandler onLine;
    int stopPipe[2] = {-1, -1};
    std::thread thread;
};

// The lines waiting for the main thread. A command may run the event loop itself (wait-js, a
// browser call); lines arriving meanwhile wait until it has answered, so answers keep input order.
class CommandQueue {
public:
    CommandQueue(Context& context, AnswerStream& answers) : context(context), answers(answers) {}

    // Reader thread.
    void Add(InputLine line)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            lines.push_back(std::move(line));
        }
        context.host.GetEventLoop().Post([this] { RunWaiting(); });
    }

    // Main thread.
    void RunWaiting()
    {
        if (running)
            return;  // posted while a command runs the loop: it continues after that command
        running = true;
        while (!context.quitRequested) {
            InputLine line;
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (lines.empty())
                    break;
                line = std::move(lines.front());
                lines.pop_front();
            }
            if (line.kind == InputLine::End) {
                context.quitRequested = true;  // end of input ends the console as "quit" does
                break;
            }
            if (line.kind == InputLine::TooLong)
                answers.Write(
                    {{"ok", false},
                     {"error", "the line is longer than " + std::to_string(MaxLineBytes) + " bytes; it was skipped"}});
            else
                Run(line.text);
        }
        running = false;
    }

private:
    void Run(const std::string& text)
    {
        const CommandLine line = SplitCommandLine(text);
        if (line.name.empty() || line.name[0] == '#')
            return;  // blank lines and comments are not commands
        Json answer = {{"ok", true}};
        try {
            auto command = Commands().find(line.name);
            if (command == Commands().end())
                throw CommandError("unknown command \"" + line.name + "\"");
            const Json members = command->second.handler(context, line);
            if (members.is_object()) {
                for (const auto& member : members.items())
                    answer[member.key()] = member.value();
            }
        } catch (const std::exception& e) {
            answer = {{"ok", false}, {"error", e.what()}};
        }
        answers.Write(answer);
    }

    Context& context;
    AnswerStream& answers;
    std::mutex mutex;
    std::deque<InputLine> lines;
    bool running = false;  // main thread only
};

// The folders the console made because no option named them; they go when the console ends.
class DefaultFolders {
public:
    ~DefaultFolders()
    {
        for (const std::string& folder : folders) {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    }

    std::string Make(const char* purpose)
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (std::string(ProgramName) + "-")).string() + purpose + "-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
            throw CommandError(std::string("cannot create a ") + purpose + " folder: " + std::strerror(errno));
        folders.push_back(pattern);
        return pattern;
    }

private:
    std::vector<std::string> folders;
};

// Folders, language and resources, from the settings.
void PrepareHost(Context& context, DefaultFolders& defaults)
{
    Settings& settings = context.settings;
    Emulator::Host& host = context.host;
    host.ui.printAlerts = true;
    if (settings.dataRoot.empty())
        settings.dataRoot = defaults.Make("data");
    if (settings.tempRoot.empty())
        settings.tempRoot = defaults.Make("temp");
    host.environment.SetDataRoot(settings.dataRoot);
    host.environment.SetTempRoot(settings.tempRoot);
    if (!settings.language.empty())
        host.environment.SetLanguage(GS::UniString(settings.language));
    if (settings.windowWidth > 0)
        host.views.SetWindowPixelSize(settings.windowWidth, settings.windowHeight);

    std::string error;
    const std::string resources =
        settings.resourcesDir.empty() ? Emulator::DefaultResourcesFolder() : settings.resourcesDir;
    if (!host.registrations.LoadResources(resources, &error))
        throw CommandError("resources: " + error);
}

int Run(int argc, char** argv)
{
    if (!ParseOptions(argc, argv))
        return 2;
    // Before any thread starts, so that every thread inherits the blocked signals.
    ShutdownSignals signals;
    if (!signals.Block()) {
        std::cerr << ProgramName << ": cannot take over SIGINT, SIGTERM and SIGHUP: " << std::strerror(errno) << "\n";
        return 1;
    }

    Emulator::Host& host = Emulator::Host::Get();
    host.GetEventLoop().AdoptCurrentThread();
    Emulator::AddOnModule module;
    Context context{GetSettings(), host, module};

    AnswerStream answers;
    if (!answers.Open()) {
        std::cerr << ProgramName << ": cannot set up standard output: " << std::strerror(errno) << "\n";
        return 1;
    }
    DefaultFolders defaults;
    try {
        PrepareHost(context, defaults);
        for (const StartHook& hook : StartHooks())
            hook(context);
    } catch (const std::exception& e) {
        std::cerr << ProgramName << ": " << e.what() << "\n";
        return 1;
    }

    const std::string addOnPath =
        context.settings.addOnPath.empty() ? Emulator::DefaultAddOnPath() : context.settings.addOnPath;
    std::string error;
    module.SetLimits(context.settings.limits);
    if (!module.Load(addOnPath, &error, context.settings.webAppURL, context.settings.serviceURL)) {
        std::cerr << ProgramName << ": the add-on " << addOnPath << " did not load: " << error << "\n";
        return 1;
    }
    // As the host does at start: the add-on is loaded first, then the project is opened, so the
    // add-on hears of the opening.
    if (!context.settings.projectPath.empty() && !OpenProjectFile(host, context.settings.projectPath, &error)) {
        std::cerr << ProgramName << ": project: " << error << "\n";
        module.Unload();
        return 1;
    }
    std::cerr << ProgramName << ": ready; data in " << context.settings.dataRoot << ", temporary files in "
              << context.settings.tempRoot << "\n";

    CommandQueue queue(context, answers);
    InputReader reader([&queue](InputLine line) { queue.Add(std::move(line)); });
    if (!reader.Start()) {
        std::cerr << ProgramName << ": cannot start reading standard input\n";
        module.Unload();
        return 1;
    }
    // A signal ends the console as "quit" does, after the command that runs.
    signals.Watch([&host, &context](int signal) {
        host.GetEventLoop().Post([&context, signal] {
            std::cerr << ProgramName << ": " << strsignal(signal) << ": quitting\n";
            context.quitRequested = true;
        });
    });
    while (!context.quitRequested)
        host.GetEventLoop().RunUntil([&context] { return context.quitRequested; }, std::chrono::hours(1));
    reader.Stop();

    // Quit has unloaded the add-on already; the end of input does it here.
    UnloadAddOn(context);
    for (auto hook = StopHooks().rbegin(); hook != StopHooks().rend(); ++hook)
        (*hook)(context);
    if (context.moduleHeld) {
        // The module is still loaded and its threads may still run: its static destruction must
        // not run under them, so the program ends without any.
        std::cout.flush();
        std::cerr.flush();
        std::fflush(nullptr);
        std::_Exit(context.exitStatus);
    }
    return context.exitStatus;
}

}  // namespace

}  // namespace Console

int main(int argc, char** argv)
{
    const int status = Console::Run(argc, argv);
    // Folders and browsers are gone by now; a signal that ended the console ends it as that
    // signal, so that whoever sent it sees so.
    Console::ShutdownSignals::RaiseReceived();
    return status;
}
