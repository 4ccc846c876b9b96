// What each upload job makes of every way the service can answer: the call-back it sends (or
// none) and the palette field it writes (or leaves as it was). One table per job; the service's
// behaviours are shared.
#include "TransferFixture.hpp"

#include "Palette/Settings.hpp"
#include "ModelExchange/ExportIFC.hpp"
#include "Plans/ExportPlan.hpp"
#include "Publishing/ExportPublishSet.hpp"
#include "Viewpoints/ExportSnapshot.hpp"
#include "Publishing/PublishRecords.hpp"

#include <functional>

namespace {

using namespace TransferTesting;
using namespace std::chrono_literals;

// How the service meets the next upload.
enum class Behaviour {
    Status200,
    Status201,
    Status299,
    Status199,  // an interim status as the final answer: libcurl gives up on it
    Status300,  // a redirect status without a place to go to
    Status404,
    Status500,
    Refused,    // no connection is accepted
    EmptyBody,  // 201 and nothing else
    Stall,      // the upload is taken, then nothing comes back
    CutOff      // the answer's head and 4 bytes of its body, then the connection closes
};

const char* Name(Behaviour behaviour)
{
    static const char* names[] = {"200", "201",     "299",        "199",   "300",    "404",
                                  "500", "refused", "empty body", "stall", "cut off"};
    return names[int(behaviour)];
}

// The answer bodies the service sends: document lists, whose first id the publishing job records.
std::string BodyOf(Behaviour behaviour)
{
    switch (behaviour) {
    case Behaviour::Status200:
        return R"([{"id":"doc-200"}])";
    case Behaviour::Status201:
        return R"([{"id":"doc-201","name":"a"},{"id":"second"}])";
    case Behaviour::Status299:
        return R"([{"id":"doc-299"}])";
    case Behaviour::Status199:
        return "interim";
    case Behaviour::Status300:
        return "choose";
    case Behaviour::Status404:
        return R"({"error":"no such folder"})";
    case Behaviour::Status500:
        return R"({"error":"broken"})";
    case Behaviour::CutOff:
        return R"([{"id":"doc-cut"}])";
    default:
        return std::string();
    }
}

constexpr Behaviour AllBehaviours[] = {Behaviour::Status200, Behaviour::Status201, Behaviour::Status299,
                                       Behaviour::Status199, Behaviour::Status300, Behaviour::Status404,
                                       Behaviour::Status500, Behaviour::Refused,   Behaviour::EmptyBody,
                                       Behaviour::Stall,     Behaviour::CutOff};

// What the page sees of one upload.
struct Expected {
    Behaviour behaviour;
    const char* callBack;  // the one call-back sent; null: none
    bool fieldWritten;     // with the answer's body
};

constexpr const char* Unchanged = "<unchanged>";

class UploadOutcomeTest : public TransferTest {
protected:
    void SetUp() override
    {
        TransferTest::SetUp();
        // The stall case waits this long for an answer that never comes.
        DornavelConfigureTransfers(1000);
        file = MakeFile("upload.bin", 10000);
    }
    void TearDown() override
    {
        DornavelConfigureTransfers(60000);
        TransferTest::TearDown();
    }

