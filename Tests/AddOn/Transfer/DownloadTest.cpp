// The model download: the request, the file put in place only when the whole answer arrived with
// a success status, a temporary file of its own that never stays behind, a model already there
// kept without a request, and parallel downloads into one folder.
#include "TransferFixture.hpp"

#include "Palette/Settings.hpp"
#include "Transfer/ImportIFC.hpp"

#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <memory>

#include <unistd.h>

namespace {

using namespace TransferTesting;
namespace fs = std::filesystem;

std::string FileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::vector<std::string> FolderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class DownloadTest : public TransferTest {
protected:
    void SetUp() override
    {
        TransferTest::SetUp();
        models = *tempRoot / "resources";
        fs::create_directories(models);
        source = MakeFile("source.ifc", 200 * 1024 + 3);
        resourceId = Service().Seed(source);
        ASSERT_FALSE(resourceId.empty());
    }

    std::string models;
    std::string source;
    std::string resourceId;
};

TEST_F(DownloadTest, TheResourceIsFetchedWithBothHeadersAndStoredWhole)
{
    const std::string target = models + "/House-V3.ifc";
    RunToEnd(new ImportIFC(Token(), GS::UniString(resourceId), GS::UniString(target)), "resourceThread");

    const std::vector<ServiceTesting::ReceivedRequest> requests = Service().Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/v1/resource/" + resourceId);
    EXPECT_EQ(
        requests[0].HeaderLines({"Dornavel-Client-Id", "X-Project-Authorization"}),
        (std::vector<std::string>{ServiceTesting::ClientHeaderLine(), "X-Project-Authorization: bearer <token>"}));
    EXPECT_EQ(FileBytes(target), FileBytes(source));
    EXPECT_EQ(FolderEntries(models), std::vector<std::string>{"House-V3.ifc"}) << "no temporary file is left";
    EXPECT_TRUE(TakeCallBacks().empty()) << "a download sends no call-back";
}

TEST_F(DownloadTest, AModelAlreadyThereIsKeptAndNothingIsRequested)
{
    const std::string target = models + "/House-V3.ifc";
    std::ofstream(target) << "kept";
    auto* job = new ImportIFC(Token(), GS::UniString(resourceId), GS::UniString(target));
    const std::shared_ptr<const DownloadOutcome> outcome = job->GetOutcome();
    RunToEnd(job);
    EXPECT_TRUE(Service().Requests().empty());
    EXPECT_EQ(FileBytes(target), "kept");
    EXPECT_EQ(outcome->result, DownloadOutcome::AlreadyThere);
    EXPECT_TRUE(outcome->Arrived());
}

TEST_F(DownloadTest, OnlyAWholeAnswerWithASuccessStatusBecomesTheModel)
{
    // Every answer but a whole one with a 2xx status leaves neither the target nor a temporary
    // file, and the outcome says why, for the user.
    DornavelConfigureTransfers(1000);
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* model;  // the stored model's content; null: no model
        std::string resource;
        DownloadOutcome::Result outcome;
        long status;  // the HTTP status the outcome holds
    };
    auto answer = [&](int status, const char* body) {
        return [this, status, body] {
            ASSERT_TRUE(Service().SetFault("/v1/resource/*", ServiceFault::Status(status, body)));
        };
    };
    ServiceFault cut;
    cut.cutAfterBytes = 1000;
    const Case cases[] = {
        {"200", answer(200, "model 200"), "model 200", resourceId, DownloadOutcome::Stored, 200},
        {"201", answer(201, "model 201"), "model 201", resourceId, DownloadOutcome::Stored, 201},
        {"299", answer(299, "model 299"), "model 299", resourceId, DownloadOutcome::Stored, 299},
        {"empty body", answer(200, ""), "", resourceId, DownloadOutcome::Stored, 200},
        // An interim status: libcurl waits for the final one, which never comes.
        {"199", answer(199, "interim"), nullptr, resourceId, DownloadOutcome::ConnectionFailed, 199},
        {"300", answer(300, "choose"), nullptr, resourceId, DownloadOutcome::Refused, 300},
        {"403: not allowed", answer(403, "forbidden"), nullptr, resourceId, DownloadOutcome::Refused, 403},
        {"404: an error page", answer(404, "no such resource"), nullptr, resourceId, DownloadOutcome::NotFound, 404},
        {"410: gone", answer(410, "gone"), nullptr, resourceId, DownloadOutcome::NotFound, 410},
        {"500: an error page", answer(500, "an error page"), nullptr, resourceId, DownloadOutcome::Refused, 500},
        {"refused connection", [this] { ASSERT_TRUE(Service().RefuseConnections()); }, nullptr, resourceId,
         DownloadOutcome::ConnectionFailed, 0},
        // The status came, the body did not: no whole answer.
        {"cut off after 1000 bytes", [&] { ASSERT_TRUE(Service().SetFault("/v1/resource/*", cut)); }, nullptr,
         resourceId, DownloadOutcome::ConnectionFailed, 200},
        {"stalled after 1000 bytes",
         [this] {
             ASSERT_TRUE(Service().SetFault("/v1/resource/*", ServiceFault::Stall(std::chrono::minutes(10), 1000)));
         },
         nullptr, resourceId, DownloadOutcome::ConnectionFailed, 200},
        {"an unknown resource", [] {}, nullptr, "no-such-resource", DownloadOutcome::NotFound, 404},
        // A "/" in the id stays inside the path segment, so it names no other resource.
        {"an id with a slash", [] {}, nullptr, "../" + resourceId, DownloadOutcome::NotFound, 404},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Service().ClearFaults());
        c.arrange();
        const std::string target = models + "/Model-V1.ifc";
        auto* job = new ImportIFC(Token(), GS::UniString(c.resource), GS::UniString(target));
        const std::shared_ptr<const DownloadOutcome> outcome = job->GetOutcome();
        RunToEnd(job);
        EXPECT_EQ(outcome->result, c.outcome);
        EXPECT_EQ(outcome->status, c.status);
        EXPECT_EQ(outcome->Arrived(), c.model != nullptr);
        ASSERT_TRUE(Service().AcceptConnections());
        Service().Release();
        if (c.model != nullptr) {
            EXPECT_EQ(FolderEntries(models), std::vector<std::string>{"Model-V1.ifc"});
            EXPECT_EQ(FileBytes(target), c.model);
            fs::remove(target);
        } else {
            EXPECT_TRUE(FolderEntries(models).empty()) << FolderEntries(models).front();
        }
        EXPECT_TRUE(TakeCallBacks().empty());
    }
    DornavelConfigureTransfers(60000);
}

