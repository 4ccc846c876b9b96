// The console's registry of command-line options, start-up hooks and stdin commands. Each .cpp
// of the console registers what it adds with static Registrar objects, so that a new command or
// option needs no change anywhere else:
//
//     static const Console::Registrar registrar([] {
//         Console::RegisterOption("--headed", false, [](const std::string&) { headed = true; }, "show the browser");
//         Console::RegisterCommand("js", [](Console::Context& context, const Console::CommandLine& line) {
//             return Console::Json{{"result", Evaluate(line.rest)}};
//         }, "js EXPRESSION");
//     });
//
// Everything here runs on the main thread, the thread that runs the host's event loop.
#pragma once

#include "Emulator.hpp"

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <stdexcept>
#include <cstdint>
#include <string>
#include <vector>

namespace Console {

using Json = nlohmann::ordered_json;

// What a command or an option handler throws for an error answer; any other std::exception is
// answered the same way with its what() text.
class CommandError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The values of the console's own options, filled while the command line is parsed.
struct Settings {
    std::string projectPath;   // --project; empty: an empty untitled project
    std::string dataRoot;      // --data-root; empty: a fresh folder under the system temp dir
    std::string tempRoot;      // --temp-root; empty: a fresh folder under the system temp dir
    std::string language;      // --language; empty: the host's default
    std::string addOnPath;     // --addon; empty: Emulator::DefaultAddOnPath()
    std::string serviceURL;    // --service; empty: the add-on's default
    std::string webAppURL;     // --webapp; empty: the add-on's default
    std::string resourcesDir;  // empty: Emulator::DefaultResourcesFolder()
    // --unload-wait: how long quit and the end of input wait for the add-on to let go of its module
    std::chrono::milliseconds unloadWait = Emulator::AddOnModule::DefaultUnloadWait;
    Int16 windowWidth = 0;  // --window-size; 0: the host's default 3D window
    Int16 windowHeight = 0;
    // --limit NAME=VALUE (repeatable): the add-on's named limits, handed over when it is loaded
    std::vector<std::pair<std::string, std::uint64_t>> limits;
};

// The running console, handed to hooks and commands.
struct Context {
    Settings& settings;
    Emulator::Host& host;
    Emulator::AddOnModule& module;
    bool quitRequested = false;  // set by a command to end the console after its answer
    int exitStatus = 0;          // the console's exit status once it ends
    bool moduleHeld = false;     // the add-on would not let go of its module: it stays loaded
};

// Unloads the add-on (see Emulator::AddOnModule::Unload) within the settings' unload wait; when
// the add-on still holds its module past it, the report goes to standard error and *report, the
// module stays loaded and the console will exit with status 1. True when nothing is loaded now.
bool UnloadAddOn(Context& context, std::string* report = nullptr);

// Opens a project file (the host's own, or an IFC file by its ".ifc" ending, as File > Open does)
// and fires the project-opened notification; false with the reason in *error.
bool OpenProjectFile(Emulator::Host& host, const std::string& path, std::string* error);

// One line of input: the command's name, the words after it, and the text after the name with
// its leading blanks removed (for commands whose argument may hold blanks, as JSON does).
struct CommandLine {
    std::string name;
    std::vector<std::string> words;
    std::string rest;
};

// A command answers the members that follow "ok":true (an object, possibly empty) or throws.
using CommandHandler = std::function<Json(Context& context, const CommandLine& line)>;
// An option handler receives the option's value (empty when it takes none); it throws for a bad one.
using OptionHandler = std::function<void(const std::string& value)>;
using MultiValueOptionHandler = std::function<void(const std::vector<std::string>& values)>;
// Runs after the options are parsed and the host is prepared (folders, language, resources,
// project) and before the add-on is loaded, in registration order. Throws to stop the start.
using StartHook = std::function<void(Context& context)>;
// Runs after the add-on was unloaded, before the console exits, in reverse registration order.
using StopHook = std::function<void(Context& context)>;

// A later registration of the same name replaces the earlier one. Help texts read
// "ARGUMENTS  what it does" (usage: "js EXPRESSION  evaluate in the page"); --help prints them in columns.
void RegisterCommand(const std::string& name, CommandHandler handler, const std::string& usage = std::string());
void RegisterOption(const std::string& name, bool takesValue, OptionHandler handler,
                    const std::string& help = std::string());
void RegisterMultiValueOption(const std::string& name, int valueCount, MultiValueOptionHandler handler,
                              const std::string& help = std::string());
void RegisterStartHook(StartHook hook);
void RegisterStopHook(StopHook hook);

// Runs `registration` during static initialisation (one object per .cpp of the console).
struct Registrar {
    explicit Registrar(const std::function<void()>& registration) { registration(); }
};

// The registered DORNAPI-style script objects of the palette's browser, whatever engine stands
// behind it. `argumentJSON` absent: the function is called without an argument.
struct ScriptCallResult {
    bool ok = false;
    Json result;        // the function's answer, when ok
    std::string error;  // the raised error's text, when not ok
};
using ScriptCaller = std::function<ScriptCallResult(const std::string& objectName, const std::string& function,
                                                    const std::optional<std::string>& argumentJSON)>;
// A browser engine other than the in-process one installs its caller from its start hook; the
// default calls through Host::GetInProcessBrowser().
void SetScriptCaller(ScriptCaller caller);
ScriptCallResult CallScriptFunction(const std::string& objectName, const std::string& function,
                                    const std::optional<std::string>& argumentJSON);

// Main thread: runs the host's event loop until `done` or the time-out; answers `done`. Commands
// that arrive meanwhile wait for the running command to answer first.
bool RunEventLoopUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

}  // namespace Console
