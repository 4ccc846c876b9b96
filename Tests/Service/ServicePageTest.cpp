// The reference page's requests: listings of what is stored, thumbnails with a content type a
// browser shows, and answers only to the page's own origin (curl plays the browser here; the
// browser itself is in ServicePageBrowserTest).
#include "ServiceTestFixture.hpp"
#include "TestPictures.hpp"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <regex>

namespace {

using namespace ServiceTesting;
using nlohmann::json;

// Only the text of an Origin header: no page server has to listen at this address. It has scheme,
// host and port and no slash at the end, the form in which browsers send it.
constexpr const char* PageOrigin = "http://127.0.0.1:4711";
// The type expected for whatever the service does not recognise as a PNG or JPEG picture, IFC
// models among them.
constexpr const char* PlainBytes = "application/octet-stream";

std::string SmallHouse()
{
    return std::string(DORNAVEL_SOURCE_DIR) + "/Samples/SmallHouse.ifc";
}

// "2024-05-17T09:30:12.345Z"
bool IsUtcTime(const json& value)
{
    // Static, so that the expression is compiled once. It checks the form and not the ranges of
    // the numbers, and regex_match has to cover the whole text, so anything before or after the
    // time fails.
    static const std::regex form(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z)");
    // The type is tested first because get<std::string>() throws for a value that is not a string.
    return value.is_string() && std::regex_match(value.get<std::string>(), form);
}

// Keeps the order of the list, so a comparison with an expected vector checks order and count as
// well as values. An entry without the member yields "(none)" and shows up in the failure message;
// a member that is not a string makes value() throw.
std::vector<std::string> Members(const json& list, const char* name)
{
    std::vector<std::string> values;
    for (const json& entry : list)
        values.push_back(entry.value(name, std::string("(none)")));
    return values;
}

// Whether the answer carries any CORS header or Vary.
bool HasCorsHeaders(const ClientResult& result)
{
    // The names in ClientResult are already in lower case, so they are compared directly; rfind
    // with position 0 tests for a prefix only. Vary counts too, because the service sends it along
    // with its decision on the origin.
    for (const auto& header : result.headers) {
        if (header.first.rfind("access-control-", 0) == 0 || header.first == "vary")
            return true;
    }
    return false;
}

// The service accepts one page origin here. Requests are built in layers: Request, Preflight or
// UploadRequest makes one, From adds the origins, and Perform sends it.
class ServicePage : public ServiceTest {
protected:
    ServiceStandInOptions Options() override
    {
        ServiceStandInOptions options;
        options.pageOrigins = {PageOrigin};
        return options;
    }

    // REQUEST as a browser sends it from a page of each of ORIGINS (one Origin header each).
    static ClientRequest From(std::vector<std::string> origins, ClientRequest request)
    {
        // The request was passed by value, so the caller's own stays as it was. Two origins give
        // two separate header lines, and an empty list adds none.
        for (const std::string& origin : origins)
            request.headers.push_back("Origin: " + origin);
        return request;
    }

    // The question a browser asks before it sends METHOD to PATH with the two headers: no token.
    ClientRequest Preflight(const std::string& method, const std::string& path) const
    {
        ClientRequest request = Request("OPTIONS", path);
        // The assignment replaces the headers that Request filled in, which is how the token drops
        // out. From appends to the list, so it has to be applied after this and not before.
        request.headers = {"Access-Control-Request-Method: " + method,
                           "Access-Control-Request-Headers: dornavel-client-id,x-project-authorization"};
        return request;
    }

    // Returns the upload unsent, unlike Upload, so that a test can still add an Origin or exchange
    // the headers.
    ClientRequest UploadRequest(const std::string& path, const std::string& file) const
    {
        ClientRequest request = Request("POST", path);
        request.filePath = file;
        return request;
    }

