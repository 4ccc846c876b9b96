// Each upload as the service received it: method, path and query, the two headers in their order,
// one form part "file" carrying the file's base name and exactly its bytes; and the stored copy.
#include "TransferFixture.hpp"

#include "ModelExchange/ExportIFC.hpp"
#include "Plans/ExportPlan.hpp"
#include "Publishing/ExportPublishSet.hpp"
#include "Viewpoints/ExportSnapshot.hpp"
#include "Transfer/ImportIFC.hpp"
#include "Publishing/PublishRecords.hpp"

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

namespace {

using namespace TransferTesting;
using ServiceTesting::ServiceStandInOptions;

// Upload jobs run against the service, and what it recorded is compared with what the job was
// given. A test runs a job to its end and then reads two sides: the call-backs sent to the page
// and the service's list of requests. A transfer given up before sending leaves that list empty,
// while one the service refuses leaves an entry with its status. The list grows with each request,
// so it is cleared where a later run in the same test is counted afresh.
std::string FileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

class UploadRequestTest : public TransferTest {};

TEST_F(UploadRequestTest, EveryUploadIsOneMultipartPostWithTheClientAndTokenHeadersInOrder)
{
    struct Case {
        const char* name;
        // A function and not a finished job, because the file's path is known only once the row
        // runs.
        std::function<GS::Runnable*(const std::string& file)> make;
        const char* path;
        const char* query;  // as sent, percent-encoded
        const char* storedKind;
    };
    // Folder ids with the characters that would end or split a query, and non-ASCII text.
    const Case cases[] = {
        {"ExportIFC",
         [&](const std::string& file) { return new ExportIFC(Token(), ProjectId, "folder&x=1#top?", file); },
         "/v1/document", "folderId=folder%26x%3D1%23top%3F", "document"},
        {"ExportPlan", [&](const std::string& file) { return new ExportPlan(Token(), ProjectId, "plans ü/2", file); },
         "/v1/document", "folderId=plans%20%C3%BC%2F2", "document"},
        {"ExportPublishSet",
         [&](const std::string& file) {
             // The job gets the address of the list's element, since this local item is gone when
             // the function returns. Index 0 is the pushed item only while the list was empty
             // before.
             PublishSetItem item;
             item.filePath = GS::UniString(file);
             item.folderId = "published";
             Palette().publishSetItems->Push(item);
             return new ExportPublishSet(Token(), ProjectId, &(*Palette().publishSetItems)[0]);
         },
         "/v1/document", "folderId=published", "document"},
        {"ExportSnapshot", [&](const std::string& file) { return new ExportSnapshot(Token(), ProjectId, file); },
         "/v1/resource", "", "resource"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the second row would find two requests, its own and the first row's.
        ASSERT_TRUE(Service().ClearRequests());
        // The space and the non-ASCII letter must reach the form part as they are, unlike the
        // folder id, which is percent-encoded in the query.
        const std::string fileName = std::string("Haus Müller ") + c.name + ".bin";
        // 307207 bytes, which is 75 blocks of 4096 and 7 bytes more, so a lost or padded tail
        // would show.
        const std::string file = MakeFile(fileName, 300 * 1024 + 7);
        RunToEnd(c.make(file));

        const std::vector<ServiceTesting::ReceivedRequest> requests = Service().Requests();
        ASSERT_EQ(requests.size(), 1u);
        const ServiceTesting::ReceivedRequest& request = requests[0];
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.path, c.path);
        EXPECT_EQ(request.query, c.query);
        EXPECT_TRUE(request.authorized);
        // The recorded line has <token> in place of the value, so it proves the header's form and
        // order; whether the token was right is told by authorized above.
        EXPECT_EQ(
            request.HeaderLines({"Dornavel-Client-Id", "X-Project-Authorization"}),
            (std::vector<std::string>{ServiceTesting::ClientHeaderLine(), "X-Project-Authorization: bearer <token>"}))
            << "both headers, the client's first";
        ASSERT_EQ(request.parts.size(), 1u);
        EXPECT_EQ(request.parts[0].name, "file");
        EXPECT_EQ(request.parts[0].fileName, fileName);
        EXPECT_EQ(request.parts[0].bytes, 300u * 1024 + 7);
        EXPECT_EQ(request.storedKind, c.storedKind);
        EXPECT_EQ(FileBytes(request.storedPath), FileBytes(file)) << "the service stored the file's bytes";
        // Leaves the list empty for the next row, as the publishing row relies on index 0.
        Palette().publishSetItems->Clear();
    }
}

TEST_F(UploadRequestTest, TheServicesDocumentAnswerReachesThePageUnchanged)
{
    const std::string file = MakeFile("model.ifc", 1234);
    RunToEnd(new ExportIFC(Token(), ProjectId, "folder-1", file));
    ASSERT_EQ(TakeCallBacks(), std::vector<std::string>{"CompleteExportModel()"});
    const std::vector<ServiceTesting::ReceivedRequest> requests = Service().Requests();
    ASSERT_EQ(requests.size(), 1u);
    // Read through the call the page itself uses, so the whole way from the service's answer to
    // the page is covered.
    const nlohmann::json answer = nlohmann::json::parse(StringOf(CallApi("GetIfcDocuments")));
    ASSERT_TRUE(answer.is_array() && answer.size() == 1) << answer.dump();
    EXPECT_EQ(answer[0]["id"], requests[0].storedId);
    EXPECT_EQ(answer[0]["name"], "model.ifc");
    EXPECT_EQ(answer[0]["folderId"], "folder-1");
}

TEST_F(UploadRequestTest, AFileThatCannotBeReadIsAFailedTransferWithoutARequest)
{
    // The path is put together without MakeFile, so no file is there. The page is still told of
    // the failure.
    RunToEnd(new ExportIFC(Token(), ProjectId, "folder-1", *tempRoot / "missing.ifc"));
    EXPECT_EQ(TakeCallBacks(), std::vector<std::string>{"FailExportModel()"});
    EXPECT_TRUE(Service().Requests().empty());
}

TEST_F(UploadRequestTest, ATokenThatWouldEndItsHeaderLineSendsNothing)
{
    const std::string file = MakeFile("plan.pdf", 100);
    // The CR LF inside the token would end its header line and make X-Other a header of its own,
    // so the job has to fail before anything is sent.
    RunToEnd(new ExportPlan(GS::UniString(Token() + "\r\nX-Other: 1"), ProjectId, "plans", file));
    EXPECT_EQ(TakeCallBacks(), std::vector<std::string>{"FailExportPlan()"});
    EXPECT_TRUE(Service().Requests().empty());
}

TEST_F(UploadRequestTest, AWrongTokenIsTheServicesRefusal)
{
    const std::string file = MakeFile("plan.pdf", 100);
    RunToEnd(new ExportPlan("not-the-token", ProjectId, "plans", file));
    EXPECT_EQ(TakeCallBacks(), std::vector<std::string>{"FailExportPlan()"});
    const std::vector<ServiceTesting::ReceivedRequest> requests = Service().Requests();
    ASSERT_EQ(requests.size(), 1u);
    // This token is well-formed and does go out: the page hears the same FailExportPlan() as for a
    // token that is never sent, and only the recorded 401 tells the two apart.
    EXPECT_EQ(requests[0].status, 401);
}

}  // namespace

