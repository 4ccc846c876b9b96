// The IFC export of the add-on on the generated 100,000-element project: the host's IFC save
// (SaveIfcModel, as "ExportIFCModel" makes it before the upload) and "GetIfcFile", which saves the
// project and hands the whole file to the page through the script bridge (the in-process page:
// the call, the argument and result conversions, the text as a script value). Time, the peak
// memory the operation adds, and the file's size; each run in a process of its own. Goals: the
// save within 30 µs an element and 64 MB more at the peak (it writes as it goes); "GetIfcFile"
// within 30 µs an element and at most 6 times the file's size more at the peak (the file's bytes,
// its text in UTF-16 and the script value's copy of it are 5 times).
#include "ChildProcessMeasure.hpp"
#include "CollectingReporter.hpp"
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

namespace {

constexpr double MicrosecondsPerElementGoal = 30.0;
constexpr double SavePeakMBGoal = 64.0;
constexpr double GetIfcFilePeakPerFileGoal = 6.0;

void ReportGoals(const BenchmarkGoals::CollectingReporter& reporter)
{
    using BenchmarkGoals::Bound;
    for (const char* name : {"BM_SaveIfcModel100k", "BM_GetIfcFile100k"}) {
        const std::string figure = std::string(name) == "BM_SaveIfcModel100k" ? "IFC export save" : "GetIfcFile";
        if (const auto perElement = reporter.Counter(name, "per_element"))
            BenchmarkGoals::Report(figure + ", per element", *perElement * 1e6, Bound::AtMost,
                                   MicrosecondsPerElementGoal, "us");
    }
    if (const auto peak = reporter.Counter("BM_SaveIfcModel100k", "peak_MB"))
        BenchmarkGoals::Report("IFC export save, peak memory added", *peak, Bound::AtMost, SavePeakMBGoal, "MB");
    const auto peak = reporter.Counter("BM_GetIfcFile100k", "peak_MB");
    const auto file = reporter.Counter("BM_GetIfcFile100k", "file_MB");
    if (peak && file && *file > 0.0)
        BenchmarkGoals::Report("GetIfcFile, peak memory added / file size", *peak / *file, Bound::AtMost,
                               GetIfcFilePeakPerFileGoal);
}

}  // namespace

int main(int argc, char** argv)
{
    return BenchmarkGoals::RunBenchmarksWithGoals(argc, argv, ReportGoals);
}
