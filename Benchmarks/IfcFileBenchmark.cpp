// Writing and reading IFC files of 100,000 boxes with the emulator's IFC library: time, the peak
// memory the operation adds to the process, and the file's size. Each run is timed in a process of
// its own (forked with the model ready), which measures its own peak.
#include "Ifc/IfcReader.hpp"
#include "Ifc/IfcWriter.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int ProductCount = 100000;

// A deterministic model: a grid of boxes of every element type, a tenth with non-ASCII names.
Emulator::Ifc::Model GridModel()
{
    static const char* const Types[] = {"Wall", "Slab",   "Column", "Beam", "Window",
                                        "Door", "Object", "Roof",   "Zone", "Stair"};
    static const char Alphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_$";
    Emulator::Ifc::Model model;
    model.projectName = "Benchmark";
    model.products.reserve(ProductCount);
    for (int i = 0; i < ProductCount; ++i) {
        Emulator::Ifc::Product product;
        product.globalId = "2BenchmarkGlobalId0000";
        for (int k = 0, value = i; k < 4; ++k, value /= 64)
            product.globalId[21 - k] = Alphabet[value % 64];
        product.entity = Emulator::Ifc::EntityForElementType(Types[i % 10]);
        product.name = "E-" + std::to_string(i) +
                       (i % 10 == 0 ? " K\xC3\xBC"
                                      "che"
                                    : "");
        const double x = (i % 300) * 5.0;
        const double y = (i / 300) * 5.0;
        product.box = Emulator::Ifc::Box{x, y, 0.0, x + 1.0 + (i % 7) * 0.5, y + 0.3 + (i % 3), 2.5 + (i % 5) * 0.25};
        model.products.push_back(std::move(product));
    }
    return model;
}

// Resident memory of the process in bytes: now (VmRSS), and the peak since the last reset (VmHWM).
double StatusBytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0)
            return std::stod(line.substr(prefix.size())) * 1024.0;
    }
    return 0.0;
}

std::string TemporaryPath(const char* name)
{
    return (std::filesystem::temp_directory_path() / ("dornavel-bench-" + std::to_string(getpid()) + "-" + name))
        .string();
}

struct Measure {
    double seconds = 0.0;
    double peakBytes = 0.0;  // above the process's memory before the operation
    char error[256] = {};
};

// Runs the operation in a child process, so that its peak memory is its own and not what an
// earlier run left in the allocator: the time and the peak come back through a pipe.
Measure InChild(const std::function<std::string()>& operation)
{
    Measure measure;
    int fds[2];
    if (pipe(fds) != 0) {
        std::snprintf(measure.error, sizeof measure.error, "pipe failed");
        return measure;
    }
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        Measure result;
        std::ofstream("/proc/self/clear_refs") << "5";
        const double before = StatusBytes("VmRSS");
        const auto start = std::chrono::steady_clock::now();
        const std::string error = operation();
        result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        result.peakBytes = StatusBytes("VmHWM") - before;
        std::snprintf(result.error, sizeof result.error, "%s", error.c_str());
        const ssize_t written = write(fds[1], &result, sizeof result);
        _exit(written == ssize_t(sizeof result) ? 0 : 1);
    }
    close(fds[1]);
    const ssize_t got = child > 0 ? read(fds[0], &measure, sizeof measure) : -1;
    close(fds[0]);
    int status = 0;
    if (child > 0)
        waitpid(child, &status, 0);
    if (got != ssize_t(sizeof measure))
        std::snprintf(measure.error, sizeof measure.error, "the measuring process failed");
    return measure;
}

void Run(benchmark::State& state, const std::function<std::string()>& operation, const std::string& path)
{
    double peak = 0.0;
    for (auto _ : state) {
        const Measure measure = InChild(operation);
        if (measure.error[0] != '\0') {
            state.SkipWithError(measure.error);
            break;
        }
        state.SetIterationTime(measure.seconds);
        peak = std::max(peak, measure.peakBytes);
    }
    state.counters["peak_MB"] = peak / 1e6;
    std::error_code code;
    state.counters["file_MB"] = double(std::filesystem::file_size(path, code)) / 1e6;
    state.counters["per_product"] = benchmark::Counter(
        double(ProductCount), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_WriteIfc100k(benchmark::State& state)
{
    const Emulator::Ifc::Model model = GridModel();
    const std::string path = TemporaryPath("write.ifc");
    Run(
        state,
        [&model, &path] {
            std::string error;
            Emulator::Ifc::WriteIfcFile(model, path, &error);
            return error;
        },
        path);
    std::remove(path.c_str());
}

void BM_ReadIfc100k(benchmark::State& state)
{
    const std::string path = TemporaryPath("read.ifc");
    std::string error;
    if (!Emulator::Ifc::WriteIfcFile(GridModel(), path, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    Run(
        state,
        [&path] {
            Emulator::Ifc::Model model;
            std::string error;
            if (Emulator::Ifc::ReadIfcFile(path, &model, &error) && model.products.size() != std::size_t(ProductCount))
                error = "products are missing";
            return error;
        },
        path);
    std::remove(path.c_str());
}

}  // namespace

BENCHMARK(BM_WriteIfc100k)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_ReadIfc100k)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

BENCHMARK_MAIN();
