// The round trip of a DORNAPI call that does no host work, measured in the page with
// performance.now(), beside its floor: a bare Runtime.evaluate round trip of the same browser,
// measured on the host side in the same run. Rounds alternate between the two so that both see
// the same machine. Target: the call's median at most 1.6 times the floor's.
//
//   BridgeRoundTripBenchmark [CALLS_PER_ROUND [ROUNDS]]
#include "Browser/ChromiumBrowser.hpp"
#include "Servers/StaticFileServer.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr double Target = 1.6;

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

double Percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(fraction * double(values.size())))];
}

GS::Ref<DG::JSObject> NoWorkObject()
{
    auto object = GS::NewRef<DG::JSObject>(GS::UniString("DORNAPI"));
    object->AddItem(GS::NewRef<DG::JSFunction>(
        GS::UniString("Nothing"), [](DG::JSBaseRef) { return DG::JSBaseRef(GS::NewRef<DG::JSValue>(true)); }));
    return object;
}

}  // namespace

int main(int argc, char** argv)
{
    const int calls = argc > 1 ? std::max(1, std::atoi(argv[1])) : 400;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

    Emulator::Host& host = Emulator::Host::Get();
    host.GetEventLoop().AdoptCurrentThread();

    Emulator::StaticFileServer server;
    server.AddPage("/bench.html", "<!DOCTYPE html><title>bench</title>");
    std::string error;
    if (!server.Start(&error)) {
        std::fprintf(stderr, "BridgeRoundTrip: %s\n", error.c_str());
        return 1;
    }
    std::shared_ptr<Emulator::ChromiumProcess> process = Emulator::AcquireChromium(Emulator::ChromiumOptions(), &error);
    if (!process) {
        std::fprintf(stderr, "BridgeRoundTrip: Chromium does not start: %s\n", error.c_str());
        return 1;
    }
    Emulator::ChromiumBrowser page(process);
    page.LoadURL(GS::UniString(server.GetBaseURL() + "bench.html"));
    page.RegisterAsynchJSObject(NoWorkObject());
    if (!page.WaitForLoad()) {
        std::fprintf(stderr, "BridgeRoundTrip: the page does not load: %s\n", page.GetState().c_str());
        return 1;
    }

    const std::string pageLoop = "(async () => { const times = []; for (let i = 0; i < " + std::to_string(calls) +
                                 "; ++i) { const start = performance.now(); await DORNAPI.Nothing(); "
                                 "times.push(performance.now() - start); } return times; })()";
    std::vector<double> callTimes;
    std::vector<double> floorTimes;
    for (int round = 0; round <= rounds; ++round) {
        const bool warmUp = round == 0;
        for (int i = 0; i < calls; ++i) {
            const auto start = std::chrono::steady_clock::now();
            if (!page.Ping()) {
                std::fprintf(stderr, "BridgeRoundTrip: Runtime.evaluate failed\n");
                return 1;
            }
            const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
            if (!warmUp)
                floorTimes.push_back(elapsed.count());
        }
        const Emulator::ChromiumBrowser::Evaluation evaluation = page.Evaluate(pageLoop, std::chrono::seconds(120));
        if (!evaluation.ok) {
            std::fprintf(stderr, "BridgeRoundTrip: the page's loop failed: %s\n", evaluation.error.c_str());
            return 1;
        }
        if (!warmUp)
            for (const nlohmann::json& time : nlohmann::json::parse(evaluation.value))
                callTimes.push_back(time.get<double>());
    }

    const double callMedian = Median(callTimes);
    const double floorMedian = Median(floorTimes);
    const double ratio = floorMedian > 0.0 ? callMedian / floorMedian : 0.0;
    std::printf("%-44s %10s %10s %10s\n", "round trip (ms)", "median", "p90", "samples");
    std::printf("%-44s %10.3f %10.3f %10zu\n", "DORNAPI call, no host work (in the page)", callMedian,
                Percentile(callTimes, 0.9), callTimes.size());
    std::printf("%-44s %10.3f %10.3f %10zu\n", "bare Runtime.evaluate (host side)", floorMedian,
                Percentile(floorTimes, 0.9), floorTimes.size());
    std::printf("ratio %.2f (target <= %.1f): %s\n", ratio, Target, ratio <= Target ? "met" : "NOT met");
    return 0;
}
