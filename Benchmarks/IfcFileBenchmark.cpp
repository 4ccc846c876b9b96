// Writing and reading IFC files of 100,000 boxes with the emulator's IFC library: time, the peak
// memory the operation adds to the process, and the file's size. Each run is timed in a process of
// its own (forked with the model ready), which measures its own peak. Goals: writing within 30 µs
// a product and 64 MB more at the peak (the writer holds only the products of one relation, so
// its memory does not grow with the model); reading within 100 µs a product and 768 MB (IFC++
// holds its whole entity model, about eleven times the file).
#include "Ifc/IfcReader.hpp"
#include "Ifc/IfcWriter.hpp"

#include "ChildProcessMeasure.hpp"
#include "CollectingReporter.hpp"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>
#include <string>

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

using BenchmarkMeasure::TemporaryPath;

void Run(benchmark::State& state, const std::function<std::string()>& operation, const std::string& path)
{
    BenchmarkMeasure::RunEachInChild(state, operation, path, double(ProductCount), "per_product");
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

namespace {

struct Goal {
    const char* benchmark;
    const char* figure;
    double microsecondsPerProduct;
    double peakMB;
};
constexpr Goal Goals[] = {
    {"BM_WriteIfc100k", "IFC file write", 30.0, 64.0},
    {"BM_ReadIfc100k", "IFC file read", 100.0, 768.0},
};

void ReportGoals(const BenchmarkGoals::CollectingReporter& reporter)
{
    using BenchmarkGoals::Bound;
    for (const Goal& goal : Goals) {
        if (const auto perProduct = reporter.Counter(goal.benchmark, "per_product"))
            BenchmarkGoals::Report(std::string(goal.figure) + ", per product", *perProduct * 1e6, Bound::AtMost,
                                   goal.microsecondsPerProduct, "us");
        if (const auto peak = reporter.Counter(goal.benchmark, "peak_MB"))
            BenchmarkGoals::Report(std::string(goal.figure) + ", peak memory added", *peak, Bound::AtMost, goal.peakMB,
                                   "MB");
    }
}

}  // namespace

int main(int argc, char** argv)
{
    return BenchmarkGoals::RunBenchmarksWithGoals(argc, argv, ReportGoals);
}
