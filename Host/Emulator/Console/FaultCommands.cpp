// The host's fault injection from the console: a host operation (a function name such as
// ACAPI_CallFromEventLoop, or a four-character code such as SA3D) fails on every call, or on its
// n-th call from now, with APIERR_GENERAL.
#include "ConsoleRegistry.hpp"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace Console {

namespace {

constexpr const char* Usage = "usage: fault [OPERATION [N] | clear]";

Json Faults(const Emulator::Host& host)
{
    Json faults = Json::array();
    for (const Emulator::InjectedFault& fault : host.calls.GetFaults()) {
        Json entry = {{"operation", fault.operation}};
        if (fault.call != 0)
            entry["call"] = fault.call;
        faults.push_back(std::move(entry));
    }
    return {{"faults", faults}};
}

int CallNumber(const std::string& text)
{
    char* end = nullptr;
    errno = 0;
    const long number = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || *end != '\0' || errno != 0 || number < 1 || number > INT_MAX)
        throw CommandError("N must be a whole number from 1 to " + std::to_string(INT_MAX) + ", not \"" + text +
                           "\"; nothing changed");
    return int(number);
}

Json Fault(Context& context, const CommandLine& line)
{
    if (line.words.size() > 2 || (line.words.size() == 2 && line.words[0] == "clear"))
        throw CommandError(Usage);
    if (line.words.size() == 1 && line.words[0] == "clear") {
        context.host.calls.ClearFaults();
    } else if (line.words.size() == 2) {
        context.host.calls.InjectFaultOnCall(line.words[0], CallNumber(line.words[1]));
    } else if (line.words.size() == 1) {
        context.host.calls.InjectFault(line.words[0]);
    }
    return Faults(context.host);
}

const Registrar registrar([] {
    RegisterCommand("fault", Fault,
                    "fault [OPERATION [N] | clear]  OPERATION fails on every call, or on its N-th call from now; "
                    "clear: no fault; answers the faults waiting");
});

}  // namespace

}  // namespace Console
