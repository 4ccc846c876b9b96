// The user's Cancel in the host's process window, from the console: a task that opens the window
// holds the main thread, so the press is prepared before the command that starts the task.
#include "ConsoleRegistry.hpp"

namespace Console {

namespace {

Json Pending(const Emulator::Host& host)
{
    const std::optional<Int32>& after = host.processWindow.cancelAfterPhases;
    return {{"cancelAfterPhases", after ? Json(*after) : Json(nullptr)}};
}

Json ProcessCancel(Context& context, const CommandLine& line)
{
    const char* usage = "usage: process-cancel [AFTER-N-PHASES|none]";
    if (line.words.size() > 1)
        throw CommandError(usage);
    if (!line.words.empty() && line.words[0] == "none") {
        context.host.processWindow.cancelAfterPhases.reset();
        return Pending(context.host);
    }
    long phases = 0;
    if (!line.words.empty()) {
        std::size_t used = 0;
        try {
            phases = std::stol(line.words[0], &used);
        } catch (const std::exception&) {
            used = 0;
        }
        if (used == 0 || used != line.words[0].size() || phases < 0 || phases > 2147483647L)
            throw CommandError(usage);
    }
    context.host.processWindow.cancelAfterPhases = Int32(phases);
    return Pending(context.host);
}

const Registrar registrar([] {
    RegisterCommand("process-cancel", ProcessCancel,
                    "process-cancel [AFTER-N-PHASES|none]  the user presses Cancel in the next process window once "
                    "it has shown N phases (default 0: as it opens); none: no press");
});

}  // namespace

}  // namespace Console
