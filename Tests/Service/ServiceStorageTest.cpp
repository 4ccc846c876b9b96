// Documents and resources through real HTTP: what is stored, what is answered, what is recorded.
#include "ServiceTestFixture.hpp"

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <set>
#include <thread>

namespace {

using namespace ServiceTesting;
using ::testing::ElementsAre;

// The ids the service hands out: safe in a URL path as they are.
bool IsPlainId(const std::string& id)
{
    // The empty id needs its own check, because find_first_not_of finds nothing in it either.
    // Capitals, "%", "/" and "." are all outside the set, so an id that passes needs no escaping.
    return !id.empty() && id.find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyz") == std::string::npos;
}

// These two add nothing to the fixture; they only give document and resource tests separate suite
// names.
class ServiceDocumentUpload : public ServiceTest {};
class ServiceResource : public ServiceTest {};

TEST_F(ServiceDocumentUpload, StoresTheFileAndAnswersTheDocumentArray)
{
    // Larger than one read of the service, with delimiter look-alikes in it.
    const std::string file = MakeFile("Model Ä.ifc", 3 * 1024 * 1024 + 17);
    // %26 is an escaped "&" and %20 a blank. The answer must hold "folder&one two", while the
    // record keeps the escapes. Decoding the query before splitting it would end the value at
    // "folder".
    const ClientResult result = Upload("/document?folderId=folder%26one%20two", file);
    ASSERT_TRUE(result.Transferred()) << result.error;
    EXPECT_EQ(result.status, 201);

    // With false as the third argument, bad JSON gives a discarded value instead of an exception,
    // so the next check fails and prints the body.
    const nlohmann::json answer = nlohmann::json::parse(result.body, nullptr, false);
    ASSERT_TRUE(answer.is_array() && answer.size() == 1) << result.body;
    ASSERT_TRUE(answer[0]["id"].is_string()) << result.body;
    EXPECT_EQ(answer[0]["name"], "Model Ä.ifc");
    EXPECT_EQ(answer[0]["folderId"], "folder&one two");
    const std::string id = answer[0]["id"];

    const std::vector<ReceivedRequest> requests = service->Requests();
    ASSERT_EQ(requests.size(), 1u);
    const ReceivedRequest& request = requests[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/v1/document?folderId=folder%26one%20two");
    EXPECT_EQ(request.path, "/v1/document");
    EXPECT_EQ(request.query, "folderId=folder%26one%20two");
    // The token itself must not show up in the record; a placeholder stands in its place.
    EXPECT_THAT(request.HeaderLines({"Dornavel-Client-Id", "X-Project-Authorization"}),
                ElementsAre(ClientHeaderLine(), "X-Project-Authorization: bearer <token>"));
    EXPECT_TRUE(request.authorized);
    ASSERT_EQ(request.parts.size(), 1u);
    EXPECT_EQ(request.parts[0].name, "file");
    EXPECT_EQ(request.parts[0].fileName, "Model Ä.ifc");
    // Counts the file's bytes alone, whereas bodyBytes below covers the whole form with its
    // delimiters and part headers, and therefore equals Content-Length.
    EXPECT_EQ(request.parts[0].bytes, std::filesystem::file_size(file));
    // A missing header turns into "none", which no number equals, so the comparison fails instead
    // of reading an empty optional.
    EXPECT_EQ(std::to_string(request.bodyBytes), request.Header("Content-Length").value_or("none"));
    EXPECT_TRUE(request.bodyComplete);
    EXPECT_EQ(request.status, 201);
    EXPECT_EQ(request.storedKind, "document");
    EXPECT_EQ(request.storedId, id);
    EXPECT_EQ(ReadFile(request.storedPath), ReadFile(file));
    EXPECT_EQ(std::filesystem::path(request.storedPath).filename(), "Model Ä.ifc");
}

TEST_F(ServiceDocumentUpload, HeadersAreRecordedInTheOrderSent)
{
    ClientRequest request = Request("POST", "/document?folderId=f");
    request.filePath = MakeFile("plan.pdf", 10);
    // Replaces the headers that Request filled in, so the token has to be given again here.
    request.headers = {AuthorizationHeaderLine(service->Token()), "X-Extra: 1", ClientHeaderLine()};
    ASSERT_EQ(Perform(request).status, 201);

    const std::vector<ReceivedRequest> requests = service->Requests();
    ASSERT_EQ(requests.size(), 1u);
    // The names are asked for in a different order than they were sent: the client id is first
    // here but last in the request. The check passes only if the result follows the request.
    EXPECT_THAT(requests[0].HeaderLines({"Dornavel-Client-Id", "X-Project-Authorization", "X-Extra"}),
                ElementsAre("X-Project-Authorization: bearer <token>", "X-Extra: 1", ClientHeaderLine()));
}

TEST_F(ServiceDocumentUpload, RequestsThatAreNotADocumentUploadAreRefusedAndNothingIsStored)
{
    const std::string file = MakeFile("a.ifc", 1000);
    // An empty rawBody means that a form is sent with the file under partName; otherwise rawBody
    // is the whole body and partName is not used.
    struct Case {
        const char* description;
        std::string path;
        std::string partName;
        std::string rawBody;  // instead of a form
        int status;
    };
    const Case cases[] = {
        {"no folder id", "/document", "file", "", 400},
        {"an empty folder id", "/document?folderId=", "file", "", 400},
        {"no part named file", "/document?folderId=f", "other", "", 400},
        {"not a form", "/document?folderId=f", "", "just bytes", 400},
        {"an unknown path", "/folders?folderId=f", "file", "", 404},
        {"a path outside the base path", "/../document?folderId=f", "file", "", 404},
    };
    for (const Case& c : cases) {
        ClientRequest request = Request("POST", c.path);
        if (c.rawBody.empty()) {
            request.filePath = file;
            request.partName = c.partName;
        } else {
            request.rawBody = c.rawBody;
            request.contentType = "application/octet-stream";
        }
        const ClientResult result = Perform(request);
        EXPECT_TRUE(result.Transferred()) << c.description << ": " << result.error;
        EXPECT_EQ(result.status, c.status) << c.description << ": " << result.body;
    }
    for (const ReceivedRequest& request : service->Requests()) {
        EXPECT_TRUE(request.storedKind.empty()) << request.target;
        // Even a refused upload is read to its end.
        EXPECT_TRUE(request.bodyComplete) << request.target;
    }
    // is_empty throws for a missing folder, so these lines also require that both folders exist.
    // The second one shows that a refused upload leaves no partial file behind.
    EXPECT_TRUE(std::filesystem::is_empty(service->Root() + "/documents"));
    EXPECT_TRUE(std::filesystem::is_empty(service->Root() + "/incoming"));
}

TEST_F(ServiceDocumentUpload, AWrongMethodOnAKnownPathIs405)
{
    EXPECT_EQ(Perform(Request("GET", "/document?folderId=f")).status, 405);
    // No resource "abc" was stored, yet the answer is 405 and not 404: the method is judged before
    // the id is looked up.
    EXPECT_EQ(Perform(Request("DELETE", "/resource/abc")).status, 405);
}

// The error answer names the decoded path, which need not be UTF-8: it must still be answered
// (not end in an exception inside the handler) and recorded.
TEST_F(ServiceDocumentUpload, APathThatIsNotUtf8IsAnsweredAndRecorded)
{
    // The bytes FF and FE never occur in UTF-8. By default nlohmann::json throws when it writes
    // out a string that holds them, so the error answer can't carry the path as it is.
    const ClientResult result = Perform(Request("GET", "/%FF%FE"));
    EXPECT_TRUE(result.Transferred()) << result.error;
    EXPECT_EQ(result.status, 404);
    EXPECT_TRUE(nlohmann::json::parse(result.body, nullptr, false).is_object()) << result.body;
    const std::vector<ReceivedRequest> requests = service->Requests();
    ASSERT_EQ(requests.size(), 1u);
    // The target is recorded as sent, with its escapes, and so stays plain ASCII.
    EXPECT_EQ(requests[0].target, "/v1/%FF%FE");
    EXPECT_EQ(requests[0].status, 404);
}

TEST_F(ServiceDocumentUpload, ParallelUploadsAllArriveWhole)
{
    constexpr int Uploads = 64;
    std::vector<std::string> paths;
    // Each file has its own size and seed, from 20000 bytes for part0 to 83000 for part63, so that
    // bodies mixed up between connections show.
    for (int i = 0; i < Uploads; ++i)
        paths.push_back(MakeFile("part" + std::to_string(i) + ".dwg", 20000 + std::uint64_t(i) * 1000, unsigned(i)));
    // Sized before the threads start: each thread writes only its own element and the vector never
    // moves, so no lock is needed. The results are read only after all joins.
    std::vector<ClientResult> results(Uploads);
    std::vector<std::thread> threads;
    // i is captured by value because the loop changes it while threads run; the vectors are
    // captured by reference and outlive the threads.
    for (int i = 0; i < Uploads; ++i)
        threads.emplace_back(
            [&, i] { results[std::size_t(i)] = Upload("/document?folderId=f", paths[std::size_t(i)]); });
    for (std::thread& thread : threads)
        thread.join();

    // A set drops duplicates, so a size of 64 below proves that no id was handed out twice.
    std::set<std::string> ids;
    for (int i = 0; i < Uploads; ++i) {
        const ClientResult& result = results[std::size_t(i)];
        ASSERT_EQ(result.status, 201) << i << ": " << result.error << result.body;
        const nlohmann::json answer = nlohmann::json::parse(result.body);
        ids.insert(answer[0]["id"].get<std::string>());
        EXPECT_EQ(answer[0]["name"], "part" + std::to_string(i) + ".dwg");
    }
    EXPECT_EQ(ids.size(), std::size_t(Uploads));
    const std::vector<ReceivedRequest> requests = service->Requests();
    ASSERT_EQ(requests.size(), std::size_t(Uploads));
    for (const ReceivedRequest& request : requests) {
        ASSERT_EQ(request.parts.size(), 1u);
        // Parallel requests are recorded in no fixed order, so each one is matched to its source
        // by the file name it sent, not by its index.
        const std::string original = files / request.parts[0].fileName;
        EXPECT_EQ(FileChecksum(request.storedPath), FileChecksum(original)) << original;
    }
}

TEST_F(ServiceResource, UploadThenDownloadGivesTheSameBytes)
{
    const std::string file = MakeFile("snapshot.png", 2 * 1024 * 1024 + 3);
    const ClientResult upload = Upload("/resource", file);
    ASSERT_TRUE(upload.Transferred()) << upload.error;
    EXPECT_EQ(upload.status, 201);
    // Unlike a document upload, which is answered with a JSON array, this answer's body is the
    // bare id. It is checked before it goes into the download URL.
    ASSERT_TRUE(IsPlainId(upload.body)) << upload.body;

    const ClientResult download = Download(upload.body);
    ASSERT_TRUE(download.Transferred()) << download.error;
    EXPECT_EQ(download.status, 200);
    EXPECT_EQ(download.contentLength, std::int64_t(std::filesystem::file_size(file)));
    EXPECT_EQ(download.body, ReadFile(file));

    const std::vector<ReceivedRequest> requests = service->Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].storedKind, "resource");
    EXPECT_EQ(requests[0].storedId, upload.body);
    EXPECT_EQ(requests[1].method, "GET");
    EXPECT_EQ(requests[1].path, "/v1/resource/" + upload.body);
    EXPECT_EQ(requests[1].bodyBytes, 0u);
}

