// Cost of restoring a viewpoint ("SelectViewpoint") with visibility exceptions and a large
// selection on generated projects, per element, beside the floor every such restore pays: the
// same host calls with the elements already known by their GUIDs (element list, selecting all,
// removing the exceptions, showing the selection in 3D, selecting the viewpoint's elements).
#include "Emulator.hpp"
#include "Palette/DornavelPalette.hpp"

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
    for (auto _ : state)
        DornavelPalette::SelectViewpoint(viewpoint);
    const Emulator::Host& host = Emulator::Host::Get();
    if (host.model.GetSelection().size() != named.selected.GetSize())
        state.SkipWithError("the restore did not select the viewpoint's elements");
    PerElement(state, count);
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

BENCHMARK(BM_SelectViewpoint)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RestoreHostCallsFloor)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
