// The transfer jobs against dornavel-service on loopback, beside the curl command line doing the
// same requests against the same service in the same run: a 64 MiB and a 1 GiB file uploaded
// (ExportSnapshot, POST /resource with the form part "file") and downloaded (ImportIFC,
// GET /resource/ID into a file). Printed: the best time of each, the jobs' throughput as a share
// of curl's (goal: at least 0.9), and the peak resident memory the jobs add to the process
// above what the process held before its first transfer (goal: under 64 MiB, and the same for
// both sizes: at most 1 MiB more for the largest file than for the smallest).
//
// Both sides are timed from the start of their transfer to its end, so that neither pays what a
// process sets up once: the job from its start on its thread to the return of its Run() (its
// outcome handed over), curl by its own clock (time_total, from the start of the request), not
// by the seconds it takes to start a curl process; that wall time is printed beside it.
//
//   TransferBenchmark [ROUNDS [SIZES_IN_MIB...]]
#include "CollectingReporter.hpp"
#include "HostFixture.hpp"
#include "HostThreads.hpp"
#include "Palette/Settings.hpp"
#include "ServiceStandIn.hpp"
#include "Viewpoints/ExportSnapshot.hpp"
#include "Transfer/ImportIFC.hpp"
#include "Transfer/TransferThreads.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr double ThroughputTarget = 0.9;
constexpr long MemoryTargetKiB = 64 * 1024;
// "The same for both sizes": what the largest file may add to the peak of the smallest.
constexpr long MemoryGrowthTargetKiB = 1024;

// The process's resident memory now and at its peak since the last ResetPeak, in KiB.
long StatusKiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0)
            return std::atol(line.c_str() + std::char_traits<char>::length(field));
    }
    return -1;
}

void ResetPeak()
{
    // Linux: writing 5 sets the peak (VmHWM) back to the current resident size.
    std::ofstream("/proc/self/clear_refs") << "5";
}

void WriteFile(const std::string& path, std::size_t bytes)
{
    std::ofstream file(path, std::ios::binary);
    std::vector<char> block(1 << 20);
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = char((i * 7919) >> 3);
    for (std::size_t written = 0; written < bytes; written += block.size())
        file.write(block.data(), std::streamsize(std::min(block.size(), bytes - written)));
}

struct Run {
    double seconds = 0.0;
    long addedKiB = 0;  // the peak resident memory above the process's before its first transfer
    bool ok = false;
};

// The resident memory of the process before any transfer.
long baselineKiB = 0;

// A job timed on its own thread: from the start of its Run() to its return, the outcome handed
// over. The job is owned and destroyed with it.
class TimedJob : public GS::Runnable {
public:
    TimedJob(GS::Runnable* job, std::atomic<double>* seconds) : job(job), seconds(seconds) {}
    ~TimedJob() override { delete job; }
    void Run() override
    {
        const auto start = Clock::now();
        job->Run();
        *seconds = std::chrono::duration<double>(Clock::now() - start).count();
    }

private:
    GS::Runnable* job;
    std::atomic<double>* seconds;
};

// One job on its host thread, waited for until it and its hand-over have ended.
Run RunJob(GS::Runnable* job)
{
    ResetPeak();
    std::atomic<double> seconds{0.0};
    StartTransferJob(GS::RunnableTask(new TimedJob(job, &seconds)), "benchmarkJob");
    Run run;
    run.ok = HostTesting::WaitForHostThreads(std::chrono::minutes(30));
    run.seconds = seconds;
    run.addedKiB = StatusKiB("VmHWM:") - baselineKiB;
    return run;
}

// The curl command line with its options on standard input, so that the token never appears in
// a process list; ok when it answered 2xx. Its time is curl's own (time_total); wallSeconds
// holds the process's whole life, start-up included.
struct CurlRun : Run {
    double wallSeconds = 0.0;
};

CurlRun RunCurl(const std::string& config, const std::string& timingFile)
{
    CurlRun run;
    const auto start = Clock::now();
    const std::string command =
        "curl --silent --show-error --fail --config - --write-out '%{time_total}' > '" + timingFile + "'";
    std::FILE* curl = popen(command.c_str(), "w");
    if (curl == nullptr)
        return run;
    std::fputs(config.c_str(), curl);
    run.ok = pclose(curl) == 0;
    run.wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::ifstream timing(timingFile);
    run.ok = run.ok && (timing >> run.seconds) && run.seconds > 0.0;
    return run;
}

std::string CurlHeaders(const ServiceTesting::ServiceStandIn& service)
{
    return "header = \"" + ServiceTesting::ClientHeaderLine() + "\"\nheader = \"" +
           ServiceTesting::AuthorizationHeaderLine(service.Token()) + "\"\n";
}

// "64 MiB", "1 GiB".
std::string SizeText(long mib)
{
    return mib % 1024 == 0 ? std::to_string(mib / 1024) + " GiB" : std::to_string(mib) + " MiB";
}

