// Measuring one run of an operation in a process of its own (forked with everything prepared), so
// that its time and the peak memory it adds are its own and not what earlier runs left behind.
#pragma once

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

namespace BenchmarkMeasure {

// Resident memory of the process in bytes: now (VmRSS), and the peak since the last reset (VmHWM).
inline double StatusBytes(const char* field)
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

inline std::string TemporaryPath(const char* name)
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
inline Measure InChild(const std::function<std::string()>& operation)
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

// Each iteration of the benchmark runs the operation once in a child; the counters give the peak
// memory it added, the size of the file it wrote or read, and the time per item of the ITEMS it
// handled, under the counter name PER_ITEM.
inline void RunEachInChild(benchmark::State& state, const std::function<std::string()>& operation,
                           const std::string& file, double items, const char* perItem)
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
    state.counters["file_MB"] = double(std::filesystem::file_size(file, code)) / 1e6;
    state.counters[perItem] =
        benchmark::Counter(items, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace BenchmarkMeasure
