// Cost of capturing a viewpoint ("AddViewpoint") on generated projects, per element, beside the
// floor every capture pays: the host's element list plus one 3D filter call per element.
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

BENCHMARK(BM_AddViewpoint)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ElementListAndFilterFloor)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