TEST_F(DownloadTest, TwoDownloadsOfOneModelLeaveItOnceAndWhole)
{
    const std::string target = models + "/House-V3.ifc";
    // Both are in flight before either has a model; the host's rename refuses the later one.
    ASSERT_TRUE(Service().SetFault("/v1/resource/*", ServiceFault::Delay(std::chrono::minutes(10))));
    Start(new ImportIFC(Token(), GS::UniString(resourceId), GS::UniString(target)), "first");
    Start(new ImportIFC(Token(), GS::UniString(resourceId), GS::UniString(target)), "second");
    ASSERT_TRUE(Service().WaitForRequests(2));
    ASSERT_TRUE(Service().Release());
    WaitForJobs();
    EXPECT_EQ(FileBytes(target), FileBytes(source));
    EXPECT_EQ(FolderEntries(models), std::vector<std::string>{"House-V3.ifc"}) << "the later copy is removed";
}

TEST_F(DownloadTest, ParallelDownloadsIntoOneFolderEachWriteAFileOfTheirOwn)
{
    constexpr int Count = 12;
    std::vector<std::string> sources;
    std::vector<std::string> ids;
    for (int i = 0; i < Count; ++i) {
        sources.push_back(MakeFile("model-" + std::to_string(i) + ".ifc", 64 * 1024 + 101 * i));
        ids.push_back(Service().Seed(sources.back()));
    }
    // Every answer waits until all downloads are in flight, so they all write at once.
    ASSERT_TRUE(Service().SetFault("/v1/resource/*", ServiceFault::Delay(std::chrono::minutes(10))));
    for (int i = 0; i < Count; ++i)
        Start(
            new ImportIFC(Token(), GS::UniString(ids[i]), GS::UniString(models + "/M" + std::to_string(i) + "-V1.ifc")),
            ids[i].c_str());
    ASSERT_TRUE(Service().WaitForRequests(Count));
    EXPECT_EQ(FolderEntries(models).size(), std::size_t(Count)) << "one temporary file per download";
    ASSERT_TRUE(Service().Release());
    WaitForJobs();

    std::vector<std::string> expected;
    for (int i = 0; i < Count; ++i) {
        const std::string name = "M" + std::to_string(i) + "-V1.ifc";
        expected.push_back(name);
        EXPECT_EQ(FileBytes(models + "/" + name), FileBytes(sources[i])) << name;
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FolderEntries(models), expected) << "no temporary file is left";
}