    // The listing at PATH, asked for as the add-on asks (no Origin).
    json List(const std::string& path) const
    {
        const ClientResult result = Perform(Request("GET", path));
        EXPECT_EQ(result.status, 200) << path << ": " << result.body;
        // Parsing without exceptions turns a malformed body into a discarded value, which is no
        // array and so fails the caller's is_array check.
        return json::parse(result.body, nullptr, false);
    }
};

// The service starts with two resources already stored, a model and a picture, so a listing test
// has to count them before its own uploads.
class ServiceListing : public ServicePage {
protected:
    ServiceStandInOptions Options() override
    {
        // Built on the options of ServicePage, so that the page origin stays accepted beside the
        // seeds.
        ServiceStandInOptions options = ServicePage::Options();
        // The order matters: the model is SeededIds()[0] and the picture SeededIds()[1], and the
        // listing is expected to begin with them in this order.
        options.seeds = {SmallHouse(), WriteFile(files / "snapshot.png", TinyPng())};
        return options;
    }
};

TEST_F(ServiceListing, ListsSeedsAndUploadsOldestFirstWithTheirNames)
{
    // The answer to a resource upload is the bare id, used below as picture.body, while a document
    // upload answers with a JSON array whose first entry holds the id.
    const ClientResult picture = Upload("/resource", WriteFile(files / "view 2.jpg", TinyJpeg()));
    ASSERT_EQ(picture.status, 201) << picture.body;
    // Seeded while the service runs, after an upload: the listing has to place it by the time it
    // was stored and not together with the seeds from the start.
    const std::string later = service->Seed(MakeFile("later model.ifc", 300));
    ASSERT_FALSE(later.empty());
    std::vector<std::string> documentIds;
    // The folders alternate f1, other, f1, so a listing of f1 has to skip the document in between.
    // The second folder is percent-encoded: "folder%26two%20three" stands for "folder&two three",
    // and without the encoding the & would end the parameter.
    for (const auto& [name, folderQuery] : {std::pair<std::string, std::string>{"plan.pdf", "f1"},
                                            {"Model Ä.ifc", "folder%26two%20three"},
                                            {"second.ifc", "f1"}}) {
        const ClientResult result = Upload("/document?folderId=" + folderQuery, MakeFile(name, 1000));
        ASSERT_EQ(result.status, 201) << name << ": " << result.body;
        documentIds.push_back(json::parse(result.body)[0]["id"]);
    }

    // Two seeds from the start, one upload and one later seed make four; the three documents must
    // not appear among the resources.
    const json resources = List("/resources");
    ASSERT_TRUE(resources.is_array() && resources.size() == 4) << resources;
    EXPECT_EQ(Members(resources, "id"),
              (std::vector<std::string>{service->SeededIds()[0], service->SeededIds()[1], picture.body, later}));
    EXPECT_EQ(Members(resources, "name"),
              (std::vector<std::string>{"SmallHouse.ifc", "snapshot.png", "view 2.jpg", "later model.ifc"}));
    EXPECT_EQ(Members(resources, "contentType"),
              (std::vector<std::string>{PlainBytes, "image/png", "image/jpeg", PlainBytes}));
    EXPECT_EQ(resources[0]["size"], std::filesystem::file_size(SmallHouse()));
    EXPECT_EQ(resources[2]["size"], TinyJpeg().size());
    for (std::size_t i = 0; i < resources.size(); ++i) {
        // The exact count makes a sixth member in the answer fail as well as a missing one.
        EXPECT_EQ(resources[i].size(), 5u) << "id, name, size, contentType, created: " << resources[i];
        EXPECT_TRUE(IsUtcTime(resources[i]["created"])) << resources[i];
        if (i > 0) {
            // The times are compared as text, which equals their order in time because the form
            // has a fixed width and is always UTC. The comparison is strict: two entries with the
            // same millisecond would fail.
            EXPECT_LT(resources[i - 1]["created"], resources[i]["created"]) << "in the order stored";
        }
    }

    const json folder = List("/documents?folderId=f1");
    ASSERT_TRUE(folder.is_array() && folder.size() == 2) << folder;
    // Of the three documents, numbers 0 and 2 went to f1.
    EXPECT_EQ(Members(folder, "id"), (std::vector<std::string>{documentIds[0], documentIds[2]}));
    EXPECT_EQ(Members(folder, "name"), (std::vector<std::string>{"plan.pdf", "second.ifc"}));
    EXPECT_EQ(Members(folder, "folderId"), (std::vector<std::string>{"f1", "f1"}));
    EXPECT_EQ(folder[0]["size"], 1000);
    EXPECT_EQ(folder[0]["contentType"], PlainBytes);
    EXPECT_TRUE(IsUtcTime(folder[0]["created"])) << folder[0];
    EXPECT_EQ(folder[0].size(), 6u) << "id, name, folderId, size, contentType, created: " << folder[0];

    // The query is encoded as in the upload, and the folderId in the listing has to come back
    // decoded.
    const json other = List("/documents?folderId=folder%26two%20three");
    ASSERT_EQ(other.size(), 1u) << other;
    EXPECT_EQ(other[0]["name"], "Model Ä.ifc");
    EXPECT_EQ(other[0]["folderId"], "folder&two three");
    // Without a folder the documents of both folders come in the order of their upload, and no
    // resource is among them.
    EXPECT_EQ(Members(List("/documents"), "id"), documentIds);
    // An unknown folder is no error: List expects status 200, and the answer is an empty array.
    EXPECT_EQ(List("/documents?folderId=no-such-folder"), json::array());
}

TEST_F(ServiceListing, ListingRequestsThatCannotBeAnsweredAreRefused)
{
    struct Case {
        const char* description;
        const char* method;
        std::string path;
        int status;
    };
    const Case cases[] = {
        // Leaving the folder out lists them all; an empty one is a mistake of the caller's.
        {"an empty folder id", "GET", "/documents?folderId=", 400},
        {"a listing is not an upload", "POST", "/documents?folderId=f", 405},
        {"a listing is not an upload", "POST", "/resources", 405},
        {"the listing has no members by path", "GET", "/resources/" + service->SeededIds()[0], 404},
    };
    for (const Case& c : cases) {
        ClientRequest request = Request(c.method, c.path);
        // The refused uploads carry a proper form part, so that the 405 can only be due to the
        // method on that path.
        if (request.method == "POST")
            request.filePath = MakeFile("a.ifc", 100);
        const ClientResult result = Perform(request);
        EXPECT_EQ(result.status, c.status) << c.description << ": " << c.path << " " << result.body;
    }
    EXPECT_TRUE(std::filesystem::is_empty(service->Root() + "/documents"));
    // The two are the seeds of the fixture.
    EXPECT_EQ(List("/resources").size(), 2u) << "nothing was stored";
}

// No seeds are set here, so that entry i of the listing belongs to case i of the table.
class ServiceThumbnail : public ServiceTest {};

TEST_F(ServiceThumbnail, TheContentTypeIsTheOneTheBytesShow)
{
    struct Case {
        const char* description;
        std::string bytes;
        const char* contentType;
    };
    // The PNG signature is eight bytes long, so seven of them are one too few. A JPEG file begins
    // with a two-byte start marker, and those two bytes alone do not suffice either. The "x" moves
    // a complete signature from offset 0 to 1, where it must not be found.
    const Case cases[] = {
        {"a PNG picture", TinyPng(), "image/png"},
        {"a JPEG picture", TinyJpeg(), "image/jpeg"},
        {"an IFC model", ReadFile(SmallHouse()), PlainBytes},
        // No picture, although every file here is named .png:
        {"a PNG signature cut short", TinyPng().substr(0, 7), PlainBytes},
        {"the JPEG start marker without the marker after it", TinyJpeg().substr(0, 2), PlainBytes},
        {"a PNG picture one byte in", "x" + TinyPng(), PlainBytes},
        {"no bytes", "", PlainBytes},
    };
    std::vector<std::string> ids;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        // The index keeps the file names apart, so that no case overwrites the file of an earlier
        // one.
        ids.push_back(service->Seed(WriteFile(files / ("case " + std::to_string(i) + ".png"), c.bytes)));
        const ClientResult result = Download(ids.back());
        EXPECT_EQ(result.status, 200) << c.description;
        EXPECT_EQ(result.Header("Content-Type").value_or("none"), c.contentType) << c.description;
        // The bytes come back unchanged whatever type was found; for the last case that means
        // status 200 with an empty body.
        EXPECT_EQ(result.body, c.bytes) << c.description;
    }
    const ClientResult listing = Perform(Request("GET", "/resources"));
    const json resources = json::parse(listing.body, nullptr, false);
    ASSERT_EQ(resources.size(), std::size(cases)) << listing.body;
    // The listing has to name the same type as the download did, for each case.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(resources[i]["id"], ids[i]) << cases[i].description;
        EXPECT_EQ(resources[i]["contentType"], cases[i].contentType) << cases[i].description;
    }
}

