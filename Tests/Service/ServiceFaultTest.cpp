// The faults that tests ask for, seen from a libcurl client: chosen answers, silence before the
// status line and in the middle of a body, answers cut off, refused connections.
#include "ServiceTestFixture.hpp"

#include <filesystem>
#include <thread>

namespace {

using namespace ServiceTesting;
using namespace std::chrono_literals;

// Three MiB, 3145728 bytes: far more than the 5000 bytes after which the stall tests pause, so
// that the pause falls inside the body, and the length that the cut test expects to see announced.
constexpr std::uint64_t DownloadSize = 3 * 1024 * 1024;

// Each test starts with one seeded resource: id addresses it in downloads, and the file at
// download is the copy whose checksum a whole transfer has to match.
class ServiceFaults : public ServiceTest {
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        // A fatal assertion in the base class returns only from the base class's SetUp, so this
        // function has to stop by itself before it uses the service.
        if (HasFatalFailure())
            return;
        download = MakeFile("model.ifc", DownloadSize);
        id = service->Seed(download);
        ASSERT_FALSE(id.empty());
    }

    std::string download;
    std::string id;
};

TEST_F(ServiceFaults, AChosenStatusAndBodyReplaceTheAnswerAndNothingIsStored)
{
    const std::string file = MakeFile("plan.pdf", 300000);
    struct Case {
        int status;
        std::string body;
    };
    // The first body has the shape of a real answer to a document upload, an array of objects with
    // an id, so a client would take it for a success although nothing was stored.
    const Case cases[] = {
        {200, "[{\"id\":\"d1\"}]"}, {201, ""}, {299, "ok"}, {300, "moved"}, {404, "no"}, {500, "oops"}};
    for (const Case& c : cases) {
        ASSERT_TRUE(service->SetFault("/v1/document", ServiceFault::Status(c.status, c.body)));
        const ClientResult result = Upload("/document?folderId=f", file);
        EXPECT_TRUE(result.Transferred()) << c.status << ": " << result.error;
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.body, c.body) << c.status;
    }
    // A chosen answer does not cut the upload short: all 300000 bytes are read and counted in the
    // one form part, while storedKind stays empty.
    for (const ReceivedRequest& request : service->Requests()) {
        EXPECT_EQ(request.fault, "/v1/document");
        EXPECT_TRUE(request.bodyComplete);
        ASSERT_EQ(request.parts.size(), 1u);
        EXPECT_EQ(request.parts[0].bytes, 300000u);
        EXPECT_TRUE(request.storedKind.empty());
    }
    // std::filesystem::is_empty throws for a path that does not exist, so the folder itself has to
    // be there even when no document was stored.
    EXPECT_TRUE(std::filesystem::is_empty(service->Root() + "/documents"));
}

TEST_F(ServiceFaults, AnInterimStatusAsTheAnswerEndsTheConnection)
{
    // The client takes 199 for an interim answer and waits for the real one; the connection
    // ending tells it there is none. It must not wait for the service's idle time-out.
    ASSERT_TRUE(service->SetFault("/v1/resource", ServiceFault::Status(199)));
    ClientRequest request = Request("POST", "/resource");
    request.filePath = MakeFile("a.png", 100);
    // A connection left open would show up after four seconds as CURLE_OPERATION_TIMEDOUT, the one
    // code that the check below rejects.
    request.timeout = 4s;
    const ClientResult result = Perform(request);
    EXPECT_NE(result.code, CURLE_OPERATION_TIMEDOUT) << result.error;
    // libcurl may end this transfer with or without an error; what must not happen is a completed
    // transfer that reports a final status.
    EXPECT_FALSE(result.Transferred() && result.status >= 200) << result.status;
}

