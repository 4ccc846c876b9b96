// What a page feels of a DORNAPI call through the real browser: the mean time of a call over a
// loop of many calls, for a cheap function of the add-on ("GetApplicationInfo") and for one that
// does host work ("GetSelectedElements" on a selection of 1,000), beside the two floors of the
// same run: a bare Runtime.evaluate round trip (host → page → host) and a bare page → host → page
// call through the same binding and shim (a function that answers true). Each loop is timed by the
// page's clock around the whole loop and by the host's around the evaluation that runs it; the two
// agree. Short blocks of the four take turns, so all see the same machine.
// Goal: the cheap call at most 1.2 times the evaluate floor.
//
//   BridgeRoundTripBenchmark [CALLS_PER_BLOCK [BLOCKS]]
#include "ChromiumPalette.hpp"
#include "Goals.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr double Goal = 1.2;
constexpr std::size_t ProjectElements = 10000;
constexpr std::size_t SelectedEvery = 10;  // 1,000 selected

using Clock = std::chrono::steady_clock;

void PrepareProject()
{
    Emulator::Host& host = Emulator::Host::Get();
    host.Reset();
    Emulator::Project project = Emulator::GenerateProject(ProjectElements);
    std::vector<API_Guid> selection;
    for (std::size_t i = 0; i < project.elements.size(); i += SelectedEvery)
        selection.push_back(project.elements[i].guid);
    host.model.SetProject(std::move(project));
    host.model.SetSelection(std::move(selection));
}

// The bridge's own floor: a function that takes nothing and answers true, on the same binding.
GS::Ref<DG::JSObject> FloorObject()
{
    auto object = GS::NewRef<DG::JSObject>(GS::UniString("BridgeFloor"));
    object->AddItem(GS::NewRef<DG::JSFunction>(
        GS::UniString("True"), [](DG::JSBaseRef) { return DG::JSBaseRef(GS::NewRef<DG::JSValue>(true)); }));
    return object;
}

struct Loop {
    double pageMs = 0.0;  // per call, by the page's clock
    double hostMs = 0.0;  // per call, by the host's clock (less one evaluate round trip)
};

// Runs `calls` awaited calls of `function` in the page; false and *error when the loop fails.
bool RunLoop(Emulator::ChromiumBrowser& page, const std::string& function, int calls, double evaluateMs, Loop* loop,
             std::string* error)
{
    const std::string expression = "(async () => { const f = " + function +
                                   "; const start = performance.now(); for (let i = 0; i < " + std::to_string(calls) +
                                   "; ++i) await f(); return performance.now() - start; })()";
    const auto start = Clock::now();
    const Emulator::ChromiumBrowser::Evaluation evaluation = page.Evaluate(expression, std::chrono::minutes(5));
    const std::chrono::duration<double, std::milli> elapsed = Clock::now() - start;
    if (!evaluation.ok) {
        *error = function + ": " + evaluation.error;
        return false;
    }
    loop->pageMs = nlohmann::json::parse(evaluation.value).get<double>() / calls;
    loop->hostMs = (elapsed.count() - evaluateMs) / calls;
    return true;
}

// The mean of `calls` bare Runtime.evaluate round trips, in ms.
bool EvaluateFloor(Emulator::ChromiumBrowser& page, int calls, double* meanMs)
{
    const auto start = Clock::now();
    for (int i = 0; i < calls; ++i) {
        if (!page.Ping())
            return false;
    }
    const std::chrono::duration<double, std::milli> elapsed = Clock::now() - start;
    *meanMs = elapsed.count() / calls;
    return true;
}

struct Figure {
    const char* label;
    std::string function;  // empty: the evaluate floor
    int divisor;           // a costly function's blocks are shorter: CALLS_PER_BLOCK / divisor calls
    double pageMs = 0.0;   // over all blocks
    double hostMs = 0.0;
    double calls = 0.0;
    std::vector<double> blockRatios;  // to the evaluate floor of the same block

    double PageMean() const { return calls > 0 ? pageMs / calls : 0.0; }
    double HostMean() const { return calls > 0 ? hostMs / calls : 0.0; }
};

