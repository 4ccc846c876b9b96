// "GetIfcFile" on the generated 100,000-element project through the real browser: the page calls
// the add-on's function, the host saves the project as IFC, the add-on reads the file into one
// text, and the text travels to the page as the call's answer. Beside it the floor of the same
// size: a bare Runtime.evaluate whose expression carries a string literal as long as the file.
// Each run is a process of its own (this program started again with --run), so that the peak
// memory it adds (VmHWM less VmRSS just before) is its own; runs alternate between the two.
// Goals: the call at most 2 times its floor, and the host's added peak at most 3 times the file.
//
//   GetIfcFileChromiumBenchmark [RUNS]
#include "ChildProcessMeasure.hpp"
#include "ChromiumPalette.hpp"
#include "Goals.hpp"

#include "Browser/Chromium/ScriptValueCoding.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr std::size_t ElementCount = 100000;
constexpr double TimeGoal = 2.0;
constexpr double MemoryGoal = 3.0;

using Clock = std::chrono::steady_clock;

struct Run {
    double seconds = 0.0;
    double peakBytes = 0.0;
    double fileBytes = 0.0;
    double saveSeconds = 0.0;  // the floor's run: the host's IFC save alone, for comparison
};

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

// The measured part of one run, between a reset of the peak and the reading of it.
template <typename Operation>
bool Measure(Run* run, Operation&& operation)
{
    std::ofstream("/proc/self/clear_refs") << "5";
    const double before = BenchmarkMeasure::StatusBytes("VmRSS");
    const auto start = Clock::now();
    const bool ok = operation();
    run->seconds = std::chrono::duration<double>(Clock::now() - start).count();
    run->peakBytes = BenchmarkMeasure::StatusBytes("VmHWM") - before;
    return ok;
}

// One run, in this process: "call" or "floor". Prints "result SECONDS PEAK FILE SAVE".
int RunOnce(const std::string& kind, const std::string& folder)
{
    Emulator::Host& host = Emulator::Host::Get();
    host.Reset();
    host.model.SetProject(Emulator::GenerateProject(ElementCount));
    host.environment.SetSpecialFolder(API_TemporaryFolderID, IO::Location(GS::UniString(folder)));
    BenchmarkPalette::ChromiumPalette palette;
    std::string error;
    if (!palette.Open(&error)) {
        std::fprintf(stderr, "GetIfcFileChromium: %s\n", error.c_str());
        return 1;
    }
    Emulator::ChromiumBrowser& page = palette.Page();
    Run run;
    Emulator::ChromiumBrowser::Evaluation answer;
    std::string file;
    if (kind == "call") {
        file = folder + "/bridge.ifc";
        Measure(&run, [&] {
            answer = page.Evaluate("DORNAPI.GetIfcFile('bridge').then(v => v.length)", std::chrono::minutes(10));
            return answer.ok;
        });
    } else {
        file = folder + "/floor.ifc";
        const auto saveStart = Clock::now();
        if (DornavelPalette::GetInstance().SaveIfcModel("floor", false).IsEmpty()) {
            std::fprintf(stderr, "GetIfcFileChromium: the IFC save failed\n");
            return 1;
        }
        run.saveSeconds = std::chrono::duration<double>(Clock::now() - saveStart).count();
        std::string expression;
        {
            std::ifstream in(file, std::ios::binary);
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            expression = Emulator::JSStringLiteral(text) + ".length";
        }
        Measure(&run, [&] {
            answer = page.Evaluate(expression, std::chrono::minutes(10));
            return answer.ok;
        });
    }
    std::error_code code;
    run.fileBytes = double(std::filesystem::file_size(file, code));
    if (!answer.ok || answer.value != std::to_string(std::uintmax_t(run.fileBytes))) {
        std::fprintf(stderr, "GetIfcFileChromium: %s answered %s%s for a file of %.0f bytes\n", kind.c_str(),
                     answer.value.c_str(), answer.error.c_str(), run.fileBytes);
        return 1;
    }
    palette.Close();
    std::printf("result %.6f %.0f %.0f %.6f\n", run.seconds, run.peakBytes, run.fileBytes, run.saveSeconds);
    return 0;
}

// This program again, for one run in a process of its own.
bool RunChild(const std::string& kind, const std::string& folder, Run* run)
{
    char self[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return false;
    const std::string command = "'" + std::string(self, std::size_t(length)) + "' --run " + kind + " '" + folder + "'";
    std::FILE* child = popen(command.c_str(), "r");
    if (child == nullptr)
        return false;
    char line[512];
    bool found = false;
    while (std::fgets(line, sizeof line, child) != nullptr)
        found = found || std::sscanf(line, "result %lf %lf %lf %lf", &run->seconds, &run->peakBytes, &run->fileBytes,
                                     &run->saveSeconds) == 4;
    return pclose(child) == 0 && found;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--run") == 0)
        return RunOnce(argv[2], argv[3]);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const std::string folder = BenchmarkMeasure::TemporaryPath("ifc-chromium");
    std::filesystem::create_directories(folder);
    std::vector<double> callSeconds, callPeaks, floorSeconds, floorPeaks, saveSeconds, ratios;
    double fileBytes = 0.0;
    for (int i = 0; i < runs; ++i) {
        Run floor;
        Run call;
        if (!RunChild("floor", folder, &floor) || !RunChild("call", folder, &call)) {
            std::fprintf(stderr, "GetIfcFileChromium: a run failed\n");
            std::filesystem::remove_all(folder);
            return 1;
        }
        floorSeconds.push_back(floor.seconds);
        floorPeaks.push_back(floor.peakBytes);
        saveSeconds.push_back(floor.saveSeconds);
        callSeconds.push_back(call.seconds);
        callPeaks.push_back(call.peakBytes);
        ratios.push_back(call.seconds / floor.seconds);
        fileBytes = call.fileBytes;
        std::printf("run %d: GetIfcFile %.2f s (+%.0f MB), floor %.2f s (+%.0f MB), the save alone %.2f s\n", i + 1,
                    call.seconds, call.peakBytes / 1e6, floor.seconds, floor.peakBytes / 1e6, floor.saveSeconds);
    }
    std::filesystem::remove_all(folder);

    std::printf("IFC file of %zu elements: %.1f MB; medians of %d runs\n", ElementCount, fileBytes / 1e6, runs);
    std::printf("%-58s %8.2f s %8.0f MB added peak\n", "GetIfcFile through Chromium (save, read, answer)",
                Median(callSeconds), Median(callPeaks) / 1e6);
    std::printf("%-58s %8.2f s %8.0f MB added peak\n", "floor: Runtime.evaluate carrying a string of that size",
                Median(floorSeconds), Median(floorPeaks) / 1e6);
    std::printf("%-58s %8.2f s\n", "the host's IFC save alone", Median(saveSeconds));
    BenchmarkGoals::Report("GetIfcFile via Chromium / Runtime.evaluate of the same size", Median(ratios),
                           BenchmarkGoals::Bound::AtMost, TimeGoal);
    BenchmarkGoals::Report("GetIfcFile via Chromium: host's added peak / file size",
                           *std::max_element(callPeaks.begin(), callPeaks.end()) / fileBytes,
                           BenchmarkGoals::Bound::AtMost, MemoryGoal);
    return 0;
}
