// Commands about the add-on's transfers: which of its threads still run, how many requests to keep
// its module loaded it holds, and a wait for its threads to end.
#include "ConsoleRegistry.hpp"

#include <cmath>
#include <cstdlib>

namespace Console {

namespace {

constexpr double DefaultWaitSeconds = 30.0;
constexpr double MaxWaitSeconds = 86400.0;

Json JobsAnswer(const Emulator::Host& host)
{
    Json threads = Json::array();
    for (const std::string& name : Emulator::RunningHostThreads())
        threads.push_back(name);
    return {{"threads", threads}, {"keepInMemory", host.registrations.KeepInMemoryCount()}};
}

Json Jobs(Context& context, const CommandLine& line)
{
    if (!line.words.empty())
        throw CommandError("usage: jobs");
    return JobsAnswer(context.host);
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
    return JobsAnswer(context.host);
}

Json Limits(Context& context, const CommandLine& line)
{
    if (!line.words.empty())
        throw CommandError("usage: limits");
    return {{"limits", Json::parse(context.module.DescribeLimits())}};
}

const Registrar registrar([] {
    RegisterCommand("jobs", Jobs, "jobs  the add-on's threads still running and its keep-in-memory requests");
    RegisterCommand("limits", Limits, "limits  the add-on's named limits: name, value, default, meaning");
    RegisterCommand("wait-jobs", WaitJobs, "wait-jobs [SECONDS]  run until none of the add-on's threads runs");
});

}  // namespace

}  // namespace Console