class ServicePageOrigin : public ServicePage {};

TEST_F(ServicePageOrigin, APreflightFromThePageOriginIsAnsweredWithoutAToken)
{
    const std::string id = service->Seed(WriteFile(files / "snapshot.png", TinyPng()));
    struct Case {
        std::string path;
        const char* method;
        const char* allowed;  // the methods the path is served for
    };
    // For each path the allowed methods are exactly the one it is served for, so a preflight for
    // the upload path "/resource" names POST and not GET.
    const Case cases[] = {
        {"/resource/" + id, "GET", "GET"},       {"/resources", "GET", "GET"},
        {"/documents?folderId=f", "GET", "GET"}, {"/document?folderId=f", "POST", "POST"},
        {"/resource", "POST", "POST"},
    };
    for (const Case& c : cases) {
        const ClientResult result = Perform(From({PageOrigin}, Preflight(c.method, c.path)));
        EXPECT_EQ(result.status, 204) << c.path << ": " << result.body;
        EXPECT_EQ(result.Header("Access-Control-Allow-Origin").value_or("none"), PageOrigin) << c.path;
        // Vary tells caches that the answer depends on the Origin header, so that one origin's
        // answer is not reused for another.
        EXPECT_EQ(result.Header("Vary").value_or("none"), "Origin") << c.path;
        EXPECT_EQ(result.Header("Access-Control-Allow-Methods").value_or("none"), c.allowed) << c.path;
        const std::string headers = result.Header("Access-Control-Allow-Headers").value_or("");
        // The header is a list of names, so each is searched for within it; the search minds upper
        // and lower case.
        EXPECT_NE(headers.find("Dornavel-Client-Id"), std::string::npos) << headers;
        EXPECT_NE(headers.find("X-Project-Authorization"), std::string::npos) << headers;
    }
    // An unknown path is still answered to the page's origin, so the 404 carries Allow-Origin, but
    // there are no methods to allow.
    const ClientResult unknown = Perform(From({PageOrigin}, Preflight("GET", "/nothing")));
    EXPECT_EQ(unknown.status, 404);
    EXPECT_EQ(unknown.Header("Access-Control-Allow-Origin").value_or("none"), PageOrigin);
    EXPECT_FALSE(unknown.Header("Access-Control-Allow-Methods"));
}

