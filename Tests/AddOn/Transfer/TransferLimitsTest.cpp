// The transfers' bounds on what the service sends, each at its default and as the embedding host
// sets it, just under and just over: the answer to an upload ("uploadAnswerBytes") and the
// redirects a transfer follows ("redirects"). Past a bound the transfer fails as any failure does.
#include "TransferFixture.hpp"

#include "ModelExchange/ExportIFC.hpp"
#include "Palette/Limits.hpp"
#include "Transfer/ImportIFC.hpp"

#include <filesystem>

namespace {

using namespace TransferTesting;

class TransferLimitsTest : public TransferTest {
protected:
    // 0 keeps the default.
    static void SetLimitUnlessZero(const char* name, UInt64 value)
    {
        if (value != 0)
            SetLimit(name, value);
    }
};

constexpr UInt64 DefaultAnswerBytes = 4u << 20;

TEST_F(TransferLimitsTest, AnUploadAnswerUpToItsLimitIsKeptAndOneByteMoreFailsTheUpload)
{
    struct Case {
        const char* description;
        UInt64 limit;  // 0: the default
        std::size_t answerBytes;
        bool kept;
    };
    const Case cases[] = {
        {"the default, one byte under", 0, DefaultAnswerBytes - 1, true},
        {"the default, exactly", 0, DefaultAnswerBytes, true},
        {"the default, one byte over", 0, DefaultAnswerBytes + 1, false},
        {"a limit of 1000, exactly", 1000, 1000, true},
        {"a limit of 1000, one byte over", 1000, 1001, false},
        {"a limit of 1000, an answer of 8 MiB", 1000, 8u << 20, false},
    };
    const std::string file = MakeFile("model.ifc", 10000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        FindLimit("uploadAnswerBytes")->Reset();
        SetLimitUnlessZero("uploadAnswerBytes", c.limit);
        Palette().CompleteExportModel("the last answer");  // an earlier upload's end
        const std::string answer(c.answerBytes, 'a');
        ASSERT_TRUE(Service().SetFault("/v1/document", ServiceFault::Status(201, answer)));
        TakeCallBacks();
        RunToEnd(new ExportIFC(Token(), ProjectId, "models", file), "exportModel");
        if (c.kept) {
            EXPECT_EQ(TakeCallBacks(), std::vector<std::string>{"CompleteExportModel()"});
            EXPECT_EQ(IfcDocuments().size(), c.answerBytes) << "the whole answer";
        } else {
            EXPECT_EQ(TakeCallBacks(), std::vector<std::string>{"FailExportModel()"});
            EXPECT_EQ(IfcDocuments(), "the last answer");
        }
        Service().Release();
    }
}

TEST_F(TransferLimitsTest, RedirectsUpToTheLimitAreFollowedAndOneMoreFailsTheTransfer)
{
    struct Case {
        const char* description;
        UInt64 limit;   // 0: the default, 5
        int redirects;  // the service's redirects before its answer; 0: for ever
        bool followed;
    };
    const Case cases[] = {
        {"the default, exactly", 0, 5, true},
        {"the default, one more", 0, 6, false},
        {"a limit of 2, one under", 2, 1, true},
        {"a limit of 2, exactly", 2, 2, true},
        {"a limit of 2, one more", 2, 3, false},
        // Without a bound this was one POST of the whole file after another, without end.
        {"a redirect to itself for ever, the default", 0, 0, false},
    };
    const std::string file = MakeFile("model.ifc", 64 * 1024);
    const std::string id = Service().Seed(file);
    ASSERT_FALSE(id.empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        FindLimit("redirects")->Reset();
        SetLimitUnlessZero("redirects", c.limit);
        const int limit = c.limit == 0 ? 5 : int(c.limit);
        // The service's requests: the first, then one per redirect followed.
        const std::size_t expectedRequests = std::size_t(c.followed ? c.redirects + 1 : limit + 1);

        // An upload sent back to its own address: 307 keeps the method and sends the file again.
        ServiceFault again = ServiceFault::Redirect(307, "/v1/document?folderId=models");
        again.times = c.redirects;
        ASSERT_TRUE(Service().ClearFaults() && Service().ClearRequests());
        ASSERT_TRUE(Service().SetFault("/v1/document", again));
        TakeCallBacks();
        RunToEnd(new ExportIFC(Token(), ProjectId, "models", file), "exportModel");
        EXPECT_EQ(TakeCallBacks(),
                  std::vector<std::string>{c.followed ? "CompleteExportModel()" : "FailExportModel()"});
        const std::vector<ServiceTesting::ReceivedRequest> uploads = Service().AnsweredRequests();
        EXPECT_EQ(uploads.size(), expectedRequests) << "upload requests";
        for (const ServiceTesting::ReceivedRequest& upload : uploads)
            EXPECT_EQ(upload.parts.size(), 1u) << "each one sent the file";

        // A download sent back to its own resource.
        ServiceFault back = ServiceFault::Redirect(302, "/v1/resource/" + id);
        back.times = c.redirects;
        ASSERT_TRUE(Service().ClearFaults() && Service().ClearRequests());
        ASSERT_TRUE(Service().SetFault("/v1/resource/*", back));
        const std::string target = *tempRoot / "Model-V1.ifc";
        RunToEnd(new ImportIFC(Token(), GS::UniString(id), GS::UniString(target)), "resource");
        EXPECT_EQ(std::filesystem::exists(target), c.followed);
        EXPECT_EQ(Service().AnsweredRequests().size(), expectedRequests) << "download requests";
        std::filesystem::remove(target);
    }
}

}  // namespace
