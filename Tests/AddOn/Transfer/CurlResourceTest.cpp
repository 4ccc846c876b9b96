// libcurl as the jobs drive it: the options in their order, and every resource freed on every
// path, also when libcurl refuses a step on the way; such a refusal ends as a failed transfer.
#include "TransferFixture.hpp"

#include "Palette/Settings.hpp"
#include "ModelExchange/ExportIFC.hpp"
#include "Plans/ExportPlan.hpp"
#include "Transfer/ImportIFC.hpp"

#include <filesystem>

namespace {

using namespace TransferTesting;
using CurlRecorder::Call;

class CurlResourceTest : public TransferTest {};

// Compared as a prefix: options set after CURLOPT_WRITEDATA may follow in any order, while one
// added before or between these eight makes the comparison fail.
const std::vector<std::string> UploadOptionOrder = {
    "CURLOPT_CUSTOMREQUEST", "CURLOPT_URL",      "CURLOPT_FOLLOWLOCATION", "CURLOPT_DEFAULT_PROTOCOL",
    "CURLOPT_HTTPHEADER",    "CURLOPT_MIMEPOST", "CURLOPT_WRITEFUNCTION",  "CURLOPT_WRITEDATA",
};
// A download has no request method and no form to set, so its URL comes first and is read as
// Options()[0] below.
const std::vector<std::string> DownloadOptionOrder = {
    "CURLOPT_URL",        "CURLOPT_FOLLOWLOCATION", "CURLOPT_DEFAULT_PROTOCOL",
    "CURLOPT_HTTPHEADER", "CURLOPT_WRITEFUNCTION",  "CURLOPT_WRITEDATA",
};

std::vector<std::string> Head(const std::vector<std::string>& names, std::size_t count)
{
    // The smaller count keeps the end iterator inside the vector: 3 recorded names and a count of
    // 8 give those 3, and the comparison then fails instead of reading past the end.
    return std::vector<std::string>(names.begin(), names.begin() + std::min(count, names.size()));
}

TEST_F(CurlResourceTest, UploadsAndDownloadsSetTheirOptionsInOrderOnAFreshHandle)
{
    const std::string file = MakeFile("model.ifc", 100);
    RunToEnd(new ExportIFC(Token(), ProjectId, "f", file));
    ASSERT_EQ(CurlRecorder::Handles().size(), 1u);
    CURL* upload = CurlRecorder::Handles()[0];
    EXPECT_EQ(Head(CurlRecorder::OptionNames(upload), UploadOptionOrder.size()), UploadOptionOrder);

    // The values of the table: POST, the endpoint, redirects followed, https for bare addresses.
    const std::vector<CurlRecorder::SetOption> uploadOptions = CurlRecorder::Options();
    ASSERT_GE(uploadOptions.size(), 4u);
    // The indexes follow UploadOptionOrder, so a change to that order moves these values too.
    EXPECT_EQ(uploadOptions[0].value, "POST");
    EXPECT_EQ(uploadOptions[1].value, Service().BaseURL() + "/document?folderId=f");
    EXPECT_EQ(uploadOptions[2].value, "1");
    EXPECT_EQ(uploadOptions[3].value, "https");

    // libcurl may hand out the freed handle's address again: the record starts afresh.
    const std::string id = Service().Seed(file);
    // Without this, Handles() would still hold the upload's handle and Options()[0] would be its
    // POST.
    CurlRecorder::Reset();
    RunToEnd(new ImportIFC(Token(), GS::UniString(id), GS::UniString(*tempRoot / "copy.ifc")));
    ASSERT_EQ(CurlRecorder::Handles().size(), 1u);
    CURL* download = CurlRecorder::Handles()[0];
    EXPECT_EQ(Head(CurlRecorder::OptionNames(download), DownloadOptionOrder.size()), DownloadOptionOrder);
    EXPECT_EQ(CurlRecorder::Options()[0].value, Service().BaseURL() + "/resource/" + id);
}

TEST_F(CurlResourceTest, ARefusedStepEndsTheUploadAsFailedWithEverythingFreed)
{
    struct Case {
        const char* name;
        Call call;
        int nth;
        CURLoption option;
    };
    // Each row breaks one step, so the job has to give up with a different set of resources in
    // hand. Refusing the second header line, for example, leaves a list that already holds the
    // first one, and refusing the form as an option leaves a handle, a header list and a finished
    // form to free. An option of 0 leaves the failure untied to one option.
    const Case cases[] = {
        {"no easy handle", Call::EasyInit, 1, CURLoption(0)},
        {"first header line", Call::SlistAppend, 1, CURLoption(0)},
        {"second header line", Call::SlistAppend, 2, CURLoption(0)},
        {"no form", Call::MimeInit, 1, CURLoption(0)},
        {"no part", Call::MimeAddPart, 1, CURLoption(0)},
        {"part name", Call::MimeName, 1, CURLoption(0)},
        {"file data", Call::MimeFileData, 1, CURLoption(0)},
        {"the URL", Call::EasySetOpt, 1, CURLOPT_URL},
        {"the form", Call::EasySetOpt, 1, CURLOPT_MIMEPOST},
        {"the write data", Call::EasySetOpt, 1, CURLOPT_WRITEDATA},
        {"the stall watch", Call::EasySetOpt, 1, CURLOPT_XFERINFOFUNCTION},
        {"the transfer", Call::EasyPerform, 1, CURLoption(0)},
    };
    const std::string file = MakeFile("plan.pdf", 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Call counts start at Reset, so the count of transfers below belongs to this case alone.
        CurlRecorder::Reset();
        CurlRecorder::FailCall(c.call, c.nth, c.option);
        TakeCallBacks();
        RunToEnd(new ExportPlan(Token(), ProjectId, "plans", file));
        EXPECT_EQ(TakeCallBacks(), std::vector<std::string>{"FailExportPlan()"});
        EXPECT_EQ(CurlRecorder::LiveHandles(), 0);
        EXPECT_EQ(CurlRecorder::LiveHeaderLists(), 0);
        EXPECT_EQ(CurlRecorder::LiveForms(), 0);
        // A refused call is counted as well: the last row gives 1 - 1 = 0, every other row must
        // give 0 - 0 = 0.
        EXPECT_EQ(CurlRecorder::CallCount(Call::EasyPerform) - (c.call == Call::EasyPerform ? 1 : 0), 0)
            << "nothing was sent";
    }
    // Checked once for all the cases. It holds for the refused transfer too, as the recorder fails
    // that call without handing it to libcurl.
    EXPECT_TRUE(Service().Requests().empty());
}

TEST_F(CurlResourceTest, ARefusedStepEndsTheDownloadWithoutAFileLeft)
{
    const std::string source = MakeFile("model.ifc", 100);
    const std::string id = Service().Seed(source);
    const std::string folder = *tempRoot / "models";
    std::filesystem::create_directories(folder);
    const Call calls[] = {Call::EasyInit, Call::SlistAppend, Call::EasySetOpt, Call::EasyPerform};
    for (Call call : calls) {
        SCOPED_TRACE(CurlRecorder::CallName(call));
        CurlRecorder::Reset();
        // With the default arguments the first call of the function fails; for EasySetOpt that is
        // the URL, the first entry of DownloadOptionOrder.
        CurlRecorder::FailCall(call);
        RunToEnd(new ImportIFC(Token(), GS::UniString(id), GS::UniString(folder + "/M-V1.ifc")));
        // An empty folder rules out the target and also a temporary file under a name the test
        // does not know. The folder has to exist beforehand, since is_empty throws for a missing
        // path.
        EXPECT_TRUE(std::filesystem::is_empty(folder));
        EXPECT_EQ(CurlRecorder::LiveHandles(), 0);
        EXPECT_EQ(CurlRecorder::LiveHeaderLists(), 0);
    }
}

TEST_F(CurlResourceTest, CertificatesAreVerified)
{
    // A service with a certificate nobody vouches for: the upload fails, nothing is accepted.
    HostTesting::TemporaryFolder tls("dornavel-tls");
    ServiceTesting::ServiceStandInOptions options;
    std::string error;
    ASSERT_TRUE(ServiceTesting::MakeSelfSignedCertificate(tls.Path(), &options, &error)) << error;
    ServiceStandIn secure(options);
    ASSERT_TRUE(secure.IsRunning()) << secure.Error();
    // A search from the back that starts at position 0 can match only there, so this tests the
    // prefix. Over plain http no certificate would be checked and the test would prove nothing.
    ASSERT_EQ(secure.BaseURL().rfind("https://", 0), 0u);
    DornavelConfigure(nullptr, secure.BaseURL().c_str());

    const std::string file = MakeFile("model.ifc", 100);
    RunToEnd(new ExportIFC(GS::UniString(secure.Token()), ProjectId, "f", file));
    EXPECT_EQ(TakeCallBacks(), std::vector<std::string>{"FailExportModel()"});
    // If the handshake ended before any request was recorded, the loop has nothing to check and
    // the failure call-back above carries the test.
    for (const ServiceTesting::ReceivedRequest& request : secure.Requests())
        EXPECT_FALSE(request.bodyComplete) << "no upload got through";
}

}  // namespace