double Quantile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(fraction * double(values.size() - 1) + 0.5))];
}

}  // namespace

int main(int argc, char** argv)
{
    const int calls = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    const int blocks = argc > 2 ? std::max(1, std::atoi(argv[2])) : 100;

    PrepareProject();
    BenchmarkPalette::ChromiumPalette palette;
    std::string error;
    if (!palette.Open(&error) || !palette.AddObject(FloorObject(), &error)) {
        std::fprintf(stderr, "BridgeRoundTrip: %s\n", error.c_str());
        return 1;
    }
    Emulator::ChromiumBrowser& page = palette.Page();
    const Emulator::ChromiumBrowser::Evaluation selected =
        page.Evaluate("DORNAPI.GetSelectedElements().then(v => v.length)");
    if (!selected.ok || selected.value != std::to_string(ProjectElements / SelectedEvery)) {
        std::fprintf(stderr, "BridgeRoundTrip: GetSelectedElements answered %s%s\n", selected.value.c_str(),
                     selected.error.c_str());
        return 1;
    }

    std::vector<Figure> figures = {
        {"bare Runtime.evaluate (host -> page -> host)", "", 1, 0.0, 0.0, 0.0, {}},
        {"bare call through the binding (page -> host -> page)", "BridgeFloor.True", 1, 0.0, 0.0, 0.0, {}},
        {"DORNAPI.GetApplicationInfo", "DORNAPI.GetApplicationInfo", 1, 0.0, 0.0, 0.0, {}},
        {"DORNAPI.GetSelectedElements (1,000 selected)", "DORNAPI.GetSelectedElements", 10, 0.0, 0.0, 0.0, {}},
    };
    // Short blocks, one of each in turn: a busy moment of the machine falls on all of them alike.
    for (int block = 0; block <= blocks; ++block) {
        const bool warmUp = block == 0;
        double evaluateMs = 0.0;
        if (!EvaluateFloor(page, calls, &evaluateMs)) {
            std::fprintf(stderr, "BridgeRoundTrip: Runtime.evaluate failed\n");
            return 1;
        }
        if (!warmUp) {
            figures[0].pageMs += evaluateMs * calls;
            figures[0].hostMs += evaluateMs * calls;
            figures[0].calls += calls;
        }
        for (std::size_t i = 1; i < figures.size(); ++i) {
            Loop loop;
            const int blockCalls = std::max(1, calls / figures[i].divisor);
            if (!RunLoop(page, figures[i].function, blockCalls, evaluateMs, &loop, &error)) {
                std::fprintf(stderr, "BridgeRoundTrip: %s\n", error.c_str());
                return 1;
            }
            // The log of host calls grows with every call; it is emptied between the blocks.
            Emulator::Host::Get().calls.Clear();
            if (warmUp)
                continue;
            figures[i].pageMs += loop.pageMs * blockCalls;
            figures[i].hostMs += loop.hostMs * blockCalls;
            figures[i].calls += blockCalls;
            figures[i].blockRatios.push_back(loop.pageMs / evaluateMs);
        }
    }

    const double floorMs = figures[0].PageMean();
    std::printf("mean per call in ms over %d blocks of %d calls each (%d of GetSelectedElements)\n", blocks, calls,
                std::max(1, calls / figures[3].divisor));
    std::printf("%-52s %10s %10s %10s %s\n", "", "page clock", "host clock", "ratio",
                "(ratio in the middle half of the blocks)");
    for (const Figure& figure : figures) {
        if (figure.function.empty()) {
            std::printf("%-52s %10.3f\n", figure.label, figure.PageMean());
            continue;
        }
        std::printf("%-52s %10.3f %10.3f %10.2f (%.2f-%.2f)\n", figure.label, figure.PageMean(), figure.HostMean(),
                    figure.PageMean() / floorMs, Quantile(figure.blockRatios, 0.25),
                    Quantile(figure.blockRatios, 0.75));
    }
    BenchmarkGoals::Report("bridge: GetApplicationInfo / bare Runtime.evaluate", figures[2].PageMean() / floorMs,
                           BenchmarkGoals::Bound::AtMost, Goal);
    palette.Close();
    return 0;
}
