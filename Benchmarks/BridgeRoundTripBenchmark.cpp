// What a page feels of a DORNAPI call through the real browser: the mean time of a call over a
// loop of many calls, for a cheap function of the add-on ("GetApplicationInfo") and for one that
// does host work ("GetSelectedElements" on a selection of 1,000), beside the two floors of the
// same run: a bare Runtime.evaluate round trip (host → page → host) and a bare page → host → page
// call through the same binding and shim (a function that answers true). Each loop is timed by the
// page's clock around the whole loop and by the host's around the evaluation that runs it; the two
// agree. Rounds alternate between the four, so all see the same machine.
// Goal: the cheap call at most 1.2 times the evaluate floor.
//
//   BridgeRoundTripBenchmark [CALLS_PER_LOOP [ROUNDS]]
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

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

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
    int callsPerCall;      // loops of a costly function are shorter: CALLS_PER_LOOP / this
    std::vector<double> pageMs;
    std::vector<double> hostMs;
    std::vector<double> ratios;  // to the evaluate floor of the same round
};

void PrintRow(const Figure& figure)
{
    auto range = [](const std::vector<double>& values) {
        char text[64];
        const auto [low, high] = std::minmax_element(values.begin(), values.end());
        std::snprintf(text, sizeof text, "%.3f (%.3f-%.3f)", Median(values), *low, *high);
        return std::string(text);
    };
    std::printf("%-52s %-22s %-22s %s\n", figure.label, range(figure.pageMs).c_str(),
                figure.function.empty() ? "" : range(figure.hostMs).c_str(),
                figure.function.empty() ? "" : range(figure.ratios).c_str());
}

}  // namespace

int main(int argc, char** argv)
{
    const int calls = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 25;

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
        {"bare Runtime.evaluate (host -> page -> host)", "", 1, {}, {}, {}},
        {"bare call through the binding (page -> host -> page)", "BridgeFloor.True", 1, {}, {}, {}},
        {"DORNAPI.GetApplicationInfo", "DORNAPI.GetApplicationInfo", 1, {}, {}, {}},
        {"DORNAPI.GetSelectedElements (1,000 selected)", "DORNAPI.GetSelectedElements", 10, {}, {}, {}},
    };
    for (int round = 0; round <= rounds; ++round) {
        const bool warmUp = round == 0;
        double evaluateMs = 0.0;
        if (!EvaluateFloor(page, calls, &evaluateMs)) {
            std::fprintf(stderr, "BridgeRoundTrip: Runtime.evaluate failed\n");
            return 1;
        }
        if (!warmUp)
            figures[0].pageMs.push_back(evaluateMs);
        for (std::size_t i = 1; i < figures.size(); ++i) {
            Loop loop;
            const int loopCalls = std::max(1, calls / figures[i].callsPerCall);
            if (!RunLoop(page, figures[i].function, loopCalls, evaluateMs, &loop, &error)) {
                std::fprintf(stderr, "BridgeRoundTrip: %s\n", error.c_str());
                return 1;
            }
            // The log of host calls grows with every call; it is emptied between the loops.
            Emulator::Host::Get().calls.Clear();
            if (warmUp)
                continue;
            figures[i].pageMs.push_back(loop.pageMs);
            figures[i].hostMs.push_back(loop.hostMs);
            figures[i].ratios.push_back(loop.pageMs / evaluateMs);
        }
    }

    std::printf("mean per call in ms over loops of %d calls (%d of GetSelectedElements), %d rounds: median "
                "(lowest-highest)\n",
                calls, std::max(1, calls / figures[3].callsPerCall), rounds);
    std::printf("%-52s %-22s %-22s %s\n", "", "page clock", "host clock", "ratio to evaluate");
    for (const Figure& figure : figures)
        PrintRow(figure);
    BenchmarkGoals::Report("bridge: GetApplicationInfo / bare Runtime.evaluate", Median(figures[2].ratios),
                           BenchmarkGoals::Bound::AtMost, Goal);
    palette.Close();
    return 0;
}
