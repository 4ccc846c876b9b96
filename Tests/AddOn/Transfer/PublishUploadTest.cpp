// The uploads of a publishing run: the document id read from the service's answer, and the run's
// completion counted to its end exactly once while many uploads are in flight at once.
#include "TransferFixture.hpp"

#include "Publishing/ExportPublishSet.hpp"
#include "Publishing/PublishRecords.hpp"

namespace {

using namespace TransferTesting;

// Publishing uploads are checked at two levels: reading a document id out of an answer needs no
// service, while the run and record tests work on the palette's publishSetItems. A run fills that
// list, sets completedPublishCount to 0 and starts one job per item, each job holding a pointer to
// its item. The end of a job, good or bad, raises the count, and CompleteExportPublish() follows
// when the count reaches the list's size. The list must therefore be complete before the first job
// starts and stay unchanged until the last has ended.
TEST(PublishedDocumentId, IsTheIdStringOfTheAnswersFirstDocument)
{
    struct Case {
        const char* body;
        const char* id;
        const char* why;
    };
    // A malformed or incomplete answer gives an empty id, not an error, so emptiness alone tells
    // that no document was named.
    const Case cases[] = {
        {R"([{"id":"d1","name":"a.pdf"},{"id":"d2"}])", "d1", "the first of two documents"},
        {R"([{"name":"a.pdf","id":"ü-7"}])", "ü-7", "member order does not matter"},
        {"[]", "", "an empty list names no document"},
        {R"({"id":"d1"})", "", "an object is not the list of documents"},
        {"not json", "", "not JSON"},
        {"", "", "an empty answer"},
        {R"([{"id":17}])", "", "an id that is no string"},
        {R"([{"id":null}])", "", "a null id"},
        {R"([{"name":"a.pdf"}])", "", "no id"},
        {R"(["d1"])", "", "a first element that is no object"},
        {R"([{"id":"d1"})", "", "truncated JSON"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExportPublishSet::GetDocumentId(GS::UniString(c.body)).ToUtf8(), c.id) << c.why << ": " << c.body;
}

class PublishUploadTest : public TransferTest {};

TEST_F(PublishUploadTest, ManyParallelUploadsCompleteTheRunOnceWhenTheLastHasEnded)
{
    // 64 uploads held by the service until all are in flight, and 8 whose files are gone, which
    // fail at once: every one counts, the page hears of the end once, after the last one.
    constexpr int InFlight = 64;
    constexpr int Missing = 8;
    DornavelPalette& palette = Palette();
    palette.publishSetItems->Clear();
    // Items 0 to 63 get a real file of 2000 + i bytes; items 64 to 71 get a path where nothing was
    // made.
    for (int i = 0; i < InFlight + Missing; ++i) {
        PublishSetItem item;
        const std::string name = "doc-" + std::to_string(i) + ".pdf";
        item.filePath = GS::UniString(i < InFlight ? MakeFile(name, 2000 + i) : *tempRoot / name);
        item.folderId = GS::UniString("folder-" + std::to_string(i % 3));
        item.key = GS::UniString("key-" + std::to_string(i));
        palette.publishSetItems->Push(item);
    }
    palette.completedPublishCount = 0;
    // Set before any job starts, or an early upload would be answered at once and would not be
    // among the 64 held.
    ASSERT_TRUE(Service().SetFault("/v1/document", ServiceFault::Delay(std::chrono::minutes(10))));

    for (UIndex i = 0; i < palette.publishSetItems->GetSize(); ++i) {
        const std::string threadName = "exportPublishSet" + std::to_string(i);
        Start(new ExportPublishSet(Token(), ProjectId, &(*palette.publishSetItems)[i]), threadName.c_str());
    }
    // The requests are awaited first, to be sure that 64 uploads are in flight; only then is the
    // count run up to the 8 failures.
    ASSERT_TRUE(Service().WaitForRequests(InFlight, std::chrono::seconds(60)));
    ASSERT_TRUE(HostTesting::RunHostUntil([&] { return palette.completedPublishCount == UInt32(Missing); }));
    EXPECT_TRUE(TakeCallBacks().empty()) << "the run has not ended yet";
    EXPECT_EQ(Emulator::RunningHostThreads().size(), std::size_t(InFlight));

    // Nothing else ends the held uploads here; their hand-overs then bring the count from 8 to 72.
    ASSERT_TRUE(Service().Release());
    WaitForJobs();
    EXPECT_EQ(palette.completedPublishCount, UInt32(InFlight + Missing));
    EXPECT_EQ(TakeCallBacks(), std::vector<std::string>{"CompleteExportPublish()"});

    const std::vector<ServiceTesting::ReceivedRequest> requests = Service().Requests();
    // Requests arrive in any order, so an item finds its request by the stored id, not by
    // position: item 4 must lead to doc-4.pdf and folder-1.
    for (UIndex i = 0; i < palette.publishSetItems->GetSize(); ++i) {
        const PublishSetItem& item = (*palette.publishSetItems)[i];
        SCOPED_TRACE(item.key.ToUtf8());
        EXPECT_EQ(item.exported, i < UIndex(InFlight));
        if (!item.exported)
            continue;
        // The id of the document the service stored from this item's own file.
        auto stored = std::find_if(requests.begin(), requests.end(), [&](const ServiceTesting::ReceivedRequest& r) {
            return r.storedId == item.documentId.ToUtf8();
        });
        ASSERT_NE(stored, requests.end());
        ASSERT_EQ(stored->parts.size(), 1u);
        EXPECT_EQ(stored->parts[0].fileName, "doc-" + std::to_string(i) + ".pdf");
        EXPECT_EQ(stored->query, "folderId=folder-" + std::to_string(i % 3));
    }
}

TEST_F(PublishUploadTest, AnIdArrivingForAnItemOfAnEarlierListIsNotWritten)
{
    DornavelPalette& palette = Palette();
    PublishSetItem item;
    item.filePath = GS::UniString(MakeFile("a.pdf", 10));
    palette.publishSetItems->Push(item);
    PublishSetItem stale;
    // The item is told by its address: this one lies outside the list, so neither it nor the
    // list's item may change.
    palette.RecordPublishedDocument(&stale, "d1");
    EXPECT_FALSE(stale.exported) << "not an item of the palette's run";
    EXPECT_FALSE((*palette.publishSetItems)[0].exported);
    // The same id with the address of a listed item is written, so the address alone made the
    // difference.
    palette.RecordPublishedDocument(&(*palette.publishSetItems)[0], "d1");
    EXPECT_TRUE((*palette.publishSetItems)[0].exported);
    EXPECT_EQ((*palette.publishSetItems)[0].documentId, "d1");
}

}  // namespace
