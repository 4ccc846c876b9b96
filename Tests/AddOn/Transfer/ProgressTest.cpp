// The progress of every transfer as the page hears it: DornavelProgress(kind, name, done, total)
// handed to the main thread while the transfer runs, rising to the total, at most a few times a
// second, once at the end and before the job's outcome; each job named by its kind and its file.
#include "TransferFixture.hpp"

#include "ModelExchange/ExportIFC.hpp"
#include "Plans/ExportPlan.hpp"
#include "Publishing/ExportPublishSet.hpp"
#include "Publishing/PublishRecords.hpp"
#include "Transfer/ImportIFC.hpp"
#include "Transfer/TransferProgress.hpp"
#include "Viewpoints/ExportSnapshot.hpp"

#include <filesystem>
#include <functional>

namespace {

using namespace TransferTesting;
using namespace std::chrono_literals;
using nlohmann::json;

// One report as the page's function receives it.
struct Report {
    std::string kind;
    std::string name;
    // Both counts are in bytes of the transfer's body, and stay 0 in the empty report Parse
    // returns for a text it cannot read.
    std::uint64_t done = 0;
    std::uint64_t total = 0;
};

// The arguments of a report's call, read as the JSON literals they are.
Report Parse(const std::string& text)
{
    // For DornavelProgress("exportModel","model.ifc",5,10); the opening is found at 0 and is 17
    // characters long, and the closing is found at 47 of 49. The 30 characters between them, put
    // in brackets, form a JSON array of four values. Both searches run from the back, so a ");"
    // inside a file name is not taken for the end.
    const std::string call = "DornavelProgress(";
    const std::size_t open = text.rfind(call);
    const std::size_t close = text.rfind(");");
    EXPECT_TRUE(open != std::string::npos && close == text.size() - 2) << text;
    // The expectation above records a failure but does not stop the function, so unusable
    // positions are turned away here; the unsigned length passed to substr would otherwise wrap
    // around.
    if (open == std::string::npos || close == std::string::npos || close < open)
        return Report();
    const json arguments = json::parse("[" + text.substr(open + call.size(), close - open - call.size()) + "]");
    EXPECT_EQ(arguments.size(), 4u) << text;
    // at() throws when an argument is missing, and get() when a value has the wrong JSON type, so
    // a malformed report cannot pass as a good one.
    return {arguments.at(0).get<std::string>(), arguments.at(1).get<std::string>(),
            arguments.at(2).get<std::uint64_t>(), arguments.at(3).get<std::uint64_t>()};
}

std::vector<Report> ParseAll(const std::vector<std::string>& texts)
{
    std::vector<Report> reports;
    for (const std::string& text : texts)
        reports.push_back(Parse(text));
    return reports;
}

class ProgressTest : public TransferTest {
protected:
    void SetUp() override
    {
        // The base set-up goes first, so that whatever it makes the page execute lies before the
        // mark and is not counted as this test's.
        TransferTest::SetUp();
        mark = CallBackMark();
    }

    // Reads everything since the mark anew at each call and takes nothing away, so a test can poll
    // it while a job runs.
    std::vector<Report> Reports() const { return ParseAll(ProgressSince(mark)); }

