// Large files go to and from disk as they move: the service's resident memory does not grow with
// the file size, and an upload reaches its file in large writes. (Checks of memory and of write
// counts, not of timings.)
#include "ServiceTestFixture.hpp"

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace ServiceTesting;

constexpr std::uint64_t LargeSize = 256ull * 1024 * 1024;
// Far below the file: the service holds a few buffers of some hundred kilobytes (its peak is
// about 8 MiB in all). Sanitizer builds add shadow memory and their own allocators (about 25 MiB).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr long LimitKiB = 64 * 1024;
#else
constexpr long LimitKiB = 32 * 1024;
#endif

class ServiceMemory : public ServiceTest {};

// The write system calls a process has made (Linux's /proc/PID/io "syscw"; sends on sockets are
// not among them), or -1 when the system does not tell.
long long WriteCalls(pid_t pid)
{
    std::ifstream io("/proc/" + std::to_string(pid) + "/io");
    std::string line;
    while (std::getline(io, line)) {
        if (line.rfind("syscw:", 0) == 0)
            return std::stoll(line.substr(6));
    }
    return -1;
}

TEST_F(ServiceMemory, ALargeUploadAndDownloadKeepTheServiceSmall)
{
    const std::string file = MakeFile("large.ifc", LargeSize);
    const long before = service->PeakResidentKiB();
    ASSERT_GT(before, 0);

    const ClientResult upload = Upload("/document?folderId=f", file);
    ASSERT_EQ(upload.status, 201) << upload.error << upload.body;
    const long afterUpload = service->PeakResidentKiB();
    EXPECT_LT(afterUpload, LimitKiB) << "peak before: " << before << " KiB";

    const std::vector<ReceivedRequest> requests = service->Requests();
    ASSERT_EQ(requests.size(), 1u);
    ASSERT_EQ(std::filesystem::file_size(requests[0].storedPath), LargeSize);
    // The stored document served back as a resource.
    const std::string id = service->Seed(requests[0].storedPath);
    ClientRequest request = Request("GET", "/resource/" + id);
    request.keepBody = false;
    const ClientResult download = Perform(request);
    ASSERT_TRUE(download.Transferred()) << download.error;
    EXPECT_EQ(download.bytesReceived, LargeSize);
    EXPECT_EQ(download.checksum, FileChecksum(file));
    EXPECT_LT(service->PeakResidentKiB(), LimitKiB) << "peak after the upload: " << afterUpload << " KiB";
}

// The form's pieces arrive a few KiB at a time; written one by one, a 64 MiB upload took 16,384
// writes (the C library's own 4 KiB buffer). The upload gathers them into 256 KiB first.
TEST_F(ServiceMemory, AnUploadReachesItsFileInLargeWrites)
{
    constexpr std::uint64_t Size = 64ull * 1024 * 1024;
    constexpr long long MaxWrites = 1000;  // 256 whole buffers and the rest, with room to spare
    const std::string file = MakeFile("model.ifc", Size);
    const long long before = WriteCalls(service->Pid());
    if (before < 0)
        GTEST_SKIP() << "this system does not count a process's writes in /proc/PID/io";

    const ClientResult upload = Upload("/resource", file);
    ASSERT_EQ(upload.status, 201) << upload.error << upload.body;
    const long long writes = WriteCalls(service->Pid()) - before;

    EXPECT_GT(writes, 0) << "the system counted no write at all";
    EXPECT_LT(writes, MaxWrites) << "the upload was written in small pieces";
    const std::vector<ReceivedRequest> requests = service->Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(FileChecksum(requests[0].storedPath), FileChecksum(file)) << "every byte in its place";
}

}  // namespace