TEST_F(ServicePageOrigin, ThePageOriginsRequestsAreAnsweredToIt)
{
    const std::string id = service->Seed(WriteFile(files / "snapshot.png", TinyPng()));
    const ClientResult picture = Perform(From({PageOrigin}, Request("GET", "/resource/" + id)));
    EXPECT_EQ(picture.status, 200);
    EXPECT_EQ(picture.Header("Content-Type").value_or("none"), "image/png");
    EXPECT_EQ(picture.body, TinyPng());
    const ClientResult upload = Perform(From({PageOrigin}, UploadRequest("/resource", MakeFile("b.png", 10))));
    EXPECT_EQ(upload.status, 201);
    const ClientResult resources = Perform(From({PageOrigin}, Request("GET", "/resources")));
    EXPECT_EQ(resources.status, 200);
    // The seeded picture comes first and the upload second; the body of the upload's answer is its
    // id.
    EXPECT_EQ(Members(json::parse(resources.body), "id"), (std::vector<std::string>{id, upload.body}));
    const ClientResult documents = Perform(From({PageOrigin}, Request("GET", "/documents?folderId=f")));
    EXPECT_EQ(documents.status, 200);
    EXPECT_EQ(documents.body, "[]");
    // Pointers, so that the list does not copy the results with their bodies.
    for (const ClientResult* result : {&picture, &upload, &resources, &documents}) {
        EXPECT_EQ(result->Header("Access-Control-Allow-Origin").value_or("none"), PageOrigin) << result->body;
        EXPECT_EQ(result->Header("Vary").value_or("none"), "Origin") << result->body;
    }
}

