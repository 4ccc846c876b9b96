// The reference page's requests from a real browser: a page of the page origin lists the service's
// resources and shows a thumbnail through an object URL, with the token only in the request
// headers; a page of another origin gets nothing.
#include "ChromiumTestSupport.hpp"
#include "ServiceClient.hpp"
#include "ServiceStandIn.hpp"
#include "TestPictures.hpp"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace {

using namespace ServiceTesting;
using nlohmann::json;

class ServicePageInBrowser : public ChromiumTest {
protected:
    void SetUp() override
    {
        ChromiumTest::SetUp();
        if (HasFatalFailure())
            return;
        pageServer = ChromiumTesting::StartServer();
        otherServer = ChromiumTesting::StartServer();
        for (Emulator::StaticFileServer* server : {pageServer.get(), otherServer.get()})
            server->AddPage("/page.html", "<!DOCTYPE html><html><body>page</body></html>");
        ServiceStandInOptions options;
        // The page server's address as it prints it, "http://127.0.0.1:PORT/".
        options.pageOrigins = {pageServer->GetBaseURL()};
        options.seeds = {WriteFile(files / "snapshot.png", TinyPng())};
        service = std::make_unique<ServiceStandIn>(options);
        ASSERT_TRUE(service->IsRunning()) << service->Error();
    }

    void Open(const Emulator::StaticFileServer& server)
    {
        page = OpenPage();
        page->LoadURL(GS::UniString(server.GetBaseURL() + "page.html"));
        ASSERT_TRUE(page->WaitForLoad()) << page->GetState();
    }

    // The expression's JSON value, or "error: TEXT".
    json Eval(const std::string& expression) { return ChromiumTesting::Evaluate(*page, expression); }

    // A fetch of PATH below the service's base URL as the page makes it, the token in its headers
    // when WITHTOKEN, then THEN applied to the Response; failures become "failed: MESSAGE".
    std::string Fetch(const std::string& path, bool withToken, const std::string& then) const
    {
        const std::string headers = withToken ? "{'Dornavel-Client-Id': 'Dornavel Plugin Archicad', "
                                                "'X-Project-Authorization': 'bearer " +
                                                    service->Token() + "'}"
                                              : "{}";
        return "fetch('" + service->BaseURL() + path + "', {headers: " + headers + "}).then(" + then +
               ", error => 'failed: ' + error.message)";
    }

    ScratchFolder files;
    std::unique_ptr<Emulator::StaticFileServer> pageServer;
    std::unique_ptr<Emulator::StaticFileServer> otherServer;
    std::unique_ptr<ServiceStandIn> service;
    std::unique_ptr<Emulator::ChromiumBrowser> page;
};

TEST_F(ServicePageInBrowser, ThePageListsTheResourcesAndShowsAThumbnail)
{
    Open(*pageServer);
    ASSERT_FALSE(HasFatalFailure());
    const std::string id = service->SeededIds()[0];

    const json listing = Eval(Fetch("/resources", true, "response => response.json()"));
    ASSERT_TRUE(listing.is_array() && listing.size() == 1) << listing;
    EXPECT_EQ(listing[0]["id"], id);
    EXPECT_EQ(listing[0]["name"], "snapshot.png");
    EXPECT_EQ(listing[0]["contentType"], "image/png");

    // The picture through an object URL, so that the token stays in the request's headers.
    const json shown = Eval(Fetch("/resource/" + id, true, R"(response => response.blob().then(blob => {
        const image = new Image();
        image.src = URL.createObjectURL(blob);
        return image.decode().then(() => [blob.type, image.naturalWidth, image.naturalHeight]);
    }))"));
    EXPECT_EQ(shown, json::array({"image/png", 2, 2}));

    // Without the token the page can still read the refusal.
    EXPECT_EQ(Eval(Fetch("/resources", false, "response => response.status")), json(401));

    const std::vector<ReceivedRequest> requests = service->Requests();
    ASSERT_EQ(requests.size(), 5u) << "a preflight before each of the two requests with the headers, and the third";
    for (const ReceivedRequest& request : requests) {
        EXPECT_EQ(request.Header("Origin").value_or("none") + "/", pageServer->GetBaseURL()) << request.target;
        EXPECT_EQ(request.target.find(service->Token()), std::string::npos) << request.target;
    }
    EXPECT_EQ(requests[0].method, "OPTIONS");
    EXPECT_EQ(requests[0].status, 204);
    EXPECT_EQ(requests[1].Header("X-Project-Authorization"), "bearer <token>");
}

TEST_F(ServicePageInBrowser, APageOfAnotherOriginGetsNothing)
{
    Open(*otherServer);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(Eval(Fetch("/resources", true, "response => response.json()")), json("failed: Failed to fetch"));
    EXPECT_EQ(Eval(Fetch("/resources", false, "response => response.status")), json("failed: Failed to fetch"));

    const std::vector<ReceivedRequest> requests = service->Requests();
    ASSERT_FALSE(requests.empty());
    for (const ReceivedRequest& request : requests) {
        EXPECT_EQ(request.status, 403) << request.method << " " << request.target;
        EXPECT_EQ(request.Header("Origin").value_or("none") + "/", otherServer->GetBaseURL()) << request.target;
    }
}

}  // namespace