    void Arrange(Behaviour behaviour, const std::string& path)
    {
        ASSERT_TRUE(Service().ClearFaults());
        const std::string body = BodyOf(behaviour);
        switch (behaviour) {
        case Behaviour::Status200:
            ASSERT_TRUE(Service().SetFault(path, ServiceFault::Status(200, body)));
            break;
        case Behaviour::Status201:
            ASSERT_TRUE(Service().SetFault(path, ServiceFault::Status(201, body)));
            break;
        case Behaviour::Status299:
            ASSERT_TRUE(Service().SetFault(path, ServiceFault::Status(299, body)));
            break;
        case Behaviour::Status199:
            ASSERT_TRUE(Service().SetFault(path, ServiceFault::Status(199, body)));
            break;
        case Behaviour::Status300:
            ASSERT_TRUE(Service().SetFault(path, ServiceFault::Status(300, body)));
            break;
        case Behaviour::Status404:
            ASSERT_TRUE(Service().SetFault(path, ServiceFault::Status(404, body)));
            break;
        case Behaviour::Status500:
            ASSERT_TRUE(Service().SetFault(path, ServiceFault::Status(500, body)));
            break;
        case Behaviour::Refused:
            ASSERT_TRUE(Service().RefuseConnections());
            break;
        case Behaviour::EmptyBody:
            ASSERT_TRUE(Service().SetFault(path, ServiceFault::Status(201, "")));
            break;
        case Behaviour::Stall:
            ASSERT_TRUE(Service().SetFault(path, ServiceFault::Delay(10min)));
            break;
        case Behaviour::CutOff: {
            ServiceFault cut = ServiceFault::Status(201, body);
            cut.cutAfterBytes = 4;
            ASSERT_TRUE(Service().SetFault(path, cut));
            break;
        }
        }
    }

    // Runs every row: `start` makes and starts the job, `field` reads what the page reads of the
    // field it writes, `reset` puts the sentinel there as an earlier upload's end would (its
    // call-back is taken before the row's job starts).
    void RunTable(const std::vector<Expected>& table, const std::string& path,
                  const std::function<GS::Runnable*()>& make, const std::function<std::string()>& field,
                  const std::function<void()>& reset)
    {
        ASSERT_EQ(table.size(), std::size(AllBehaviours)) << "every behaviour has a row";
        for (const Expected& row : table) {
            SCOPED_TRACE(std::string("service: ") + Name(row.behaviour));
            reset();
            TakeCallBacks();
            Arrange(row.behaviour, path);
            RunToEnd(make());
            if (row.behaviour == Behaviour::Refused) {
                ASSERT_TRUE(Service().AcceptConnections());
            }
            Service().Release();

            const std::vector<std::string> callBacks = TakeCallBacks();
            if (row.callBack == nullptr)
                EXPECT_TRUE(callBacks.empty()) << callBacks.front();
            else
                EXPECT_EQ(callBacks, std::vector<std::string>{row.callBack});
            EXPECT_EQ(field(), row.fieldWritten ? BodyOf(row.behaviour) : std::string(Unchanged));
        }
    }