TEST_F(ServicePageOrigin, RequestsFromAnotherOriginAreRefusedAndRecorded)
{
    const std::string id = service->Seed(WriteFile(files / "snapshot.png", TinyPng()));
    struct Case {
        const char* description;
        std::vector<std::string> origins;  // one Origin header each
    };
    const Case cases[] = {
        {"another port", {"http://127.0.0.1:4712"}},
        {"another scheme", {"https://127.0.0.1:4711"}},
        {"another name of the same host", {"http://localhost:4711"}},
        {"the page origin as a prefix", {"http://127.0.0.1:47110"}},
        // Browsers send neither of these for a page of the origin.
        {"a page without an origin of its own (sandboxed, or a file)", {"null"}},
        {"the origin with a path", {std::string(PageOrigin) + "/"}},
        // Which of them would the answer be for?
        {"the page origin twice", {PageOrigin, PageOrigin}},
        {"the page origin and another", {PageOrigin, "http://127.0.0.1:4712"}},
    };
    // Each case sends its three requests in this order; the check of the recorded requests below
    // relies on it.
    for (const Case& c : cases) {
        const ClientResult preflight = Perform(From(c.origins, Preflight("GET", "/resource/" + id)));
        const ClientResult listing = Perform(From(c.origins, Request("GET", "/resources")));
        const ClientResult upload = Perform(From(c.origins, UploadRequest("/resource", MakeFile("a.png", 100))));
        for (const ClientResult* result : {&preflight, &listing, &upload}) {
            EXPECT_EQ(result->status, 403) << c.description << ": " << result->body;
            EXPECT_FALSE(result->Header("Access-Control-Allow-Origin")) << c.description;
            EXPECT_FALSE(result->Header("Access-Control-Allow-Methods")) << c.description;
            EXPECT_EQ(result->Header("Vary").value_or("none"), "Origin") << c.description;
        }
        EXPECT_EQ(listing.body.find(id), std::string::npos) << c.description << ": " << listing.body;
    }
    const std::vector<ReceivedRequest> requests = service->Requests();
    // Eight cases with three requests each make 24. Request i belongs to case i / 3: request 7 is
    // the listing of case 2, the one from "localhost". Where a case sends two origins, the
    // recorded Header is compared with the first.
    ASSERT_EQ(requests.size(), 3 * std::size(cases));
    for (std::size_t i = 0; i < requests.size(); ++i) {
        EXPECT_EQ(requests[i].status, 403) << requests[i].target;
        EXPECT_EQ(requests[i].Header("Origin"), cases[i / 3].origins[0]) << requests[i].target;
        EXPECT_TRUE(requests[i].storedKind.empty()) << requests[i].target;
    }
    // Asked without an Origin and after the recorded requests were fetched, so it is not among the
    // 24. The one entry is the seeded picture.
    EXPECT_EQ(List("/resources").size(), 1u) << "nothing was stored";
}

TEST_F(ServicePageOrigin, ARefusedRequestMeetsNoFaultRule)
{
    ServiceFault once = ServiceFault::Status(503);
    once.times = 1;
    ASSERT_TRUE(service->SetFault("/v1/resources", once));
    // The origin is checked before the fault rules: this request gets 403 and leaves the single
    // 503 unused. The next request takes it, and the third gets the normal answer.
    EXPECT_EQ(Perform(From({"http://127.0.0.1:4712"}, Request("GET", "/resources"))).status, 403);
    const ClientResult faulted = Perform(From({PageOrigin}, Request("GET", "/resources")));
    EXPECT_EQ(faulted.status, 503) << "the rule is still there for the page's request";
    // A chosen answer carries the CORS headers too; without them a browser would hide the 503 from
    // the page.
    EXPECT_EQ(faulted.Header("Access-Control-Allow-Origin").value_or("none"), PageOrigin);
    EXPECT_EQ(Perform(From({PageOrigin}, Request("GET", "/resources"))).status, 200);
    const std::vector<ReceivedRequest> requests = service->Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].fault, "");
    EXPECT_EQ(requests[1].fault, "/v1/resources");
}