TEST_F(DownloadTest, AServiceWhoseCertificateIsNotTrustedIsNamedSo)
{
    HostTesting::TemporaryFolder tls("dornavel-tls");
    ServiceTesting::ServiceStandInOptions options;
    std::string error;
    ASSERT_TRUE(ServiceTesting::MakeSelfSignedCertificate(tls.Path(), &options, &error)) << error;
    options.seeds = {source};
    ServiceStandIn secure(options);
    ASSERT_TRUE(secure.IsRunning()) << secure.Error();
    DornavelConfigure(nullptr, secure.BaseURL().c_str());

    const std::string target = models + "/House-V3.ifc";
    auto* job =
        new ImportIFC(GS::UniString(secure.Token()), GS::UniString(secure.SeededIds()[0]), GS::UniString(target));
    const std::shared_ptr<const DownloadOutcome> outcome = job->GetOutcome();
    RunToEnd(job);
    EXPECT_EQ(outcome->result, DownloadOutcome::CertificateNotTrusted) << "libcurl said " << outcome->curlCode;
    EXPECT_EQ(outcome->status, 0);
    EXPECT_TRUE(FolderEntries(models).empty());
}

TEST_F(DownloadTest, AnAnswerThatCannotBeStoredIsNamedSoAndLeavesNothing)
{
    struct Case {
        const char* name;
        std::string target;
        DownloadOutcome::Result outcome;
    };
    const Case cases[] = {
        // No folder to hold the temporary file: nothing is requested.
        {"the target's folder is missing", models + "/missing/House-V3.ifc", DownloadOutcome::NotStored},
        // The model arrived but cannot take its name: a folder of that name is the user's.
        {"a folder holds the target's name", models + "/Folder-V1.ifc", DownloadOutcome::NotStored},
    };
    fs::create_directories(models + "/Folder-V1.ifc");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* job = new ImportIFC(Token(), GS::UniString(resourceId), GS::UniString(c.target));
        const std::shared_ptr<const DownloadOutcome> outcome = job->GetOutcome();
        RunToEnd(job);
        EXPECT_EQ(outcome->result, c.outcome);
        EXPECT_EQ(FolderEntries(models), std::vector<std::string>{"Folder-V1.ifc"}) << "no temporary file is left";
    }
    EXPECT_EQ(Service().Requests().size(), 1u) << "only the model with a folder was requested";

    // A token that would end its header line is never sent.
    auto* job = new ImportIFC(GS::UniString("token\r\nX-Other: 1"), GS::UniString(resourceId),
                              GS::UniString(models + "/House-V3.ifc"));
    const std::shared_ptr<const DownloadOutcome> outcome = job->GetOutcome();
    RunToEnd(job);
    EXPECT_EQ(outcome->result, DownloadOutcome::NotSent);
    EXPECT_EQ(Service().Requests().size(), 1u);
}

// Temporary model files are known by their name and the process that made them, so that the
// leftovers of a process that has ended can be told from the files of one that still writes.
TEST(TempIfcFileNames, NameTheirProcessAndNothingElseIsTakenForOne)
{
    const IO::Location folder(GS::UniString("/tmp/models"));
    const IO::Location first = MakeTempIfcFileLocation(folder);
    const IO::Location second = MakeTempIfcFileLocation(folder);
    EXPECT_NE(first, second);
    EXPECT_EQ(first.GetParent(), folder);
    IO::Name name;
    ASSERT_EQ(first.GetLastLocalName(&name), NoError);
    long process = 0;
    ASSERT_TRUE(ReadTempIfcFileProcess(name.ToString(), &process)) << name.ToString().ToUtf8();
    EXPECT_EQ(process, long(getpid()));
    EXPECT_TRUE(MakeTempIfcFileLocation(IO::Location()).IsEmpty());

    struct Case {
        const char* name;
        long process;  // 0: not a temporary model file
    };
    const Case cases[] = {
        {"TempIfcFile-4242-1.part", 4242},
        {"TempIfcFile-7-123456.part", 7},
        {"TempIfcFile.ifc", 0},                 // the single temporary name of older downloads: not ours to judge
        {"TempIfcFile-4242.part", 0},           // no serial number
        {"TempIfcFile--1.part", 0},             // no process
        {"TempIfcFile-0-1.part", 0},            // 0 is no process (and would name every process of the group)
        {"TempIfcFile-4242-1.part.ifc", 0},     // another extension
        {"TempIfcFile-42a-1.part", 0},          // not a number
        {"TempIfcFile-12345678901-1.part", 0},  // longer than any process id
        {"House-V3.ifc", 0},
    };
    for (const Case& c : cases) {
        long read = 0;
        EXPECT_EQ(ReadTempIfcFileProcess(GS::UniString(c.name), &read), c.process != 0) << c.name;
        if (c.process != 0) {
            EXPECT_EQ(read, c.process) << c.name;
        }
    }
}

}  // namespace