TEST_F(ServiceFaults, ADelaySendsNothingBeforeTheStatusLineThenAnswers)
{
    // Ten seconds of delay against the client's 1.5 leave no doubt which limit is reached first.
    ASSERT_TRUE(service->SetFault("/v1/resource/*", ServiceFault::Delay(10s)));
    ClientRequest impatient = Request("GET", "/resource/" + id);
    impatient.timeout = 1500ms;
    const ClientResult cut = Perform(impatient);
    EXPECT_EQ(cut.code, CURLE_OPERATION_TIMEDOUT) << cut.error;
    EXPECT_EQ(cut.status, 0) << "no status line may arrive";
    EXPECT_EQ(cut.bytesReceived, 0u);

    // This rule has to take the place of the ten-second one for the same path; the answer then
    // comes late but whole.
    ASSERT_TRUE(service->SetFault("/v1/resource/*", ServiceFault::Delay(300ms)));
    const ClientResult late = Download(id);
    EXPECT_TRUE(late.Transferred()) << late.error;
    EXPECT_EQ(late.status, 200);
    EXPECT_EQ(late.checksum, FileChecksum(download));
}

TEST_F(ServiceFaults, AStallSendsNothingAfterTheChosenBytesThenTheRest)
{
    // With 0 the head arrives and no byte of the body; with 5000 the client holds exactly the
    // first 5000 bytes when its time runs out.
    for (const std::uint64_t after : {std::uint64_t(0), std::uint64_t(5000)}) {
        ASSERT_TRUE(service->SetFault("/v1/resource/*", ServiceFault::Stall(10s, after)));
        ClientRequest impatient = Request("GET", "/resource/" + id);
        impatient.timeout = 1500ms;
        const ClientResult stalled = Perform(impatient);
        EXPECT_EQ(stalled.code, CURLE_OPERATION_TIMEDOUT) << after << ": " << stalled.error;
        EXPECT_EQ(stalled.status, 200) << after << ": the head comes before the stall";
        EXPECT_EQ(stalled.bytesReceived, after);
    }
    ASSERT_TRUE(service->SetFault("/v1/resource/*", ServiceFault::Stall(300ms, 5000)));
    const ClientResult whole = Download(id);
    EXPECT_TRUE(whole.Transferred()) << whole.error;
    EXPECT_EQ(whole.checksum, FileChecksum(download));
}

TEST_F(ServiceFaults, HeldRequestsAnswerWhenReleased)
{
    // Many uploads in flight at once, for as long as the test needs them there.
    constexpr std::size_t Uploads = 8;
    ASSERT_TRUE(service->SetFault("/v1/resource", ServiceFault::Delay(std::chrono::minutes(10))));
    const std::string file = MakeFile("snapshot.png", 50000);
    // Sized before the threads start, so that each thread writes its own element without a lock
    // and no element moves; the results are read only after the joins.
    std::vector<ClientResult> results(Uploads);
    std::vector<std::thread> threads;
    // The index is captured by value because the loop goes on changing it while the threads run.
    for (std::size_t i = 0; i < Uploads; ++i)
        threads.emplace_back([&, i] { results[i] = Upload("/resource", file); });
    const bool arrived = service->WaitForRequests(Uploads);
    // Taken before the release, so that done tells how each request stood while the delay held it.
    std::vector<ReceivedRequest> held = service->Requests();
    ASSERT_TRUE(service->Release());
    for (std::thread& thread : threads)
        thread.join();

    // Checked only now that the threads are joined: a fatal failure returns at once, and
    // destroying a std::thread that is still joinable ends the program.
    ASSERT_TRUE(arrived);
    for (const ReceivedRequest& request : held)
        EXPECT_FALSE(request.done) << "answered before the release";
    for (const ClientResult& result : results) {
        EXPECT_TRUE(result.Transferred()) << result.error;
        EXPECT_EQ(result.status, 201);
    }
}

