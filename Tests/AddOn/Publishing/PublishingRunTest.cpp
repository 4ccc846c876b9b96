// "HandlePublishSets" and "CompleteExportPublish" against the service stand-in: prepared documents
// uploaded under their document names in parallel, the run completed exactly once, the ids of the
// uploaded documents; requests that fail the run, paths outside the prepared documents skipped,
// and a second run refused while the first still uploads.
#include "PublishingTestSupport.hpp"

#include "HostThreads.hpp"
#include "Palette/Settings.hpp"
#include "ServiceStandIn.hpp"
#include "Publishing/PublishRecords.hpp"

#include <chrono>
#include <set>
#include <thread>

namespace {

using namespace PublishingTesting;
using ServiceTesting::ServiceFault;

constexpr const char* CompleteCallBack = "CompleteExportPublish()";
constexpr const char* FailedCallBack = "FailedExportPublish()";

class PublishingRunTest : public PublishingTest {
protected:
    void SetUp() override
    {
        PublishingTest::SetUp();
        // The jobs take the service's address when they are made.
        ASSERT_NO_FATAL_FAILURE(StartService());
        host.browsers.ClearExecutedJS();
    }

    void TearDown() override
    {
        // Held requests are let go first; an upload delayed by ten minutes would otherwise keep
        // its thread running through the wait below. The base class comes last, when no upload
        // thread should remain. The check covers a SetUp that failed before the service started,
        // as TearDown runs after that too.
        if (service.IsStarted())
            service->Release();
        EXPECT_TRUE(HostTesting::WaitForHostThreads()) << "upload threads still running";
        PublishingTest::TearDown();
    }

    // Prepared documents of the sample project's views, with a document name and a folder each.
    json PrepareViews(const std::vector<std::pair<const char*, const char*>>& views)
    {
        std::vector<json> items;
        for (const auto& [key, docName] : views)
            items.push_back(Item(key, docName, {{"docName", docName}, {"folder", std::string("folder-") + docName}}));
        const json prepared = json::parse(Prepare(PrepareRequest(items)));
        EXPECT_EQ(prepared.size(), views.size());
        // Clears the traces of the preparation, so that the call-backs and host calls a test looks
        // at are those of its run.
        host.browsers.ClearExecutedJS();
        host.calls.Clear();
        return prepared;
    }

    // A run element from a prepared document, as the page makes it.
    static json RunElement(const json& document)
    {
        // Reading a const json with [] requires the member to exist, so the document must have
        // docName and folder, as those from PrepareViews do.
        return {{"key", document["key"]},
                {"docName", document["docName"]},
                {"ext", document["ext"]},
                {"filePath", document["filePath"]},
                {"folder", document["folder"]}};
    }

    json RunRequest(const std::vector<json>& elements) const
    {
        return {{"projectId", "project-1"}, {"token", service->Token()}, {"publishItems", elements}};
    }

    // True says that the call was answered, not that a run started: refused requests give it as
    // well. The outcome is in CallBacks, at once for a refused run, after the uploads for one that
    // started.
    bool Run(const json& request) { return BoolOf(CallApi("HandlePublishSets", Js(json(request.dump()).dump()))); }
    // Runs and waits for every upload and its hand-over.
    void RunToEnd(const json& request)
    {
        ASSERT_TRUE(Run(request));
        ASSERT_TRUE(HostTesting::WaitForHostThreads());
    }

    // An object from document key to the id the service gave it, or "{}" when nothing was uploaded
    // or the run failed.
    std::string Ids() { return StringOf(CallApi("CompleteExportPublish")); }

    std::vector<std::string> CallBacks() const { return CallBacksSince(0); }

