// Google Benchmark's console output, with each benchmark's figures kept for the program to set
// beside their goals (Goals.hpp) once every benchmark has run:
//
//     BenchmarkGoals::CollectingReporter reporter;
//     benchmark::RunSpecifiedBenchmarks(&reporter);
//     if (auto restore = reporter.Find("BM_SelectViewpoint/10000"))
//         BenchmarkGoals::Report("restore, 10,000 elements", restore->seconds * 1e3, Bound::AtMost, 10, "ms");
#pragma once

#include "Goals.hpp"

#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

namespace BenchmarkGoals {

// 100000 as "100,000", for the figures' names.
inline std::string WithThousands(long long number)
{
    std::string digits = std::to_string(number);
    for (int at = int(digits.size()) - 3; at > (digits[0] == '-' ? 1 : 0); at -= 3)
        digits.insert(std::size_t(at), ",");
    return digits;
}

// One benchmark's result: the median of its repetitions when it has several, else its one run.
struct Figures {
    double seconds = 0.0;                    // real time per iteration
    std::map<std::string, double> counters;  // as Google Benchmark reports them (rates finished)
};

class CollectingReporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal, as Google Benchmark's own reporter chooses them.
    CollectingReporter() : ConsoleReporter(isatty(STDOUT_FILENO) != 0 ? OO_Color : OO_None) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        const Run* chosen = nullptr;
        for (const Run& run : runs) {
            if (run.error_occurred)
                return;
            if (run.run_type == Run::RT_Aggregate ? run.aggregate_name == "median" : chosen == nullptr)
                chosen = &run;
        }
        if (chosen == nullptr)
            return;
        Figures figures;
        figures.seconds = chosen->GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(chosen->time_unit);
        for (const auto& [name, counter] : chosen->counters)
            figures.counters[name] = counter.value;
        // By function and arguments alone: the other parts of the name (repeats:5, manual_time)
        // say how it was run.
        const benchmark::BenchmarkName& name = chosen->run_name;
        kept[name.function_name + (name.args.empty() ? "" : "/" + name.args)] = figures;
    }

    // The figures of a benchmark by its name ("BM_AddViewpoint/1000"); none when it did not run
    // (filtered out) or failed.
    std::optional<Figures> Find(const std::string& name) const
    {
        const auto found = kept.find(name);
        if (found == kept.end())
            return std::nullopt;
        return found->second;
    }

    // A counter of a benchmark, or none.
    std::optional<double> Counter(const std::string& name, const std::string& counter) const
    {
        const auto figures = Find(name);
        if (!figures)
            return std::nullopt;
        const auto found = figures->counters.find(counter);
        if (found == figures->counters.end())
            return std::nullopt;
        return found->second;
    }

private:
    std::map<std::string, Figures> kept;
};

// A benchmark program's main: runs the benchmarks the command line picks, then hands what they
// measured to `reportGoals`, which prints each figure beside its goal.
template <typename ReportGoals>
int RunBenchmarksWithGoals(int argc, char** argv, ReportGoals reportGoals)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reportGoals(reporter);
    benchmark::Shutdown();
    return 0;
}

}  // namespace BenchmarkGoals
