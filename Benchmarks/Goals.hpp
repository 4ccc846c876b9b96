// Each figure a benchmark measures, printed beside its goal, so that a figure past its goal is seen
// at once. scripts/bench.sh gathers these lines of every program into one table at its end.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace BenchmarkGoals {

enum class Bound { AtMost, AtLeast };

// Prints `goal | FIGURE | VALUE UNIT | <= or >= LIMIT | met or PAST GOAL` on standard output and,
// when DORNAVEL_BENCH_GOALS names a file, appends the same line there. True when the goal is met.
inline bool Report(const std::string& figure, double value, Bound bound, double limit, const std::string& unit = "")
{
    const bool met = bound == Bound::AtMost ? value <= limit : value >= limit;
    char line[512];
    std::snprintf(line, sizeof line, "goal | %s | %.3g%s%s | %s %.3g%s%s | %s\n", figure.c_str(), value,
                  unit.empty() ? "" : " ", unit.c_str(), bound == Bound::AtMost ? "<=" : ">=", limit,
                  unit.empty() ? "" : " ", unit.c_str(), met ? "met" : "PAST GOAL");
    std::fputs(line, stdout);
    std::fflush(stdout);
    if (const char* path = std::getenv("DORNAVEL_BENCH_GOALS")) {
        if (std::FILE* file = std::fopen(path, "a")) {
            std::fputs(line, file);
            std::fclose(file);
        }
    }
    return met;
}

}  // namespace BenchmarkGoals