    // Holds one numbered folder per element, by its position in the request, with the copy that is
    // uploaded.
    std::string PublishFolder() const { return tempRoot->Path() + "/Publish"; }
};

TEST_F(PublishingRunTest, PreparedDocumentsAreUploadedUnderTheirNamesAndTheirIdsAnswered)
{
    const json prepared = PrepareViews({{GroundFloorPlan, "Ground"}, {SectionAA, "Cut"}});
    RunToEnd(RunRequest({RunElement(prepared[0]), RunElement(prepared[1])}));
    EXPECT_EQ(CallBacks(), std::vector<std::string>{CompleteCallBack});

    const std::vector<ServiceTesting::ReceivedRequest> requests = service->Requests();
    ASSERT_EQ(requests.size(), 2u);
    json expectedIds = json::object();
    for (const ServiceTesting::ReceivedRequest& request : requests) {
        ASSERT_EQ(request.parts.size(), 1u);
        const std::string fileName = request.parts[0].fileName;
        // Parallel uploads reach the service in no fixed order, so the received file name, not the
        // request's place, tells which document this is.
        const int index = fileName == "Ground.pdf" ? 0 : 1;
        EXPECT_EQ(fileName, index == 0 ? "Ground.pdf" : "Cut.pdf") << "docName with ext";
        EXPECT_EQ(request.query, index == 0 ? "folderId=folder-Ground" : "folderId=folder-Cut");
        EXPECT_EQ(request.status, 201);
        EXPECT_EQ(ReadText(request.storedPath), ReadText(prepared[index]["filePath"])) << "the prepared bytes";
        expectedIds[prepared[index]["key"].get<std::string>()] = request.storedId;
    }
    EXPECT_EQ(json::parse(Ids()), expectedIds);
    EXPECT_EQ(FileNames(PublishFolder() + "/0"), std::vector<std::string>{"Ground.pdf"});
    EXPECT_EQ(FileNames(PublishFolder() + "/1"), std::vector<std::string>{"Cut.pdf"});
}

TEST_F(PublishingRunTest, ASkippedElementLeavesNoGapInTheThreadNames)
{
    const json prepared = PrepareViews({{GroundFloorPlan, "A"}, {SectionAA, "C"}});
    json missing = RunElement(prepared[0]);
    missing["filePath"] = PreparedPath(RoofPlan);  // never prepared
    // Holds both uploads at the service, so that their threads are still running when the names
    // are read.
    ASSERT_TRUE(service->SetFault("/v1/document", ServiceFault::Delay(std::chrono::minutes(10))));
    ASSERT_TRUE(Run(RunRequest({RunElement(prepared[0]), missing, RunElement(prepared[1])})));
    ASSERT_TRUE(service->WaitForRequests(2));

    std::vector<std::string> threads;
    for (const std::string& name : Emulator::RunningHostThreads())
        threads.push_back(name);
    std::sort(threads.begin(), threads.end());
    // Threads are numbered by the jobs started, 0 and 1, while folders keep the request position:
    // the skipped element was 1, so the last one copies to folder 2.
    EXPECT_EQ(threads, (std::vector<std::string>{"exportPublishSet0", "exportPublishSet1"}));
    EXPECT_EQ(FileNames(PublishFolder() + "/2"), std::vector<std::string>{"C.pdf"}) << "folders by request position";
    EXPECT_TRUE(CallBacks().empty()) << "the run has not ended";

    ASSERT_TRUE(service->Release());
    ASSERT_TRUE(HostTesting::WaitForHostThreads());
    EXPECT_EQ(CallBacks(), std::vector<std::string>{CompleteCallBack});
    EXPECT_EQ(json::parse(Ids()).size(), 2u);
}

TEST_F(PublishingRunTest, ManyParallelUploadsSomeFailingCompleteTheRunOnce)
{
    const json prepared = PrepareViews({{GroundFloorPlan, "Plan"}});
    constexpr int Uploads = 24;
    constexpr int Failing = 5;
    std::vector<json> elements;
    for (int i = 0; i < Uploads; ++i) {
        json element = RunElement(prepared[0]);
        // All elements share one prepared file. The keys must differ because the ids are answered
        // by key, and equal ones would fall together.
        element["key"] = "key-" + std::to_string(i);
        element["docName"] = "Plan " + std::to_string(i);
        elements.push_back(element);
    }
    ServiceFault refusal = ServiceFault::Status(500, "busy");
    // Five requests get the 500 and the rest are stored. Which five depends on the order of
    // arrival, so the checks below count and look ids up instead of naming keys.
    refusal.times = Failing;
    ASSERT_TRUE(service->SetFault("/v1/document", refusal));
    RunToEnd(RunRequest(elements));

    EXPECT_EQ(CallBacks(), std::vector<std::string>{CompleteCallBack}) << "once, after the last upload";
    // Failed uploads count as completed too: all 24 are counted, while 24 - 5 = 19 ids are
    // answered.
    EXPECT_EQ(Palette().completedPublishCount, UInt32(Uploads));
    const json ids = json::parse(Ids());
    EXPECT_EQ(ids.size(), std::size_t(Uploads - Failing));
    std::set<std::string> stored;
    for (const ServiceTesting::ReceivedRequest& request : service->Requests()) {
        if (!request.storedId.empty())
            stored.insert(request.storedId);
    }
    for (const auto& [key, id] : ids.items())
        EXPECT_EQ(stored.count(id.get<std::string>()), 1u) << key;
}

TEST_F(PublishingRunTest, WithNothingUploadedTheIdsAreAnEmptyObject)
{
    const json prepared = PrepareViews({{GroundFloorPlan, "Plan"}});
    // No limit on times is set, so the one upload fails. The run still completes rather than
    // fails: FailedExportPublish is for a run that did not start.
    ASSERT_TRUE(service->SetFault("/v1/document", ServiceFault::Status(404)));
    RunToEnd(RunRequest({RunElement(prepared[0])}));
    EXPECT_EQ(CallBacks(), std::vector<std::string>{CompleteCallBack});
    EXPECT_EQ(Ids(), "{}");

    DornavelPalette::Instance = GS::Ref<DornavelPalette>();
    EXPECT_EQ(DornavelPalette::GetExportedPublishItemIds(), GS::UniString()) << "no palette";
    DornavelPalette::PublishSeletedItems(GS::UniString(RunRequest({RunElement(prepared[0])}).dump()));
    EXPECT_EQ(service->Requests().size(), 1u) << "no palette, no run";
}

TEST_F(PublishingRunTest, AnUnusableRequestFailsTheRunWithoutAnUpload)
{
    const json prepared = PrepareViews({{GroundFloorPlan, "Plan"}});
    const json good = RunElement(prepared[0]);
    // The sound element comes first and the faulty one second, so these cases show that one
    // malformed element stops the whole run, whereas an element with an unusable path is merely
    // skipped.
    auto without = [&](const char* member) {
        json element = good;
        element.erase(member);
        return RunRequest({good, element}).dump();
    };
    auto with = [&](const char* member, const json& value) {
        json element = good;
        element[member] = value;
        return RunRequest({good, element}).dump();
    };
    json noToken = RunRequest({good});
    noToken.erase("token");
    json numberProject = RunRequest({good});
    numberProject["projectId"] = 1;
    json objectItems = RunRequest({good});
    objectItems["publishItems"] = json::object();
    // Well formed, but with no file behind it, so it is skipped; as the only element it leaves the
    // run empty, which fails it.
    json notPrepared = good;
    notPrepared["filePath"] = "missing.pdf";
    struct Case {
        const char* description;
        std::string request;
    };
    const Case cases[] = {
        {"not JSON", "{\"projectId\": "},
        {"an array", "[]"},
        {"no token", noToken.dump()},
        {"a project id that is a number", numberProject.dump()},
        {"items that are an object", objectItems.dump()},
        {"no items", RunRequest({}).dump()},
        {"an element that is a text", RunRequest({good, "Plan"}).dump()},
        {"a folder that is a number", with("folder", 7)},
        {"no docName", without("docName")},
        {"no ext", without("ext")},
        {"a key that is null", with("key", nullptr)},
        {"no element left: its file is not prepared", RunRequest({notPrepared}).dump()},
    };
    for (const Case& c : cases) {
        host.browsers.ClearExecutedJS();
        // The request is passed as raw text because Run takes a parsed object, and the first case
        // does not parse.
        EXPECT_TRUE(BoolOf(CallApi("HandlePublishSets", Js(json(c.request).dump())))) << c.description;
        EXPECT_EQ(CallBacks(), std::vector<std::string>{FailedCallBack}) << c.description;
        EXPECT_TRUE(Emulator::RunningHostThreads().empty()) << c.description;
        EXPECT_EQ(Ids(), "{}") << c.description << ": no items of a failed run";
    }
    EXPECT_TRUE(service->Requests().empty());
}

TEST_F(PublishingRunTest, OnlyPreparedDocumentsAreUploaded)
{
    const json prepared = PrepareViews({{GroundFloorPlan, "Plan"}});
    const std::string preparedPath = prepared[0]["filePath"];
    const std::string fileName = std::string(GroundFloorPlan) + ".pdf";
    WriteText(tempRoot->Path() + "/secret.txt", "not for the service");
    std::filesystem::create_directories(PreparedFolder() + "/inner");
    WriteText(PreparedFolder() + "/inner/deep.pdf", "%PDF-");
    // Files outside the folder, a file in a subfolder, folders themselves and names with dots.
    // Even "./" before the right name is refused, though it would lead to the prepared file:
    // accepted are the bare name and the full path.
    const std::string refused[] = {
        tempRoot->Path() + "/secret.txt",
        PreparedFolder() + "/../secret.txt",
        PreparedFolder() + "/inner/deep.pdf",
        PreparedFolder() + "/inner",
        PreparedFolder(),
        "inner",
        "..",
        "./" + fileName,
        "",
    };
    for (const std::string& path : refused) {
        host.browsers.ClearExecutedJS();
        json element = RunElement(prepared[0]);
        element["filePath"] = path;
        EXPECT_TRUE(Run(RunRequest({element})));
        EXPECT_EQ(CallBacks(), std::vector<std::string>{FailedCallBack}) << path << " is skipped";
    }
    EXPECT_TRUE(service->Requests().empty());

    // The bare name a reloaded history gives, and the full path the preparation gave.
    host.browsers.ClearExecutedJS();
    json bare = RunElement(prepared[0]);
    bare["filePath"] = fileName;
    bare["docName"] = "Bare";
    RunToEnd(RunRequest({bare, RunElement(prepared[0])}));
    EXPECT_EQ(CallBacks(), std::vector<std::string>{CompleteCallBack});
    // A multiset, as the order of arrival is open and a document uploaded twice should show.
    std::multiset<std::string> names;
    for (const ServiceTesting::ReceivedRequest& request : service->Requests())
        names.insert(request.parts.at(0).fileName);
    EXPECT_EQ(names, (std::multiset<std::string>{"Bare.pdf", "Plan.pdf"}));
    EXPECT_EQ(ReadText(preparedPath).rfind("%PDF-", 0), 0u) << "the prepared file stays";
}

TEST_F(PublishingRunTest, DocumentsPreparedInThisOpeningAreUploadedAlsoAfterAChangeButNoneOfAnotherProject)
{
    const json prepared = PrepareViews({{GroundFloorPlan, "Plan"}});
    // What the user prepared, then changed the project: the page's documents are still uploaded.
    host.EditProject([](Emulator::Project& project) { project.elements.clear(); });
    // Loading a history after such a change drops the document; a run does not, since it was
    // prepared in this opening.
    RunToEnd(RunRequest({RunElement(prepared[0])}));
    EXPECT_EQ(CallBacks(), std::vector<std::string>{CompleteCallBack});
    EXPECT_EQ(service->Requests().size(), 1u);

    // Another project is opened: the documents of the one before are not its own.
    std::string error;
    ASSERT_TRUE(host.OpenProject(std::string(DORNAVEL_SOURCE_DIR) + "/Samples/SmallHouse.json", &error)) << error;
    host.browsers.ClearExecutedJS();
    // Both ways of naming the file are tried, the full path and the bare name, and neither helps:
    // what counts is the opening in which it was prepared.
    json bare = RunElement(prepared[0]);
    bare["filePath"] = std::string(GroundFloorPlan) + ".pdf";
    ASSERT_TRUE(Run(RunRequest({RunElement(prepared[0]), bare})));
    EXPECT_EQ(CallBacks(), std::vector<std::string>{FailedCallBack}) << "nothing of it is uploaded";
    EXPECT_EQ(service->Requests().size(), 1u);
}

TEST_F(PublishingRunTest, ARunWhoseLastEndingTheHostRefusedIsOverAndTheNextOneStarts)
{
    const json prepared = PrepareViews({{GroundFloorPlan, "Ground"}, {SectionAA, "Cut"}});
    // Every hand-over of the run is refused, its progress reports and its one ending alike.
    host.calls.InjectFault("ACAPI_CallFromEventLoop");
    // The upload itself goes through; what is lost is the news of it. That is why the service has
    // three requests at the end, 1 + 2, while the ids are those of the second run.
    RunToEnd(RunRequest({RunElement(prepared[0])}));
    host.calls.ClearFaults();
    EXPECT_GE(host.calls.RefusedHandOvers(), 1u);
    EXPECT_TRUE(CallBacks().empty()) << "the refused ending was the run's last: the page hears nothing";
    EXPECT_FALSE(Palette().IsPublishRunInProgress()) << "its one job has ended";
    EXPECT_EQ(Ids(), "{}") << "the refused ending's id never arrived";

    // The next run is not held back by the one before.
    RunToEnd(RunRequest({RunElement(prepared[0]), RunElement(prepared[1])}));
    EXPECT_EQ(CallBacks(), std::vector<std::string>{CompleteCallBack});
    EXPECT_EQ(json::parse(Ids()).size(), 2u);
    EXPECT_EQ(service->Requests().size(), 3u);
}

TEST_F(PublishingRunTest, ARefusedEndingBeforeTheLastLeavesTheLastToCompleteTheRunOnce)
{
    const json prepared = PrepareViews({{GroundFloorPlan, "Ground"}, {SectionAA, "Cut"}});
    // The first upload to reach the service is held; the other ends at once, and its ending is
    // refused by the host.
    ServiceFault hold = ServiceFault::Delay(std::chrono::minutes(10));
    // Which of the two documents is held depends on which arrives first, so the checks below use
    // counts and not keys.
    hold.times = 1;
    ASSERT_TRUE(service->SetFault("/v1/document", hold));
    // The host refuses every hand-over until the job that was not held has ended.
    host.calls.InjectFault("ACAPI_CallFromEventLoop");
    ASSERT_TRUE(Run(RunRequest({RunElement(prepared[0]), RunElement(prepared[1])})));
    // Waits until one thread is left, which means the free job has ended and its hand-over was
    // refused. Clearing the fault earlier could let that ending through; leaving it set would lose
    // the held job's ending too.
    ASSERT_TRUE(HostTesting::RunHostUntil([&] { return Emulator::RunningHostThreads().size() == 1u; }));
    host.calls.ClearFaults();
    EXPECT_GE(host.calls.RefusedHandOvers(), 1u);
    EXPECT_TRUE(Palette().IsPublishRunInProgress()) << "one job still uploads";
    ASSERT_TRUE(Run(RunRequest({RunElement(prepared[1])})));
    EXPECT_EQ(CallBacks(), std::vector<std::string>{FailedCallBack}) << "no second run meanwhile";

    ASSERT_TRUE(service->Release());
    ASSERT_TRUE(HostTesting::WaitForHostThreads());
    EXPECT_EQ(CallBacks(), (std::vector<std::string>{FailedCallBack, CompleteCallBack}))
        << "once, when the last ending arrives";
    EXPECT_EQ(json::parse(Ids()).size(), 1u) << "the id of the ending that arrived";
    // The count stays at one of two jobs and the run completes all the same, so completion does
    // not rest on the count reaching the number of jobs.
    EXPECT_EQ(Palette().completedPublishCount, 1u);
}

TEST_F(PublishingRunTest, AnEndingThatArrivesAfterTheNextRunStartedIsNotHeard)
{
    const json prepared = PrepareViews({{GroundFloorPlan, "Ground"}, {SectionAA, "Cut"}});
    ASSERT_TRUE(Run(RunRequest({RunElement(prepared[0])})));
    // The job has ended; its ending waits on the main thread, which has not run it yet.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Polls without running the host's event loop, so the ending stays queued; WaitForHostThreads
    // would have delivered it. The deadline keeps a stuck upload from hanging the test.
    while (!Emulator::RunningHostThreads().empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(Emulator::RunningHostThreads().empty());
    // Its progress reports and, last, its ending.
    ASSERT_GE(host.GetEventLoop().PendingCount(), 1u);
    // Already false although the ending has not been delivered: a run counts as over when its jobs
    // have ended, so the next one may start.
    EXPECT_FALSE(Palette().IsPublishRunInProgress());

    // Delivers the first run's queued ending along with the second run's. Were the old one heard,
    // there would be a second call-back or an id under the first document's key.
    RunToEnd(RunRequest({RunElement(prepared[1])}));
    EXPECT_EQ(CallBacks(), std::vector<std::string>{CompleteCallBack}) << "the second run's, once";
    const json ids = json::parse(Ids());
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_TRUE(ids.contains(SectionAA)) << ids.dump();
}

TEST_F(PublishingRunTest, EachDocumentIsOneNameInItsFolder)
{
    const json prepared = PrepareViews({{GroundFloorPlan, "Plan"}});
    struct Case {
        const char* docName;
        const char* ext;
        const char* uploaded;  // null: skipped
    };
    // A slash becomes an underscore, which makes "a/.." the single name "a_.." and "/" the name
    // "_". With an empty ext no dot is added; the names that then come out as empty, "." or ".."
    // name no file and are skipped.
    const Case cases[] = {
        {"Level 1/2", "pdf", "Level 1_2.pdf"},
        {"a/..", "", "a_.."},
        {"Plan", "", "Plan"},
        {"", "", nullptr},
        {".", "", nullptr},
        {"..", "", nullptr},
        {"/", "", "_"},
    };
    for (const Case& c : cases) {
        host.browsers.ClearExecutedJS();
        ASSERT_TRUE(service->ClearRequests());
        json element = RunElement(prepared[0]);
        element["docName"] = c.docName;
        element["ext"] = c.ext;
        RunToEnd(RunRequest({element}));
        if (c.uploaded == nullptr) {
            EXPECT_EQ(CallBacks(), std::vector<std::string>{FailedCallBack}) << c.docName;
            continue;
        }
        const std::vector<ServiceTesting::ReceivedRequest> requests = service->Requests();
        ASSERT_EQ(requests.size(), 1u) << c.docName;
        EXPECT_EQ(requests[0].parts.at(0).fileName, c.uploaded);
    }
    // A zero character would cut the copy's name short at the file system.
    host.browsers.ClearExecutedJS();
    json element = RunElement(prepared[0]);
    // Nine characters: "Plan", the zero and ".exe". The length is given because a string from the
    // bare literal would end after "Plan" and be an ordinary name.
    element["docName"] = std::string("Plan\0.exe", 9);
    RunToEnd(RunRequest({element}));
    EXPECT_EQ(CallBacks(), std::vector<std::string>{FailedCallBack});
}

TEST_F(PublishingRunTest, TwoDocumentsOfOneNameAreBothUploadedWithTheirOwnBytes)
{
    const json prepared = PrepareViews({{GroundFloorPlan, "Same"}, {SectionAA, "Same"}});
    // With equal bytes the comparison below could not tell whether one document had been sent
    // twice.
    ASSERT_NE(ReadText(prepared[0]["filePath"]), ReadText(prepared[1]["filePath"]));
    RunToEnd(RunRequest({RunElement(prepared[0]), RunElement(prepared[1])}));
    std::multiset<std::string> uploaded;
    for (const ServiceTesting::ReceivedRequest& request : service->Requests()) {
        EXPECT_EQ(request.parts.at(0).fileName, "Same.pdf");
        uploaded.insert(ReadText(request.storedPath));
    }
    EXPECT_EQ(uploaded,
              (std::multiset<std::string>{ReadText(prepared[0]["filePath"]), ReadText(prepared[1]["filePath"])}));
    EXPECT_EQ(json::parse(Ids()).size(), 2u);
}

TEST_F(PublishingRunTest, ADocumentLeftInTheRunsFolderIsReplacedByThePreparedOne)
{
    const json prepared = PrepareViews({{GroundFloorPlan, "Ground"}});
    // The run's folder cannot be emptied, so an earlier copy stays where this run copies to; the
    // host's copy refuses to go onto it.
    std::filesystem::create_directories(PublishFolder() + "/0");
    WriteText(PublishFolder() + "/0/Ground.pdf", "an earlier run's copy");
    // Fails the first Delete call, the one that empties the folder; later ones are free to work.
    // If the old copy survived, its text would be uploaded instead of the prepared bytes.
    host.calls.InjectFaultOnCall("IO::FileSystem::Delete", 1);
    RunToEnd(RunRequest({RunElement(prepared[0])}));
    EXPECT_EQ(CallBacks(), std::vector<std::string>{CompleteCallBack});
    const std::vector<ServiceTesting::ReceivedRequest> requests = service->Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(ReadText(requests[0].storedPath), ReadText(prepared[0]["filePath"])) << "the prepared bytes";
}

TEST_F(PublishingRunTest, ASecondRunWhileTheFirstStillUploadsIsRefused)
{
    const json prepared = PrepareViews({{GroundFloorPlan, "First"}, {SectionAA, "Second"}});
    ASSERT_TRUE(service->SetFault("/v1/document", ServiceFault::Delay(std::chrono::minutes(10))));
    ASSERT_TRUE(Run(RunRequest({RunElement(prepared[0]), RunElement(prepared[1])})));
    ASSERT_TRUE(service->WaitForRequests(2));

    ASSERT_TRUE(Run(RunRequest({RunElement(prepared[1])})));
    EXPECT_EQ(CallBacks(), std::vector<std::string>{FailedCallBack}) << "refused at once";
    // The refusal has to come before any of the new run's setup: the running uploads still need
    // these items and copies. Had the second run gone ahead, folder 0 would hold "Second.pdf".
    EXPECT_EQ(Palette().publishSetItems->GetSize(), 2u) << "the first run's items stay";
    EXPECT_EQ(FileNames(PublishFolder() + "/0"), std::vector<std::string>{"First.pdf"}) << "and its copies";

    ASSERT_TRUE(service->Release());
    ASSERT_TRUE(HostTesting::WaitForHostThreads());
    EXPECT_EQ(CallBacks(), (std::vector<std::string>{FailedCallBack, CompleteCallBack}));
    EXPECT_EQ(json::parse(Ids()).size(), 2u) << "the first run's ids";

    // Once the first run has ended, the next one runs.
    ASSERT_TRUE(service->ClearFaults());
    host.browsers.ClearExecutedJS();
    RunToEnd(RunRequest({RunElement(prepared[1])}));
    EXPECT_EQ(CallBacks(), std::vector<std::string>{CompleteCallBack});
    // One id, not three: the answer covers the latest run and does not add to the one before.
    EXPECT_EQ(json::parse(Ids()).size(), 1u);
}

}  // namespace
