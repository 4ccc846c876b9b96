// The transfer jobs against dornavel-service on loopback, beside the curl command line doing the
// same requests against the same service in the same run: a 64 MiB and a 1 GiB file uploaded
// (ExportSnapshot, POST /resource with the form part "file") and downloaded (ImportIFC,
// GET /resource/ID into a file). Printed: the best time of each, the jobs' throughput as a share
// of curl's (target: at least 0.9), and the peak resident memory the jobs add to the process
// above what the process held before its first transfer (target: the same for both sizes, and
// under 64 MiB).
//
//   TransferBenchmark [ROUNDS [SIZES_IN_MIB...]]
#include "HostFixture.hpp"
#include "HostThreads.hpp"
#include "Palette/Settings.hpp"
#include "ServiceStandIn.hpp"
#include "Transfer/ExportSnapshot.hpp"
#include "Transfer/ImportIFC.hpp"
#include "Transfer/TransferThreads.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr double ThroughputTarget = 0.9;
constexpr long MemoryTargetKiB = 64 * 1024;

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

// One job on its host thread, timed until it and its hand-over have ended.
Run RunJob(GS::Runnable* job)
{
    ResetPeak();
    const auto start = Clock::now();
    StartTransferJob(GS::RunnableTask(job), "benchmarkJob");
    Run run;
    run.ok = HostTesting::WaitForHostThreads(std::chrono::minutes(30));
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    run.addedKiB = StatusKiB("VmHWM:") - baselineKiB;
    return run;
}

// The curl command line with its options on standard input, so that the token never appears in
// a process list; true when it answered 2xx.
Run RunCurl(const std::string& config)
{
    Run run;
    const auto start = Clock::now();
    std::FILE* curl = popen("curl --silent --show-error --fail --config - --write-out '%{http_code}' >/dev/null", "w");
    if (curl == nullptr)
        return run;
    std::fputs(config.c_str(), curl);
    run.ok = pclose(curl) == 0;
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return run;
}

std::string CurlHeaders(const ServiceTesting::ServiceStandIn& service)
{
    return "header = \"" + ServiceTesting::ClientHeaderLine() + "\"\nheader = \"" +
           ServiceTesting::AuthorizationHeaderLine(service.Token()) + "\"\n";
}

struct Best {
    double seconds = 1e300;
    long addedKiB = 0;
    void Add(const Run& run)
    {
        seconds = std::min(seconds, run.seconds);
        addedKiB = std::max(addedKiB, run.addedKiB);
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

    bool allOk = true;
    bool targetsMet = true;
    std::vector<long> peaks;
    std::printf("%-10s %-9s %12s %12s %10s %16s\n", "size", "transfer", "jobs (s)", "curl (s)", "ratio",
                "jobs' peak RSS");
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

            const Run curl = RunCurl(CurlHeaders(service) + "url = \"" + service.BaseURL() +
                                     "/resource\"\nform = \"file=@" + source + "\"\noutput = \"/dev/null\"\n");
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
            const Run curlGet = RunCurl(CurlHeaders(service) + "url = \"" + service.BaseURL() + "/resource/" +
                                        resourceId + "\"\noutput = \"" + target + "\"\n");
            allOk = allOk && curlGet.ok && std::filesystem::file_size(target) == bytes;
            curlDownload.Add(curlGet);
            std::filesystem::remove(target);
            service.ClearRequests();
        }
        std::filesystem::remove(source);

        const double uploadRatio = curlUpload.seconds / jobUpload.seconds;
        const double downloadRatio = curlDownload.seconds / jobDownload.seconds;
        const std::string size = std::to_string(mib) + " MiB";
        std::printf("%-10s %-9s %12.3f %12.3f %10.2f %12ld KiB\n", size.c_str(), "upload", jobUpload.seconds,
                    curlUpload.seconds, uploadRatio, jobUpload.addedKiB);
        std::printf("%-10s %-9s %12.3f %12.3f %10.2f %12ld KiB\n", size.c_str(), "download", jobDownload.seconds,
                    curlDownload.seconds, downloadRatio, jobDownload.addedKiB);
        targetsMet = targetsMet && uploadRatio >= ThroughputTarget && downloadRatio >= ThroughputTarget &&
                     jobUpload.addedKiB < MemoryTargetKiB && jobDownload.addedKiB < MemoryTargetKiB;
        peaks.push_back(std::max(jobUpload.addedKiB, jobDownload.addedKiB));
    }
    if (!peaks.empty()) {
        const auto [low, high] = std::minmax_element(peaks.begin(), peaks.end());
        std::printf("jobs' peak memory from the smallest to the largest file: %ld to %ld KiB\n", *low, *high);
    }
    std::printf("throughput ratio = curl's time / the jobs' time (best of %d); target >= %.1f, peak < %ld MiB: %s\n",
                rounds, ThroughputTarget, MemoryTargetKiB / 1024, targetsMet ? "met" : "NOT met");
    if (!allOk) {
        std::fprintf(stderr, "TransferBenchmark: a transfer failed\n");
        return 1;
    }
    return 0;
}