    // A position in the list of scripts the page has executed, which is why it can be subtracted
    // from that list's size.
    std::size_t mark = 0;
};

TEST_F(ProgressTest, ALargeUploadsReportsRiseInOrderToItsTotalBeforeItsOutcome)
{
    // 32 MiB, large enough that the first report can be expected before the transfer is over.
    const std::string file = MakeFile("model.ifc", 32u << 20);
    RunToEnd(new ExportIFC(Token(), ProjectId, "models", file), "exportModel");

    const std::vector<ServiceTesting::ReceivedRequest> requests = Service().Requests();
    ASSERT_EQ(requests.size(), 1u);
    const std::vector<Report> reports = Reports();
    ASSERT_GE(reports.size(), 2u) << "one as it begins, one at its end";
    for (const Report& report : reports) {
        EXPECT_EQ(report.kind, "exportModel");
        EXPECT_EQ(report.name, "model.ifc");
        EXPECT_EQ(report.total, requests[0].bodyBytes) << "the whole request: the form around the file";
    }
    EXPECT_LT(reports.front().done, reports.front().total) << "the first one while it runs";
    // Equal neighbours are allowed: the closing report may repeat a count that was already
    // reported.
    for (std::size_t i = 1; i < reports.size(); ++i)
        EXPECT_LE(reports[i - 1].done, reports[i].done) << "report " << i << " went back";
    EXPECT_EQ(reports.back().done, reports.back().total) << "the last one at the total";

    // Every report ran in the page before the outcome's call-back.
    const std::vector<GS::UniString> executed = host.browsers.GetExecutedJS();
    ASSERT_FALSE(executed.empty());
    EXPECT_EQ(executed.back().ToUtf8(), "CompleteExportModel()");
    // Each script after the mark must be a report or the one outcome: 5 reports, for example,
    // require 6 scripts.
    EXPECT_EQ(executed.size() - mark, reports.size() + 1) << "nothing else was said";
    EXPECT_TRUE(host.calls.GetThreadViolations().empty()) << "no report touched the page from the job's thread";
}

TEST_F(ProgressTest, HandOversOfALargeUploadAreAFewASecondAndOneAtTheEnd)
{
    const std::string file = MakeFile("plan.pdf", 128u << 20);
    // The hand-overs are counted over the whole recorded list further down, so calls from the
    // set-up have to be dropped first.
    host.calls.Clear();
    // The time is taken around the whole run, including the start and the end of the job. It is
    // therefore no shorter than the transfer, and the limit derived from it errs on the generous
    // side.
    const auto began = std::chrono::steady_clock::now();
    RunToEnd(new ExportPlan(Token(), ProjectId, "plans", file), "exportPlan");
    const auto lasted = std::chrono::steady_clock::now() - began;

    const std::vector<Report> reports = Reports();
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().done, reports.back().total) << "one at the end";
    // Reports while it runs lie at least ProgressInterval apart; the first goes at once and the
    // last one at the end may follow any.
    const std::size_t allowed = std::size_t(lasted / ProgressInterval) + 2;
    // The division drops the remainder: if the interval were 200 ms, a run of 1100 ms would allow
    // 5 + 2 = 7 reports. Deriving the limit from the measured time keeps the test independent of
    // the machine's speed.
    EXPECT_LE(reports.size(), allowed) << "in " << std::chrono::duration_cast<std::chrono::milliseconds>(lasted).count()
                                       << " ms";
    const std::vector<std::string> calls = host.calls.GetOperations();
    // Counting the hand-overs as well as the reports exposes one that reached the main thread
    // without a report to show for it.
    EXPECT_EQ(std::size_t(std::count(calls.begin(), calls.end(), "ACAPI_CallFromEventLoop")), reports.size() + 1)
        << "one hand-over for each report and one for the outcome";
    // TakeCallBacks leaves the progress reports out, so only the outcome is expected although
    // reports were executed too.
    EXPECT_EQ(TakeCallBacks(), std::vector<std::string>{"CompleteExportPlan()"});
}

TEST_F(ProgressTest, ADownloadReportsWhileItRunsAndEndsAtItsTotal)
{
    const std::string source = MakeFile("source.ifc", 900 * 1024);
    const std::string id = Service().Seed(source);
    ASSERT_FALSE(id.empty());
    // 307,200 of the 921,600 bytes, so the held count can be mistaken neither for the start nor
    // for the end.
    constexpr std::uint64_t HeldAfter = 300 * 1024;
    // Set before the job starts, or the answer could pass unhindered. The ten minutes are only an
    // upper bound; Release ends the stall.
    ASSERT_TRUE(Service().SetFault("/v1/resource/*", ServiceFault::Stall(10min, HeldAfter)));
    const std::string target = *tempRoot / "House-V3.ifc";
    // Started without waiting for its end, because the test has to look at the reports while the
    // answer is held.
    Start(new ImportIFC(Token(), GS::UniString(id), GS::UniString(target)), id.c_str());

    // Held by the service after part of the model: the page hears of that part while it waits.
    ASSERT_TRUE(HostTesting::RunHostUntil([&] {
        // The host has to keep running during this wait, since the reports are handed to the main
        // thread, which is the one waiting here. The exact match shows that only the body's bytes
        // count, not the answer's head.
        const std::vector<Report> reports = Reports();
        return !reports.empty() && reports.back().done == HeldAfter;
    })) << "no report of the bytes held";
    ASSERT_TRUE(Service().Release());
    WaitForJobs();

    const std::vector<Report> reports = Reports();
    ASSERT_GE(reports.size(), 2u);
    for (std::size_t i = 0; i < reports.size(); ++i) {
        EXPECT_EQ(reports[i].kind, "importModel");
        EXPECT_EQ(reports[i].name, "House-V3.ifc") << "the model's file";
        EXPECT_EQ(reports[i].total, 900u * 1024) << "the answer's length, known from its head";
        if (i > 0) {
            EXPECT_LE(reports[i - 1].done, reports[i].done);
        }
    }
    EXPECT_EQ(reports.back().done, 900u * 1024);
    EXPECT_TRUE(std::filesystem::exists(target));
}

