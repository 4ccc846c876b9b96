// The client and authorization headers: every request without both, exactly, is refused, and the
// token never shows in what the service prints.
#include "ServiceTestFixture.hpp"

#include <filesystem>

namespace {

using namespace ServiceTesting;

// Sends requests with missing, altered or complete client and authorization headers and checks
// both ends: the answer that Perform() brings back, and the service's own record of the request
// from Requests(). The first test also looks into the service's storage folders, so a refused
// upload that still left a file behind would show. The last one turns to the records themselves,
// searching them for tokens sent in several places.
class ServiceAuthorization : public ServiceTest {};

TEST_F(ServiceAuthorization, RequestsWithoutTheRightHeadersAre401AndStoreNothing)
{
    const std::string token = service->Token();
    const std::string file = MakeFile("a.ifc", 5000);
    // Gives the GET path below an entry that really exists, so its 401 comes from the headers and
    // not from a missing resource.
    const std::string seeded = service->Seed(file);
    ASSERT_FALSE(seeded.empty());
    struct Case {
        const char* description;
        std::vector<std::string> headers;
    };
    // The token with "x" added and the token without its last character catch a comparison that
    // stops at the shorter of the two texts.
    const Case cases[] = {
        {"no headers", {}},
        {"only the client header", {ClientHeaderLine()}},
        {"only the authorization header", {AuthorizationHeaderLine(token)}},
        {"a wrong token", {ClientHeaderLine(), AuthorizationHeaderLine(token + "x")}},
        {"a token prefix", {ClientHeaderLine(), AuthorizationHeaderLine(token.substr(0, token.size() - 1))}},
        {"another client", {"Dornavel-Client-Id: Dornavel Plugin Revit", AuthorizationHeaderLine(token)}},
        {"another scheme", {ClientHeaderLine(), "X-Project-Authorization: Bearer " + token}},
        {"two spaces", {ClientHeaderLine(), "X-Project-Authorization: bearer  " + token}},
        {"two authorization headers",
         {ClientHeaderLine(), AuthorizationHeaderLine(token), AuthorizationHeaderLine("other")}},
    };
    // Nine cases on four paths make 36 requests. The unknown path is among them because it too
    // must answer 401, which shows that the headers are judged before the path.
    for (const Case& c : cases) {
        for (const std::string& path : {std::string("/document?folderId=f"), std::string("/resource"),
                                        "/resource/" + seeded, std::string("/unknown")}) {
            // The prefix tested ends in a slash, so "/resource/<id>" becomes a GET while plain
            // "/resource" stays a POST with the 5000-byte file.
            ClientRequest request = Request(path.rfind("/resource/", 0) == 0 ? "GET" : "POST", path);
            // Replaces whatever headers Request() filled in, so that the case alone decides what
            // is sent.
            request.headers = c.headers;
            if (request.method == "POST")
                request.filePath = file;
            const ClientResult result = Perform(request);
            EXPECT_TRUE(result.Transferred()) << c.description << " " << path << ": " << result.error;
            EXPECT_EQ(result.status, 401) << c.description << " " << path;
        }
    }
    for (const ReceivedRequest& request : service->Requests()) {
        EXPECT_FALSE(request.authorized) << request.target;
        EXPECT_TRUE(request.storedKind.empty()) << request.target;
        // The body is still read whole, so the client sees the answer and not a broken upload.
        EXPECT_TRUE(request.bodyComplete) << request.target;
    }
    EXPECT_TRUE(std::filesystem::is_empty(service->Root() + "/documents"));
    // The one entry left is the seeded file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(service->Root() + "/resources"),
                            std::filesystem::directory_iterator()),
              1);
}

TEST_F(ServiceAuthorization, HeaderNamesAnyCaseAreAccepted)
{
    ClientRequest request = Request("POST", "/resource");
    request.filePath = MakeFile("a.png", 10);
    // The names change case but the values do not.
    request.headers = {"dornavel-client-id: Dornavel Plugin Archicad",
                       "x-project-authorization: bearer " + service->Token()};
    EXPECT_EQ(Perform(request).status, 201);
}

TEST_F(ServiceAuthorization, TheTokenNeverAppearsInTheRecords)
{
    const std::string token = service->Token();
    // The valid token travels in the query, in an unrelated header and in the authorization
    // header, since a record could leak it from any of the three.
    ClientRequest right = Request("POST", "/document?folderId=" + token);
    right.filePath = MakeFile("a.ifc", 10);
    right.headers.push_back("X-Echo: " + token);
    ASSERT_EQ(Perform(right).status, 201);
    ClientRequest wrong = Request("GET", "/resource/x");
    wrong.headers = {ClientHeaderLine(), AuthorizationHeaderLine("other-secret")};
    ASSERT_EQ(Perform(wrong).status, 401);

    // Searches the whole answer as text, so a token in a field this test does not know about is
    // found too.
    const std::string printed = service->Command("requests").dump();
    EXPECT_EQ(printed.find(token), std::string::npos) << printed;
    EXPECT_EQ(printed.find("other-secret"), std::string::npos) << printed;
    const std::vector<ReceivedRequest> requests = service->Requests();
    ASSERT_EQ(requests.size(), 2u);
    // The valid token is replaced where it stands and the text around it stays, whereas the
    // refused authorization value is replaced whole, its scheme included.
    EXPECT_EQ(requests[0].Header("X-Project-Authorization"), "bearer <token>");
    EXPECT_EQ(requests[0].Header("X-Echo"), "<token>");
    EXPECT_EQ(requests[0].query, "folderId=<token>");
    EXPECT_EQ(requests[1].Header("X-Project-Authorization"), "<redacted>");
}

}  // namespace
