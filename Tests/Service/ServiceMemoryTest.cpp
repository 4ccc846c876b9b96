// Large files go to and from disk as they move: the service's resident memory does not grow with
// the file size. (A memory behaviour check, not a timing one.)
#include "ServiceTestFixture.hpp"

#include <filesystem>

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

}  // namespace
