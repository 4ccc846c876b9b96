// Cost of restoring a viewpoint ("SelectViewpoint") with visibility exceptions and a large
// selection on generated projects, per element, beside the floor every such restore pays: the
// same host calls with the elements already known by their GUIDs (element list, selecting all,
// removing the exceptions, showing the selection in 3D, selecting the viewpoint's elements).
// Goals: the restore within 2 times the floor, and a restore of 10,000 elements within 10 ms, of
// 100,000 within 0.2 s (the time of a frame, and of a pause the user hardly notices).
#include "CollectingReporter.hpp"
#include "Emulator.hpp"
#include "Palette/DornavelPalette.hpp"
#include "Viewpoints/ViewpointReader.hpp"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// What a viewpoint of the page names: one in a hundred elements as visibility exceptions, one in
// ten as its selection, by IFC GUID (the external one where the element has one).
struct Named {
    GS::Array<GS::UniString> exceptionIfcGuids;
    GS::Array<GS::UniString> selectedIfcGuids;
    GS::Array<API_Neig> exceptions;
    GS::Array<API_Neig> selected;
};

Named PrepareHost(std::size_t count)
{
    Emulator::Host& host = Emulator::Host::Get();
    host.Reset();
    host.GetEventLoop().AdoptCurrentThread();
    std::string error;
    host.registrations.LoadResources(Emulator::DefaultResourcesFolder(), &error);
    host.model.SetProject(Emulator::GenerateProject(count));
    Named named;
    const Emulator::Project& project = host.model.GetProject();
    for (std::size_t i = 0; i < project.elements.size(); ++i) {
        const Emulator::Element& element = project.elements[i];
        const API_Guid& ifcId = element.externalIfcId != APINULLGuid ? element.externalIfcId : element.guid;
        API_Neig neig;
        neig.guid = element.guid;
        if (i % 100 == 7) {
            named.exceptionIfcGuids.Push(GS::UniString(Emulator::IfcGuidFromGuid(ifcId)));
            named.exceptions.Push(neig);
        }
        if (i % 10 == 3) {
            named.selectedIfcGuids.Push(GS::UniString(Emulator::IfcGuidFromGuid(ifcId)));
            named.selected.Push(neig);
        }
    }
    if (!DornavelPalette::HasInstance())
        DornavelPalette::CreateInstance();
    return named;
}

DornavelPalette::ACViewpoint Viewpoint(const Named& named)
{
    DornavelPalette::ACViewpoint viewpoint;
    viewpoint.isPerspective = true;
    viewpoint.location = {-10.0, -10.0, 1.7};
    viewpoint.direction = {0.6, 0.8, 0.0};
    viewpoint.up = {0.0, 0.0, 1.0};
    viewpoint.side = {0.8, -0.6, 0.0};
    viewpoint.cameraFactor = 60.0;
    viewpoint.visibility = true;
    viewpoint.selectedGlobalIds = named.selectedIfcGuids;
    viewpoint.visibilityExceptionGlobalIds = named.exceptionIfcGuids;
    DornavelPalette::ACSection section;
    section.location = {0.0, 0.0, 3.0};
    section.normal = {0.0, 0.0, 1.0};
    viewpoint.sections.Push(section);
    return viewpoint;
}

void PerElement(benchmark::State& state, std::size_t count)
{
    state.counters["per_element"] =
        benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_SelectViewpoint(benchmark::State& state)
{
    const std::size_t count = std::size_t(state.range(0));
    const Named named = PrepareHost(count);
    const DornavelPalette::ACViewpoint viewpoint = Viewpoint(named);
    const Emulator::Host& host = Emulator::Host::Get();
    const std::uint64_t buildsBefore = host.model.GetProject().IndexBuilds();
    for (auto _ : state)
        DornavelPalette::SelectViewpoint(viewpoint);
    if (host.model.GetSelection().size() != named.selected.GetSize())
        state.SkipWithError("the restore did not select the viewpoint's elements");
    PerElement(state, count);
    // Reads must leave the lookups standing: a restore that builds them per element is quadratic.
    state.counters["index_builds"] = benchmark::Counter(double(host.model.GetProject().IndexBuilds() - buildsBefore),
                                                        benchmark::Counter::kAvgIterations);
}

void BM_RestoreHostCallsFloor(benchmark::State& state)
{
    const std::size_t count = std::size_t(state.range(0));
    const Named named = PrepareHost(count);
    for (auto _ : state) {
        GS::Array<API_Guid> guids;
        ACAPI_Element_GetElemList(API_ZombieElemID, &guids, APIFilt_None, APIVarId_Generic, APINULLGuid);
        GS::Array<API_Neig> all;
        all.EnsureCapacity(guids.GetSize());
        for (const API_Guid& guid : guids) {
            API_Neig neig;
            neig.guid = guid;
            all.Push(neig);
        }
        ACAPI_Element_DeselectAll();
        ACAPI_Element_Select(all, true);
        ACAPI_Element_Select(named.exceptions, false);
        ACAPI_Automate(APIDo_ShowSelectionIn3DID);
        ACAPI_Element_DeselectAll();
        ACAPI_Element_Select(named.selected, true);
    }
    PerElement(state, count);
}

struct SizeGoal {
    int elements;
    double restoreMs;  // the longest a restore may take
};
constexpr SizeGoal Sizes[] = {{10000, 10.0}, {100000, 200.0}};
constexpr double FloorRatioGoal = 2.0;

void Sized(benchmark::internal::Benchmark* benchmark)
{
    for (const SizeGoal& size : Sizes)
        benchmark->Arg(size.elements);
    benchmark->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
}

BENCHMARK(BM_SelectViewpoint)->Apply(Sized);
BENCHMARK(BM_RestoreHostCallsFloor)->Apply(Sized);

void ReportGoals(const BenchmarkGoals::CollectingReporter& reporter)
{
    using BenchmarkGoals::Bound;
    for (const SizeGoal& size : Sizes) {
        const std::string arg = std::to_string(size.elements);
        const std::string elements = BenchmarkGoals::WithThousands(size.elements);
        const auto restore = reporter.Find("BM_SelectViewpoint/" + arg);
        const auto floor = reporter.Find("BM_RestoreHostCallsFloor/" + arg);
        if (restore)
            BenchmarkGoals::Report("SelectViewpoint, " + elements + " elements", restore->seconds * 1e3, Bound::AtMost,
                                   size.restoreMs, "ms");
        if (restore && floor)
            BenchmarkGoals::Report("SelectViewpoint / floor, " + elements + " elements",
                                   restore->seconds / floor->seconds, Bound::AtMost, FloorRatioGoal);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    return BenchmarkGoals::RunBenchmarksWithGoals(argc, argv, ReportGoals);
}
