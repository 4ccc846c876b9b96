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
    RunToEnd(new ImportIFC(Token(), GS::UniString(resourceId), GS::UniString(target)));
    EXPECT_TRUE(Service().Requests().empty());
    EXPECT_EQ(FileBytes(target), "kept");
}

TEST_F(DownloadTest, OnlyAWholeAnswerWithASuccessStatusBecomesTheModel)
{
    // Every answer but a whole one with a 2xx status leaves neither the target nor a temporary file.
    DornavelConfigureTransfers(1000);
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* model;  // the stored model's content; null: no model
        std::string resource;
    };
    auto answer = [&](int status, const char* body) {
        return [this, status, body] {
            ASSERT_TRUE(Service().SetFault("/v1/resource/*", ServiceFault::Status(status, body)));
        };
    };
    ServiceFault cut;
    cut.cutAfterBytes = 1000;
    const Case cases[] = {
        {"200", answer(200, "model 200"), "model 200", resourceId},
        {"201", answer(201, "model 201"), "model 201", resourceId},
        {"299", answer(299, "model 299"), "model 299", resourceId},
        {"empty body", answer(200, ""), "", resourceId},
        {"199", answer(199, "interim"), nullptr, resourceId},
        {"300", answer(300, "choose"), nullptr, resourceId},
        {"404: an error page", answer(404, "no such resource"), nullptr, resourceId},
        {"500: an error page", answer(500, "an error page"), nullptr, resourceId},
        {"refused connection", [this] { ASSERT_TRUE(Service().RefuseConnections()); }, nullptr, resourceId},
        {"cut off after 1000 bytes", [&] { ASSERT_TRUE(Service().SetFault("/v1/resource/*", cut)); }, nullptr,
         resourceId},
        {"stalled after 1000 bytes",
         [this] {
             ASSERT_TRUE(Service().SetFault("/v1/resource/*", ServiceFault::Stall(std::chrono::minutes(10), 1000)));
         },
         nullptr, resourceId},
        {"an unknown resource", [] {}, nullptr, "no-such-resource"},
        // A "/" in the id stays inside the path segment, so it names no other resource.
        {"an id with a slash", [] {}, nullptr, "../" + resourceId},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Service().ClearFaults());
        c.arrange();
        const std::string target = models + "/Model-V1.ifc";
        RunToEnd(new ImportIFC(Token(), GS::UniString(c.resource), GS::UniString(target)));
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

}  // namespace