TEST_F(ServiceFaults, ACutClosesTheConnectionWithFewerBytesThanAnnounced)
{
    // The last value leaves out a single byte: 3145728 announced, 3145727 received. libcurl
    // reports CURLE_PARTIAL_FILE when the connection ends before the announced length.
    for (const std::uint64_t after : {std::uint64_t(0), std::uint64_t(1000), DownloadSize - 1}) {
        ASSERT_TRUE(service->SetFault("/v1/resource/*", ServiceFault::CutAfter(after)));
        const ClientResult result = Download(id);
        EXPECT_EQ(result.code, CURLE_PARTIAL_FILE) << after << ": " << result.error;
        EXPECT_EQ(result.status, 200);
        EXPECT_EQ(result.contentLength, std::int64_t(DownloadSize));
        EXPECT_EQ(result.bytesReceived, after);
    }
    // An upload's answer likewise: the document is stored, its answer does not arrive whole.
    ASSERT_TRUE(service->SetFault("/v1/document", ServiceFault::CutAfter(5)));
    const ClientResult upload = Upload("/document?folderId=f", MakeFile("a.ifc", 100));
    EXPECT_EQ(upload.code, CURLE_PARTIAL_FILE) << upload.error;
    EXPECT_EQ(upload.body.size(), 5u);

    // Three downloads and one upload make four requests, so index 3 is the upload. A cut answer
    // still counts as answered, with done set.
    const std::vector<ReceivedRequest> requests = service->AnsweredRequests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[3].storedKind, "document");
    for (const ReceivedRequest& request : requests)
        EXPECT_TRUE(request.done);
}

TEST_F(ServiceFaults, RefusedConnectionsUntilAcceptedAgain)
{
    ASSERT_TRUE(service->RefuseConnections());
    const ClientResult refused = Download(id);
    EXPECT_EQ(refused.code, CURLE_COULDNT_CONNECT) << refused.error;
    // Commands still get through while connections are refused, so the test can ask for the state
    // and then undo it.
    EXPECT_EQ(service->Command("info")["accepting"], false);

    ASSERT_TRUE(service->AcceptConnections());
    const ClientResult accepted = Download(id);
    EXPECT_TRUE(accepted.Transferred()) << accepted.error;
    EXPECT_EQ(accepted.checksum, FileChecksum(download));
    EXPECT_EQ(service->Requests().size(), 1u) << "a refused connection brings no request";
}

TEST_F(ServiceFaults, RulesApplyByPathMethodAndCount)
{
    ASSERT_TRUE(service->SetFault("/v1/*", ServiceFault::Status(503)));
    ServiceFault once = ServiceFault::Status(500);
    once.times = 1;
    ASSERT_TRUE(service->SetFault("/v1/resource/*", once));
    ServiceFault posts = ServiceFault::Status(418);
    posts.method = "POST";
    ASSERT_TRUE(service->SetFault("/v1/resource", posts));

    EXPECT_EQ(Download(id).status, 500) << "the longer prefix wins";
    EXPECT_EQ(Download(id).status, 503) << "a rule for one request is gone after it";
    EXPECT_EQ(Upload("/resource", download).status, 418) << "the exact path wins";
    EXPECT_EQ(Perform(Request("GET", "/resource")).status, 503) << "the exact rule is for POST only";
    ASSERT_TRUE(service->ClearFaults());
    EXPECT_EQ(Download(id).status, 200);
}

TEST_F(ServiceFaults, MalformedRulesAreRefused)
{
    for (const std::string command :
         {"fault /v1/resource {\"status\":50}", "fault /v1/resource {\"delayMs\":-1}",
          "fault /v1/resource {\"body\":\"x\"}", "fault /v1/resource {\"stallAfterBytes\":3}",
          "fault /v1/resource {\"times\":0}", "fault /v1/resource {\"colour\":1}", "fault /v1/resource [1]",
          "fault /v1/resource {", "fault resource {}"}) {
        const nlohmann::json answer = service->Command(command);
        // The default is true, so an answer without "ok" fails the check instead of passing as a
        // refusal; a missing "error" likewise counts as empty text below.
        EXPECT_EQ(answer.value("ok", true), false) << command;
        EXPECT_TRUE(answer.value("error", std::string()).size() > 0) << command;
    }
    EXPECT_EQ(Download(id).status, 200);
}

}  // namespace