    std::string file;
};

TEST_F(UploadOutcomeTest, ExportIFC)
{
    // Only an answer with a success status is an export the page may record.
    const std::vector<Expected> table = {
        {Behaviour::Status200, "CompleteExportModel()", true}, {Behaviour::Status201, "CompleteExportModel()", true},
        {Behaviour::Status299, "CompleteExportModel()", true}, {Behaviour::Status199, "FailExportModel()", false},
        {Behaviour::Status300, "FailExportModel()", false},    {Behaviour::Status404, "FailExportModel()", false},
        {Behaviour::Status500, "FailExportModel()", false},    {Behaviour::Refused, "FailExportModel()", false},
        {Behaviour::EmptyBody, "CompleteExportModel()", true}, {Behaviour::Stall, "FailExportModel()", false},
        {Behaviour::CutOff, "FailExportModel()", false},
    };
    RunTable(
        table, "/v1/document", [&] { return new ExportIFC(Token(), ProjectId, "models", file); }, IfcDocuments,
        [] { Palette().CompleteExportModel(Unchanged); });
}

TEST_F(UploadOutcomeTest, ExportPlan)
{
    // Every failure is told, also one before any answer, so the page never waits for ever.
    const std::vector<Expected> table = {
        {Behaviour::Status200, "CompleteExportPlan()", true}, {Behaviour::Status201, "CompleteExportPlan()", true},
        {Behaviour::Status299, "CompleteExportPlan()", true}, {Behaviour::Status199, "FailExportPlan()", false},
        {Behaviour::Status300, "FailExportPlan()", false},    {Behaviour::Status404, "FailExportPlan()", false},
        {Behaviour::Status500, "FailExportPlan()", false},    {Behaviour::Refused, "FailExportPlan()", false},
        {Behaviour::EmptyBody, "CompleteExportPlan()", true}, {Behaviour::Stall, "FailExportPlan()", false},
        {Behaviour::CutOff, "FailExportPlan()", false},
    };
    RunTable(
        table, "/v1/document", [&] { return new ExportPlan(Token(), ProjectId, "plans", file); }, PlanDocuments,
        [] { Palette().CompleteExportPlan(Unchanged); });
}

TEST_F(UploadOutcomeTest, ExportSnapshot)
{
    // Only a success status gives an image id; anything else is silence.
    const std::vector<Expected> table = {
        {Behaviour::Status200, "InsertViewpoint()", true},
        {Behaviour::Status201, "InsertViewpoint()", true},
        {Behaviour::Status299, "InsertViewpoint()", true},
        {Behaviour::Status199, nullptr, false},
        {Behaviour::Status300, nullptr, false},
        {Behaviour::Status404, nullptr, false},
        {Behaviour::Status500, nullptr, false},
        {Behaviour::Refused, nullptr, false},
        {Behaviour::EmptyBody, "InsertViewpoint()", true},
        {Behaviour::Stall, nullptr, false},
        {Behaviour::CutOff, nullptr, false},
    };
    RunTable(
        table, "/v1/resource", [&] { return new ExportSnapshot(Token(), ProjectId, file); }, PendingImageId,
        [] { Palette().InsertViewpoint(Unchanged); });
}

TEST_F(UploadOutcomeTest, ExportPublishSet)
{
    // A run of one item: every outcome completes the run; only an answer naming a document records
    // its id. The field column is the recorded document id here.
    struct PublishRow {
        Behaviour behaviour;
        const char* documentId;  // null: the item stays not exported
    };
    const PublishRow table[] = {
        {Behaviour::Status200, "doc-200"}, {Behaviour::Status201, "doc-201"}, {Behaviour::Status299, "doc-299"},
        {Behaviour::Status199, nullptr},   {Behaviour::Status300, nullptr},   {Behaviour::Status404, nullptr},
        {Behaviour::Status500, nullptr},   {Behaviour::Refused, nullptr},     {Behaviour::EmptyBody, nullptr},
        {Behaviour::Stall, nullptr},       {Behaviour::CutOff, nullptr},
    };
    ASSERT_EQ(std::size(table), std::size(AllBehaviours));
    for (const PublishRow& row : table) {
        SCOPED_TRACE(std::string("service: ") + Name(row.behaviour));
        DornavelPalette& palette = Palette();
        palette.publishSetItems->Clear();
        PublishSetItem item;
        item.filePath = GS::UniString(file);
        item.folderId = "published";
        item.key = "B5510A61-DE08-41D1-AF74-D8B37631301C";
        palette.publishSetItems->Push(item);
        palette.completedPublishCount = 0;
        TakeCallBacks();
        Arrange(row.behaviour, "/v1/document");
        RunToEnd(new ExportPublishSet(Token(), ProjectId, &(*palette.publishSetItems)[0]));
        if (row.behaviour == Behaviour::Refused) {
            ASSERT_TRUE(Service().AcceptConnections());
        }
        Service().Release();

        EXPECT_EQ(TakeCallBacks(), std::vector<std::string>{"CompleteExportPublish()"});
        EXPECT_EQ(palette.completedPublishCount, 1u);
        // The page's list of the run's exported items: the item with its id, or none.
        const nlohmann::json exported = nlohmann::json::parse(StringOf(CallApi("CompleteExportPublish")));
        const nlohmann::json expected = row.documentId != nullptr
                                            ? nlohmann::json::object({{item.key.ToUtf8(), row.documentId}})
                                            : nlohmann::json::object();
        EXPECT_EQ(exported, expected);
    }
}

}  // namespace
