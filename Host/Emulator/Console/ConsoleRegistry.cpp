// The registry of options, hooks and commands, and the script-object caller behind `call`.
#include "ConsoleRegistry.hpp"
#include "ShutdownSignals.hpp"

#include <cctype>

namespace Console {

namespace {

// Function-local statics: registrations run during static initialisation of other files.
std::map<std::string, CommandEntry>& CommandTable()
{
    // The map keeps its entries sorted by name, so whoever lists the commands sees them
    // alphabetically and not in registration order.
    static std::map<std::string, CommandEntry> table;
    return table;
}

std::map<std::string, OptionEntry>& OptionTable()
{
    static std::map<std::string, OptionEntry> table;
    return table;
}

std::vector<StartHook>& StartHookList()
{
    // A vector, because hooks run in registration order and several may be registered.
    static std::vector<StartHook> hooks;
    return hooks;
}

std::vector<StopHook>& StopHookList()
{
    // Also kept in registration order; the code that runs the stop hooks has to walk the list
    // backwards.
    static std::vector<StopHook> hooks;
    return hooks;
}

// The default script caller. A missing browser or a failed call is reported in the answer, but an
// argument that is not valid JSON raises out of JSValueFromJSON, so callers must be ready for
// both.
ScriptCallResult CallInProcess(const std::string& objectName, const std::string& function,
                               const std::optional<std::string>& argumentJSON)
{
    ScriptCallResult answer;
    Emulator::InProcessBrowser* browser = Emulator::Host::Get().browsers.GetInProcessBrowser();
    if (browser == nullptr) {
        answer.error = "no page with script objects: the palette's browser does not exist yet";
        return answer;
    }
    // Left empty, this means a call without an argument. That differs from the JSON text null,
    // which becomes a JSValue of the null kind.
    DG::JSBaseRef argument;
    if (argumentJSON)
        argument = Emulator::JSValueFromJSON(*argumentJSON);
    const Emulator::InProcessBrowser::CallResult result =
        browser->Call(GS::UniString(objectName), GS::UniString(function), argument);
    if (!result.ok) {
        answer.error = result.error;
        return answer;
    }
    answer.ok = true;
    answer.result = Json::parse(Emulator::JSValueToJSON(result.value), nullptr, false);
    // The call itself has succeeded at this point, so a result text that does not parse is
    // answered as null with ok still true.
    if (answer.result.is_discarded())
        answer.result = nullptr;
    return answer;
}

// Holds the single caller in force; the reference lets SetScriptCaller replace it in place.
ScriptCaller& CurrentScriptCaller()
{
    static ScriptCaller caller = CallInProcess;
    return caller;
}

}  // namespace

void RegisterCommand(const std::string& name, CommandHandler handler, const std::string& usage)
{
    // Assigning through the index is what makes a later registration replace an earlier one. A
    // command without a usage text is listed by its bare name.
    CommandTable()[name] = CommandEntry{std::move(handler), usage.empty() ? name : usage};
}

void RegisterOption(const std::string& name, bool takesValue, OptionHandler handler, const std::string& help)
{
    // Wraps the one-value handler in the list form, so that the table holds one kind of handler
    // for all options. An option without a value has count 0, and its handler then receives an
    // empty string.
    OptionTable()[name] = OptionEntry{takesValue ? 1 : 0,
                                      [handler = std::move(handler)](const std::vector<std::string>& values) {
                                          handler(values.empty() ? std::string() : values.front());
                                      },
                                      help};
}

void RegisterMultiValueOption(const std::string& name, int valueCount, MultiValueOptionHandler handler,
                              const std::string& help)
{
    OptionTable()[name] = OptionEntry{valueCount, std::move(handler), help};
}

void RegisterStartHook(StartHook hook)
{
    StartHookList().push_back(std::move(hook));
}

void RegisterStopHook(StopHook hook)
{
    StopHookList().push_back(std::move(hook));
}

const std::map<std::string, CommandEntry>& Commands()
{
    return CommandTable();
}

const std::map<std::string, OptionEntry>& Options()
{
    return OptionTable();
}

const std::vector<StartHook>& StartHooks()
{
    return StartHookList();
}

const std::vector<StopHook>& StopHooks()
{
    return StopHookList();
}

// There is one Settings object for the whole console, created on first use; changes made through
// the reference are seen by everyone who holds it.
Settings& GetSettings()
{
    static Settings settings;
    return settings;
}

// An empty function restores the in-process caller, so CallScriptFunction never meets an empty
// one.
void SetScriptCaller(ScriptCaller caller)
{
    CurrentScriptCaller() = caller ? std::move(caller) : ScriptCaller(CallInProcess);
}

ScriptCallResult CallScriptFunction(const std::string& objectName, const std::string& function,
                                    const std::optional<std::string>& argumentJSON)
{
    return CurrentScriptCaller()(objectName, function, argumentJSON);
}

bool RunEventLoopUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    // A shutdown signal ends the wait: the console quits after the running command.
    Emulator::Host::Get().GetEventLoop().RunUntil([&done] { return done() || ShutdownSignals::Received() != 0; },
                                                  timeout);
    // The loop may have ended through the time-out or a signal, so the condition is asked once
    // more. `done` must therefore bear being called again after it has answered true.
    return done();
}

// For "  js  1 + 2 " the name is "js", the rest "1 + 2" and the words "1", "+" and "2". A blank
// line gives an empty name, no words and an empty rest.
CommandLine SplitCommandLine(const std::string& line)
{
    // The cast matters for bytes above 127: std::isspace is undefined for negative values, which a
    // signed char would give for UTF-8 text.
    auto isBlank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    CommandLine command;
    std::size_t i = 0;
    while (i < line.size() && isBlank(line[i]))
        ++i;
    while (i < line.size() && !isBlank(line[i]))
        command.name += line[i++];
    while (i < line.size() && isBlank(line[i]))
        ++i;
    std::size_t end = line.size();
    // Stopping at i keeps the length from going negative when nothing follows the name.
    while (end > i && isBlank(line[end - 1]))
        --end;
    command.rest = line.substr(i, end - i);
    std::string word;
    // Words are split at blanks only; quotes have no special meaning here.
    for (char c : command.rest) {
        if (!isBlank(c)) {
            word += c;
        } else if (!word.empty()) {
            command.words.push_back(word);
            word.clear();
        }
    }
    // The rest has no trailing blank, so its last word is never ended inside the loop and has to
    // be added here.
    if (!word.empty())
        command.words.push_back(word);
    return command;
}

}  // namespace Console
