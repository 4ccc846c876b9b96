// Commands that reach the page's side: calling a function of the registered script object, and
// waiting for a call-back that the add-on executes in the page.
#include "ConsoleRegistry.hpp"

#include <algorithm>
#include <cmath>

namespace Console {

namespace {

constexpr const char* ScriptObjectName = "DORNAPI";
constexpr double DefaultWaitSeconds = 10.0;
// Longer waits would overflow the clock's arithmetic.
constexpr double MaxWaitSeconds = 86400.0;

Json Call(Context&, const CommandLine& line)
{
    if (line.words.empty())
        throw CommandError("usage: call FUNCTION [JSON]");
    const std::string& function = line.words[0];
    std::optional<std::string> argument;
    const std::string json = line.rest.substr(std::min(line.rest.size(), function.size()));
    const std::size_t start = json.find_first_not_of(" \t");
    if (start != std::string::npos) {
        argument = json.substr(start);
        if (Json::parse(*argument, nullptr, false).is_discarded())
            throw CommandError("the argument is not JSON: " + *argument);
    }
    const ScriptCallResult result = CallScriptFunction(ScriptObjectName, function, argument);
    if (!result.ok)
        throw CommandError(result.error);
    return {{"result", result.result}};
}

// How often each call-back text had run when the previous wait for it ended.
std::map<std::string, std::size_t>& SeenExecutions()
{
    static std::map<std::string, std::size_t> seen;
    return seen;
}

std::size_t CountExecutions(const Emulator::Host& host, const GS::UniString& text)
{
    const std::vector<GS::UniString> executed = host.browsers.GetExecutedJS();
    return std::size_t(std::count(executed.begin(), executed.end(), text));
}

Json WaitJS(Context& context, const CommandLine& line)
{
    if (line.words.empty())
        throw CommandError("usage: wait-js TEXT [SECONDS]");
    std::string text = line.rest;
    double seconds = DefaultWaitSeconds;
    if (line.words.size() > 1) {
        const std::string& last = line.words.back();
        char* end = nullptr;
        const double value = std::strtod(last.c_str(), &end);
        if (end != last.c_str() && *end == '\0' && std::isfinite(value) && value >= 0.0) {
            if (value > MaxWaitSeconds)
                throw CommandError("SECONDS must be at most " + Json(MaxWaitSeconds).dump());
            seconds = value;
            text = line.rest.substr(0, line.rest.size() - last.size());
            text.erase(text.find_last_not_of(" \t") + 1);
        }
    }
    const GS::UniString script(text);
    std::size_t& seen = SeenExecutions()[text];
    // The log may have been cleared since the last wait; then every execution counts as new.
    seen = std::min(seen, CountExecutions(context.host, script));
    std::size_t count = seen;
    const bool done = RunEventLoopUntil(
        [&] {
            count = CountExecutions(context.host, script);
            return count > seen;
        },
        std::chrono::milliseconds(std::llround(seconds * 1000.0)));
    if (!done)
        throw CommandError("\"" + text + "\" was not executed within " + Json(seconds).dump() + " seconds");
    seen = count;
    return {{"executions", count}};
}

const Registrar registrar([] {
    RegisterCommand("call", Call, "call FUNCTION [JSON]  call a DORNAPI function with the JSON value as argument");
    RegisterCommand("wait-js", WaitJS, "wait-js TEXT [SECONDS]  run until the add-on executes TEXT in the page again");
});

}  // namespace

}  // namespace Console