TEST_F(ProgressTest, EveryTransferNamesItsKindAndItsFile)
{
    struct Case {
        const char* thread;
        // Makes the job only when its case runs, so that the palette's list and the service's
        // resource are prepared right before the start.
        std::function<GS::Runnable*(const std::string& file)> make;
        const char* kind;
    };
    const Case cases[] = {
        {"exportModel", [&](const std::string& file) { return new ExportIFC(Token(), ProjectId, "f", file); },
         "exportModel"},
        {"exportPlan", [&](const std::string& file) { return new ExportPlan(Token(), ProjectId, "f", file); },
         "exportPlan"},
        {"exportSnapshot", [&](const std::string& file) { return new ExportSnapshot(Token(), ProjectId, file); },
         "exportSnapshot"},
        // The run's index is no part of the kind.
        {"exportPublishSet12",
         [&](const std::string& file) {
             // The job gets a pointer to the element in the palette's list, not to this local
             // item, which is gone when the function returns. Clearing the list first makes the
             // new item element 0.
             PublishSetItem item;
             item.filePath = GS::UniString(file);
             item.folderId = "published";
             Palette().publishSetItems->Clear();
             Palette().publishSetItems->Push(item);
             Palette().completedPublishCount = 0;
             return new ExportPublishSet(Token(), ProjectId, &(*Palette().publishSetItems)[0]);
         },
         "exportPublishSet"},
        {"resource-17",
         [&](const std::string& file) {
             // The file made for the case serves only as the resource's content here; the name
             // reported is that of the target, which differs from it.
             return new ImportIFC(Token(), GS::UniString(Service().Seed(file)),
                                  GS::UniString(*tempRoot / "Haus Müller \"Nord\"-V2.ifc"));
         },
         "importModel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.thread);
        // The umlaut and the quotation marks test the escaping: a bare quotation mark would end
        // the JSON string early, and Parse could not read the report.
        const std::string file = MakeFile(std::string("Haus Müller \"Nord\" ") + c.thread + ".bin", 70 * 1024);
        // The fixture's mark would also take in the reports of the cases before, which carry other
        // kinds and names.
        const std::size_t before = CallBackMark();
        RunToEnd(c.make(file), c.thread);
        const std::vector<Report> reports = ParseAll(ProgressSince(before));
        ASSERT_FALSE(reports.empty());
        // One side is made a string because comparing two char pointers would compare addresses
        // instead of text.
        const std::string name = std::string(c.kind) == "importModel"
                                     ? std::string("Haus Müller \"Nord\"-V2.ifc")
                                     : std::string("Haus Müller \"Nord\" ") + c.thread + ".bin";
        for (const Report& report : reports) {
            EXPECT_EQ(report.kind, c.kind);
            EXPECT_EQ(report.name, name);
        }
        EXPECT_EQ(reports.back().done, reports.back().total);
        // A lower bound of 71,680 bytes suits both directions: a download's total is the file
        // itself, an upload's also includes the form around it.
        EXPECT_GE(reports.back().total, 70u * 1024);
    }
}

TEST_F(ProgressTest, ATransferThatFailsStillEndsItsReports)
{
    // The failure call-back follows the last report, which tells how far the transfer came.
    ASSERT_TRUE(Service().RefuseConnections());
    const std::string file = MakeFile("model.ifc", 5000);
    RunToEnd(new ExportIFC(Token(), ProjectId, "models", file), "exportModel");
    ASSERT_TRUE(Service().AcceptConnections());
    const std::vector<Report> reports = Reports();
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().done, 0u) << "nothing went out";
    const std::vector<GS::UniString> executed = host.browsers.GetExecutedJS();
    // As the last script executed, the failure comes after every report. The list cannot be empty
    // here, because the reports checked above are part of it.
    EXPECT_EQ(executed.back().ToUtf8(), "FailExportModel()");
}

}  // namespace