TEST_F(ServicePageOrigin, RequestsWithoutAnOriginAreAnsweredAsBefore)
{
    const std::string model = service->Seed(SmallHouse());
    const ClientResult document = Upload("/document?folderId=f", MakeFile("plan.pdf", 1000));
    const ClientResult resource = Upload("/resource", WriteFile(files / "snapshot.png", TinyPng()));
    const ClientResult download = Download(model);
    EXPECT_EQ(document.status, 201);
    EXPECT_EQ(resource.status, 201);
    EXPECT_EQ(download.status, 200);
    EXPECT_EQ(download.Header("Content-Type").value_or("none"), PlainBytes);
    // Preflight without From sends neither Origin nor token, so the service treats it as an
    // ordinary request and asks for the token first. The next request has the token and gets as
    // far as the method, which the path does not serve: 405.
    const ClientResult withoutToken = Perform(Preflight("GET", "/resource/" + model));
    EXPECT_EQ(withoutToken.status, 401) << "without an Origin an OPTIONS is no preflight";
    const ClientResult options = Perform(Request("OPTIONS", "/resource/" + model));
    EXPECT_EQ(options.status, 405);
    for (const ClientResult* result : {&document, &resource, &download, &withoutToken, &options})
        EXPECT_FALSE(HasCorsHeaders(*result)) << result->status << " " << result->body;
}

TEST_F(ServicePageOrigin, ThePagesRequestsNeedTheTokenInTheirHeaders)
{
    const std::string id = service->Seed(WriteFile(files / "snapshot.png", TinyPng()));
    const std::string token = service->Token();
    struct Case {
        const char* description;
        const char* method;
        std::string path;
        std::vector<std::string> headers;
    };
    // Each case lacks the token in its headers. Where ClientHeaderLine is sent, the client header
    // is present, so that the missing token alone has to cause the refusal. "bearer%20" decodes to
    // the same text as the header's value, yet the query must not count.
    const Case cases[] = {
        {"a listing without headers", "GET", "/resources", {}},
        {"a folder's listing without headers", "GET", "/documents?folderId=f", {}},
        {"a thumbnail without headers", "GET", "/resource/" + id, {}},
        {"an upload without headers", "POST", "/resource", {}},
        {"a thumbnail without the token", "GET", "/resource/" + id, {ClientHeaderLine()}},
        // A token in the address would end up in histories and logs: it opens nothing.
        {"the token in the query", "GET", "/resource/" + id + "?token=" + token, {ClientHeaderLine()}},
        {"the authorization in the query",
         "GET",
         "/resources?X-Project-Authorization=bearer%20" + token,
         {ClientHeaderLine()}},
    };
    for (const Case& c : cases) {
        ClientRequest request = Request(c.method, c.path);
        // Replaces the headers from Request, the token among them; From then adds the Origin to
        // what is left.
        request.headers = c.headers;
        if (request.method == "POST")
            request.filePath = MakeFile("a.png", 100);
        const ClientResult result = Perform(From({PageOrigin}, request));
        EXPECT_EQ(result.status, 401) << c.description;
        // The page can read the refusal and tell its user.
        EXPECT_EQ(result.Header("Access-Control-Allow-Origin").value_or("none"), PageOrigin) << c.description;
        // The refusal must not give away the id of the stored picture, not even for the listing
        // that would contain it.
        EXPECT_EQ(result.body.find(id), std::string::npos) << c.description;
    }
}

// Goes back to the default options, so the service has no accepted page origin.
class ServiceWithoutPageOrigin : public ServicePage {
protected:
    ServiceStandInOptions Options() override { return ServiceStandInOptions(); }
};

TEST_F(ServiceWithoutPageOrigin, RefusesEveryRequestThatCarriesAnOrigin)
{
    // The same origin that the other fixtures accept is refused here, for the request and for its
    // preflight, while a request without an Origin is served.
    EXPECT_EQ(Perform(From({PageOrigin}, Request("GET", "/resources"))).status, 403);
    EXPECT_EQ(Perform(From({PageOrigin}, Preflight("GET", "/resources"))).status, 403);
    EXPECT_EQ(Perform(Request("GET", "/resources")).status, 200);
}

}  // namespace
