// A palette that is gone before its upload ends hears nothing of it, neither its progress nor its
// outcome: the job ends quietly, also when a new palette exists by then, and the job's request to
// keep the module ends with it.
#include "TransferFixture.hpp"

#include "ModelExchange/ExportIFC.hpp"
#include "Publishing/ExportPublishSet.hpp"
#include "Viewpoints/ExportSnapshot.hpp"
#include "Publishing/PublishRecords.hpp"

namespace {

using namespace TransferTesting;

class PaletteGoneTest : public TransferTest {};

TEST_F(PaletteGoneTest, AnUploadEndingAfterItsPaletteWasDestroyedCallsNothing)
{
    struct Case {
        const char* name;
        bool newPalette;  // another palette exists when the upload ends
    };
    const Case cases[] = {{"no palette at the end", false}, {"a new palette at the end", true}};
    const std::string file = MakeFile("model.ifc", 5000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Palette();
        ASSERT_TRUE(Service().SetFault("/v1/*", ServiceFault::Delay(std::chrono::minutes(10))));
        ASSERT_TRUE(Service().ClearRequests());
        Start(new ExportIFC(Token(), ProjectId, "models", file), "exportModel");
        Start(new ExportSnapshot(Token(), ProjectId, file), "exportSnapshot");
        PublishSetItem item;
        item.filePath = GS::UniString(file);
        Palette().publishSetItems->Push(item);
        Start(new ExportPublishSet(Token(), ProjectId, &(*Palette().publishSetItems)[0]), "exportPublishSet0");
        ASSERT_TRUE(Service().WaitForRequests(3));
        EXPECT_EQ(host.registrations.KeepInMemoryCount(), 1 + 3) << "the palette's and each job's";

        const std::size_t mark = CallBackMark();
        DornavelPalette::Instance = GS::Ref<DornavelPalette>();
        if (c.newPalette)
            Palette();
        TakeCallBacks();
        ASSERT_TRUE(Service().Release());
        WaitForJobs();

        EXPECT_TRUE(TakeCallBacks().empty());
        EXPECT_TRUE(ProgressSince(mark).empty()) << "their progress was meant for the palette that went";
        EXPECT_EQ(host.registrations.KeepInMemoryCount(), c.newPalette ? 1 : 0);
        if (c.newPalette) {
            EXPECT_EQ(IfcDocuments(), "");
            EXPECT_EQ(PendingImageId(), "");
            EXPECT_EQ(Palette().completedPublishCount, 0u);
        }
        for (const ServiceTesting::ReceivedRequest& request : Service().AnsweredRequests())
            EXPECT_TRUE(request.done) << "the service answered " << request.path;
        DornavelPalette::Instance = GS::Ref<DornavelPalette>();
    }
}

}  // namespace