struct Best {
    double seconds = 1e300;
    double wallSeconds = 1e300;  // curl only
    long addedKiB = 0;
    void Add(const Run& run)
    {
        seconds = std::min(seconds, run.seconds);
        addedKiB = std::max(addedKiB, run.addedKiB);
    }
    void Add(const CurlRun& run)
    {
        Add(static_cast<const Run&>(run));
        wallSeconds = std::min(wallSeconds, run.wallSeconds);
    }
};

}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    std::vector<long> sizesMiB;
    for (int i = 2; i < argc; ++i)
        sizesMiB.push_back(std::max(1L, std::atol(argv[i])));
    if (sizesMiB.empty())
        sizesMiB = {64, 1024};

    Emulator::Host& host = Emulator::Host::Get();
    host.GetEventLoop().AdoptCurrentThread();
    HostTesting::TemporaryFolder folder("dornavel-transfer-bench");
    ServiceTesting::ServiceStandIn service;
    if (!service.IsRunning()) {
        std::fprintf(stderr, "TransferBenchmark: the service did not start: %s\n", service.Error().c_str());
        return 1;
    }
    DornavelConfigure(nullptr, service.BaseURL().c_str());
    const GS::UniString token(service.Token());

    // A first small upload and download, so that the timings do not include what a process sets
    // up once (libcurl, the first connection); the memory they need is counted.
    baselineKiB = StatusKiB("VmRSS:");
    {
        const std::string warmUp = folder / "warm-up.bin";
        WriteFile(warmUp, 1 << 20);
        RunJob(new ExportSnapshot(token, "bench", GS::UniString(warmUp)));
        const std::vector<ServiceTesting::ReceivedRequest> requests = service.Requests();
        if (!requests.empty())
            RunJob(new ImportIFC(token, GS::UniString(requests.back().storedId), GS::UniString(warmUp + ".copy")));
        service.ClearRequests();
    }

    using BenchmarkGoals::Bound;
    bool allOk = true;
    std::vector<long> peaks;
    std::vector<std::function<void()>> goals;  // reported below the table
    const std::string timing = folder / "curl-time.txt";
    std::printf("%-10s %-9s %12s %12s %14s %10s %16s\n", "size", "transfer", "jobs (s)", "curl (s)", "curl wall (s)",
                "ratio", "jobs' peak RSS");
    for (long mib : sizesMiB) {
        const std::size_t bytes = std::size_t(mib) << 20;
        const std::string source = folder / ("source-" + std::to_string(mib) + ".bin");
        WriteFile(source, bytes);
        Best jobUpload, curlUpload, jobDownload, curlDownload;
        std::string resourceId;
        for (int round = 0; round < rounds; ++round) {
            // Uploads: the job, then curl, each storing a new resource.
            const Run job = RunJob(new ExportSnapshot(token, "bench", GS::UniString(source)));
            std::vector<ServiceTesting::ReceivedRequest> requests = service.Requests();
            allOk = allOk && job.ok && !requests.empty() && requests.back().status == 201 &&
                    requests.back().bodyBytes > bytes;
            jobUpload.Add(job);
            if (resourceId.empty() && !requests.empty())
                resourceId = requests.back().storedId;
            else if (!requests.empty())
                std::filesystem::remove(requests.back().storedPath);

            const CurlRun curl = RunCurl(CurlHeaders(service) + "url = \"" + service.BaseURL() +
                                             "/resource\"\nform = \"file=@" + source + "\"\noutput = \"/dev/null\"\n",
                                         timing);
            allOk = allOk && curl.ok;
            curlUpload.Add(curl);
            requests = service.Requests();
            if (!requests.empty())
                std::filesystem::remove(requests.back().storedPath);

            // Downloads of the first stored resource.
            const std::string target = folder / "download.bin";
            const Run download = RunJob(new ImportIFC(token, GS::UniString(resourceId), GS::UniString(target)));
            allOk = allOk && download.ok && std::filesystem::file_size(target) == bytes;
            jobDownload.Add(download);
            std::filesystem::remove(target);
            const CurlRun curlGet = RunCurl(CurlHeaders(service) + "url = \"" + service.BaseURL() + "/resource/" +
                                                resourceId + "\"\noutput = \"" + target + "\"\n",
                                            timing);
            allOk = allOk && curlGet.ok && std::filesystem::file_size(target) == bytes;
            curlDownload.Add(curlGet);
            std::filesystem::remove(target);
            service.ClearRequests();
        }
        std::filesystem::remove(source);

        const std::string size = SizeText(mib);
        const struct {
            const char* transfer;
            const Best& job;
            const Best& curl;
        } lines[] = {{"upload", jobUpload, curlUpload}, {"download", jobDownload, curlDownload}};
        for (const auto& line : lines) {
            const double ratio = line.curl.seconds / line.job.seconds;
            std::printf("%-10s %-9s %12.3f %12.3f %14.3f %10.2f %12ld KiB\n", size.c_str(), line.transfer,
                        line.job.seconds, line.curl.seconds, line.curl.wallSeconds, ratio, line.job.addedKiB);
            const std::string figure = std::string(line.transfer) + " " + size;
            const double peakMiB = line.job.addedKiB / 1024.0;
            goals.push_back([figure, ratio] {
                BenchmarkGoals::Report(figure + ", curl / jobs", ratio, Bound::AtLeast, ThroughputTarget);
            });
            goals.push_back([figure, peakMiB] {
                BenchmarkGoals::Report(figure + ", jobs' peak memory added", peakMiB, Bound::AtMost,
                                       MemoryTargetKiB / 1024.0, "MiB");
            });
        }
        peaks.push_back(std::max(jobUpload.addedKiB, jobDownload.addedKiB));
    }
    std::printf("ratio = curl's time / the jobs' time (best of %d; curl by its own clock, without its start-up)\n",
                rounds);
    for (const std::function<void()>& report : goals)
        report();
    if (peaks.size() > 1)
        BenchmarkGoals::Report("jobs' peak memory, " + SizeText(sizesMiB.back()) + " against " +
                                   SizeText(sizesMiB.front()) + " (difference)",
                               std::abs(peaks.back() - peaks.front()) / 1024.0, Bound::AtMost,
                               MemoryGrowthTargetKiB / 1024.0, "MiB");
    if (!allOk) {
        std::fprintf(stderr, "TransferBenchmark: a transfer failed\n");
        return 1;
    }
    return 0;
}