// libcurl follows redirects with every header of the request: one to another server would hand it
// the token. Within the service a redirect is followed.
TEST_F(UploadRequestTest, RedirectsAreFollowedOnlyWithinTheServiceTheTokenWasMeantFor)
{
    ServiceStandInOptions otherOptions;
    otherOptions.token = Token();  // a server that would take the token as the real one does
    ServiceStandIn other(otherOptions);
    const std::string file = MakeFile("model.ifc", 64 * 1024);

    // A 307 repeats the POST with its body, so following it would bring both the file and the
    // headers to the other server.
    ServiceFault elsewhere = ServiceFault::Redirect(307, other.BaseURL() + "/document?folderId=f");
    ASSERT_TRUE(Service().SetFault("/v1/document", elsewhere));
    RunToEnd(new ExportIFC(Token(), ProjectId, "f", file));
    EXPECT_EQ(TakeCallBacks(), std::vector<std::string>{"FailExportModel()"});
    EXPECT_TRUE(other.Requests().empty()) << "nothing was sent to the other server";

    // The other server really holds this resource, so a followed redirect would leave a file at
    // the target; its absence shows that the redirect was not followed.
    const std::string id = other.Seed(file);
    ASSERT_TRUE(Service().SetFault("/v1/resource/*", ServiceFault::Redirect(302, other.BaseURL() + "/resource/" + id)));
    const std::string target = *tempRoot / "download.ifc";
    // Any id will do, as the fault is set for every path under /v1/resource/.
    RunToEnd(new ImportIFC(Token(), "model-1", GS::UniString(target)));
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_TRUE(other.Requests().empty()) << "nothing was asked of the other server";

    // Both redirects to the other server are still set, and the earlier requests would spoil the
    // count of two below.
    ASSERT_TRUE(Service().ClearFaults() && Service().ClearRequests());
    ServiceFault within = ServiceFault::Redirect(307, Service().BaseURL() + "/document?folderId=moved");
    // The redirect leads back to the path it is set on, so it must apply once only: the first
    // request is redirected and the second gets the real answer.
    within.times = 1;
    ASSERT_TRUE(Service().SetFault("/v1/document", within));
    RunToEnd(new ExportIFC(Token(), ProjectId, "f", file));
    EXPECT_EQ(TakeCallBacks(), std::vector<std::string>{"CompleteExportModel()"});
    const std::vector<ServiceTesting::ReceivedRequest> requests = Service().Requests();
    ASSERT_EQ(requests.size(), 2u);
    // The second request takes its query from the redirect's address, so the job's own folder f is
    // not sent again.
    EXPECT_EQ(requests[1].query, "folderId=moved");
    ASSERT_EQ(requests[1].parts.size(), 1u);
    EXPECT_EQ(requests[1].parts[0].bytes, 64u * 1024) << "the file was sent again, whole";
}
