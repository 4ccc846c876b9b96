// Commands about the add-on's transfers: which of its threads still run, how many requests to keep
// its module loaded it holds, what each running transfer has moved, and a wait for its threads to
// end.
#include "ConsoleRegistry.hpp"

#include <cmath>
#include <cstdlib>

namespace Console {

namespace {

constexpr double DefaultWaitSeconds = 30.0;
constexpr double MaxWaitSeconds = 86400.0;

// The module's running transfers with their rate: bytes per second since each began.
Json Transfers(const Emulator::AddOnModule& module)
{
    Json transfers = Json::array();
    const Json described = Json::parse(module.DescribeTransfers(), nullptr, false);
    if (!described.is_array())
        return transfers;
    for (const Json& transfer : described) {
        if (!transfer.is_object())
            continue;
        const std::uint64_t done = transfer.value("done", std::uint64_t(0));
        const std::uint64_t elapsedMs = transfer.value("elapsedMs", std::uint64_t(0));
        transfers.push_back({{"thread", transfer.value("thread", std::string())},
                             {"kind", transfer.value("kind", std::string())},
                             {"name", transfer.value("name", std::string())},
                             {"done", done},
                             {"total", transfer.value("total", std::uint64_t(0))},
                             {"rate", elapsedMs > 0 ? done * 1000 / elapsedMs : 0}});
    }
    return transfers;
}

Json JobsAnswer(const Context& context)
{
    Json threads = Json::array();
    for (const std::string& name : Emulator::RunningHostThreads())
        threads.push_back(name);
    return {{"threads", threads},
            {"keepInMemory", context.host.registrations.KeepInMemoryCount()},
            {"transfers", Transfers(context.module)}};
}

Json Jobs(Context& context, const CommandLine& line)
{
    if (!line.words.empty())
        throw CommandError("usage: jobs");
    return JobsAnswer(context);
}

Json WaitJobs(Context& context, const CommandLine& line)
{
    if (line.words.size() > 1)
        throw CommandError("usage: wait-jobs [SECONDS]");
    double seconds = DefaultWaitSeconds;
    if (!line.words.empty()) {
        char* end = nullptr;
        seconds = std::strtod(line.words[0].c_str(), &end);
        if (end == line.words[0].c_str() || *end != '\0' || !std::isfinite(seconds) || seconds < 0.0 ||
            seconds > MaxWaitSeconds)
            throw CommandError("SECONDS must be a number from 0 to " + Json(MaxWaitSeconds).dump());
    }
    // The loop runs meanwhile, so the threads' hand-overs arrive and their call-backs are sent; the
    // wait ends only once the last thread's hand-over has run too.
    Emulator::EventLoop& loop = context.host.GetEventLoop();
    const bool done =
        RunEventLoopUntil([&loop] { return Emulator::RunningHostThreads().empty() && loop.PendingCount() == 0; },
                          std::chrono::milliseconds(std::llround(seconds * 1000.0)));
    if (!done)
        throw CommandError("the add-on's threads still run after " + Json(seconds).dump() + " seconds");
    return JobsAnswer(context);
}

Json Limits(Context& context, const CommandLine& line)
{
    if (!line.words.empty())
        throw CommandError("usage: limits");
    return {{"limits", Json::parse(context.module.DescribeLimits())}};
}

const Registrar registrar([] {
    RegisterCommand("jobs", Jobs,
                    "jobs  the add-on's threads still running, its keep-in-memory requests, and what each running "
                    "transfer has moved (bytes done, total, rate)");
    RegisterCommand("limits", Limits, "limits  the add-on's named limits: name, value, default, meaning");
    RegisterCommand("wait-jobs", WaitJobs, "wait-jobs [SECONDS]  run until none of the add-on's threads runs");
});

}  // namespace

}  // namespace Console
