// Cost of capturing a viewpoint ("AddViewpoint") on generated projects, per element, beside the
// floor every capture pays: the host's element list plus one 3D filter call per element. Goals:
// within 2 times the floor at every size, and linear (the time per element on 100,000 elements
// at most twice that on 1,000; a cost that grew with the square would be a hundred times).
#include "CollectingReporter.hpp"
#include "Emulator.hpp"
#include "Palette/DornavelPalette.hpp"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// A host holding a generated project of `count` elements (a tenth of them hidden in 3D, so a tenth
// become visibility exceptions), one in a hundred selected, section planes on, and the palette
// with an uploaded snapshot's identifier.
void PrepareHost(std::size_t count)
{
    Emulator::Host& host = Emulator::Host::Get();
    host.Reset();
    host.GetEventLoop().AdoptCurrentThread();
    std::string error;
    host.registrations.LoadResources(Emulator::DefaultResourcesFolder(), &error);
    Emulator::Project project = Emulator::GenerateProject(count);
    std::vector<API_Guid> selection;
    for (std::size_t i = 0; i < project.elements.size(); i += 100)
        selection.push_back(project.elements[i].guid);
    host.model.SetProject(std::move(project));
    host.model.SetSelection(std::move(selection));
    host.views.cutPlanesOn = true;
    API_3DCutShapeType plane;
    plane.pc = 1.0;
    plane.pd = 3.0;
    host.views.cutPlanes = {plane};
    if (!DornavelPalette::HasInstance())
        DornavelPalette::CreateInstance();
    DornavelPalette::GetInstance().snapshotResponse = "benchmark-image";
}

// The call log grows with every host call; it is emptied outside the timed part.
void ClearLog(benchmark::State& state)
{
    state.PauseTiming();
    Emulator::Host::Get().calls.Clear();
    state.ResumeTiming();
}

void PerElement(benchmark::State& state, std::size_t count)
{
    state.counters["per_element"] =
        benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_AddViewpoint(benchmark::State& state)
{
    const std::size_t count = std::size_t(state.range(0));
    PrepareHost(count);
    std::size_t length = 0;
    for (auto _ : state) {
        ClearLog(state);
        const GS::UniString text = DornavelPalette::GetViewpoint();
        length = text.GetLength();
        benchmark::DoNotOptimize(length);
    }
    if (length == 0)
        state.SkipWithError("the capture answered the empty text");
    PerElement(state, count);
}

void BM_ElementListAndFilterFloor(benchmark::State& state)
{
    const std::size_t count = std::size_t(state.range(0));
    PrepareHost(count);
    for (auto _ : state) {
        ClearLog(state);
        GS::Array<API_Guid> guids;
        ACAPI_Element_GetElemList(API_ZombieElemID, &guids, APIFilt_None, APIVarId_Generic, APINULLGuid);
        std::size_t shown = 0;
        for (const API_Guid& guid : guids)
            shown += ACAPI_Element_Filter(guid, APIFilt_In3D, APIVarId_Generic, APINULLGuid) ? 1 : 0;
        benchmark::DoNotOptimize(shown);
    }
    PerElement(state, count);
}

constexpr int Sizes[] = {1000, 10000, 100000};
constexpr double FloorRatioGoal = 2.0;
constexpr double GrowthGoal = 2.0;

void Sized(benchmark::internal::Benchmark* benchmark)
{
    for (int size : Sizes)
        benchmark->Arg(size);
    benchmark->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
}

BENCHMARK(BM_AddViewpoint)->Apply(Sized);
BENCHMARK(BM_ElementListAndFilterFloor)->Apply(Sized);

void ReportGoals(const BenchmarkGoals::CollectingReporter& reporter)
{
    using BenchmarkGoals::Bound;
    for (int size : Sizes) {
        const auto capture = reporter.Find("BM_AddViewpoint/" + std::to_string(size));
        const auto floor = reporter.Find("BM_ElementListAndFilterFloor/" + std::to_string(size));
        if (capture && floor)
            BenchmarkGoals::Report("AddViewpoint / floor, " + BenchmarkGoals::WithThousands(size) + " elements",
                                   capture->seconds / floor->seconds, Bound::AtMost, FloorRatioGoal);
    }
    const auto smallest = reporter.Find("BM_AddViewpoint/" + std::to_string(Sizes[0]));
    const auto largest = reporter.Find("BM_AddViewpoint/" + std::to_string(Sizes[2]));
    if (smallest && largest)
        BenchmarkGoals::Report("AddViewpoint per element, 100,000 / 1,000 elements",
                               (largest->seconds / Sizes[2]) / (smallest->seconds / Sizes[0]), Bound::AtMost,
                               GrowthGoal);
}

}  // namespace

int main(int argc, char** argv)
{
    return BenchmarkGoals::RunBenchmarksWithGoals(argc, argv, ReportGoals);
}
