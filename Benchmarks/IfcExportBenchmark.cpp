// The IFC export of the add-on on the generated 100,000-element project: the host's IFC save
// (SaveIfcModel, as "ExportIFCModel" makes it before the upload) and "GetIfcFile", which saves the
// project and hands the whole file to the page through the script bridge (the in-process page:
// the call, the argument and result conversions, the text as a script value). Time, the peak
// memory the operation adds, and the file's size; each run in a process of its own.
#include "ChildProcessMeasure.hpp"
#include "Emulator.hpp"
#include "Palette/DornavelPalette.hpp"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

constexpr std::size_t ElementCount = 100000;

// The host with the generated project, its temporary folder for the IFC files, and the palette.
std::string PrepareHost()
{
    Emulator::Host& host = Emulator::Host::Get();
    host.Reset();
    host.GetEventLoop().AdoptCurrentThread();
    std::string error;
    host.registrations.LoadResources(Emulator::DefaultResourcesFolder(), &error);
    host.model.SetProject(Emulator::GenerateProject(ElementCount));
    const std::string folder = BenchmarkMeasure::TemporaryPath("ifc-export");
    std::filesystem::create_directories(folder);
    host.environment.SetSpecialFolder(API_TemporaryFolderID, IO::Location(GS::UniString(folder)));
    if (!DornavelPalette::HasInstance())
        DornavelPalette::CreateInstance();
    return folder;
}

void Run(benchmark::State& state, const std::function<std::string()>& operation, const std::string& file)
{
    BenchmarkMeasure::RunEachInChild(state, operation, file, double(ElementCount), "per_element");
}

void BM_SaveIfcModel100k(benchmark::State& state)
{
    const std::string folder = PrepareHost();
    Run(
        state,
        [] {
            Emulator::Host::Get().calls.Clear();
            const GS::UniString path = DornavelPalette::GetInstance().SaveIfcModel("benchmark", false);
            return path.IsEmpty() ? std::string("the IFC save failed") : std::string();
        },
        folder + "/benchmark.ifc");
    std::filesystem::remove_all(folder);
}

void BM_GetIfcFile100k(benchmark::State& state)
{
    const std::string folder = PrepareHost();
    Run(
        state,
        [] {
            auto* page = dynamic_cast<Emulator::InProcessBrowser*>(
                &Emulator::FrameworkAccess::GetEngine(DornavelPalette::GetInstance().GetBrowser()));
            if (page == nullptr)
                return std::string("the palette's browser is not the in-process page");
            const auto result = page->Call("DORNAPI", "GetIfcFile", GS::NewRef<DG::JSValue>("bridge"));
            auto* text = dynamic_cast<DG::JSValue*>(result.value.Get());
            if (!result.ok || text == nullptr || text->GetString().GetLength() < 1000)
                return std::string("GetIfcFile answered no IFC text");
            return std::string();
        },
        folder + "/bridge.ifc");
    std::filesystem::remove_all(folder);
}

}  // namespace

BENCHMARK(BM_SaveIfcModel100k)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_GetIfcFile100k)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

BENCHMARK_MAIN();