TEST_F(ServiceResource, UnknownResourcesAre404)
{
    const std::string file = MakeFile("seed.ifc", 100);
    // With a file in store, the 404 answers below can't come from the store being empty.
    ASSERT_FALSE(service->Seed(file).empty());
    // Ids that could name files elsewhere once decoded name nothing.
    for (const std::string id : {"0123456789abcdef01234567", "a%2Fb", "..%2F..%2Fetc%2Fpasswd", "..", "%2E%2E"}) {
        const ClientResult result = Download(id);
        EXPECT_TRUE(result.Transferred()) << id << ": " << result.error;
        EXPECT_EQ(result.status, 404) << id;
    }
}

// Starts the service with two files already seeded, one of them empty and with a blank in its
// name.
class ServiceSeededResource : public ServiceTest {
protected:
    ServiceStandInOptions Options() override
    {
        // SetUp calls this before it creates the service, so the files exist when the service
        // starts. The paths are also kept in the member for the test to compare with.
        seeds = {MakeFile("first.ifc", 5000, 7), MakeFile("second model.ifc", 0)};
        ServiceStandInOptions options;
        options.seeds = seeds;
        return options;
    }
    std::vector<std::string> seeds;
};

TEST_F(ServiceSeededResource, SeedsAtStartAndLaterAreServed)
{
    // The ids come in the order of the seeds, which lets the loop below use one index for both.
    ASSERT_EQ(service->SeededIds().size(), 2u);
    EXPECT_NE(service->SeededIds()[0], service->SeededIds()[1]);
    for (std::size_t i = 0; i < seeds.size(); ++i) {
        const ClientResult result = Download(service->SeededIds()[i]);
        EXPECT_EQ(result.status, 200) << seeds[i];
        // For the second seed this means status 200 with an empty body.
        EXPECT_EQ(result.body, ReadFile(seeds[i])) << seeds[i];
    }
    const std::string later = MakeFile("later.ifc", 70000, 9);
    const std::string id = service->Seed(later);
    ASSERT_FALSE(id.empty());
    EXPECT_EQ(Download(id).body, ReadFile(later));
    // A file that can't be seeded is reported by an empty id.
    EXPECT_TRUE(service->Seed(files / "missing.ifc").empty());
}

}  // namespace
