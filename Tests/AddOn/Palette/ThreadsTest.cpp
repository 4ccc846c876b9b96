// Threads and the palette: the one hand-over from worker threads, the add-on's own main-thread
// check, and the host's thread rule catching an add-on operation run on a worker thread.
#include "AddOnFixture.hpp"
#include "Palette/PaletteHandOver.hpp"

#include <gtest/gtest-spi.h>

#include <chrono>
#include <thread>

namespace {

using namespace AddOnTesting;
using namespace std::chrono_literals;

class ThreadsTest : public AddOnTest {
protected:
    // Hands `work` over from a real worker thread and waits for that thread; answers what the
    // hand-over answered there.
    static bool HandOverFromWorker(std::function<void(DornavelPalette&)> work)
    {
        bool taken = false;
        std::thread worker([&] { taken = HandOverToPalette(std::move(work)); });
        worker.join();
        return taken;
    }
};

TEST_F(ThreadsTest, HandedOverWorkRunsOnTheMainThreadWithThePalette)
{
    DornavelPalette& palette = Palette();
    host.browsers.ClearExecutedJS();
    bool onMainThread = false;
    ASSERT_TRUE(HandOverFromWorker([&](DornavelPalette& target) {
        onMainThread = ACAPI_IsMainThread();
        EXPECT_EQ(&target, &palette);
        target.InsertViewpoint("image-7");
    }));
    EXPECT_EQ(PendingImageId(), "") << "nothing happens before the main thread runs it";
    EXPECT_TRUE(host.GetEventLoop().RunUntil([&] { return onMainThread; }, 10s));
    EXPECT_EQ(PendingImageId(), "image-7");
    EXPECT_EQ(host.browsers.GetExecutedJS(), std::vector<GS::UniString>{"InsertViewpoint()"});
}

TEST_F(ThreadsTest, WorkForAPaletteThatIsGoneIsDropped)
{
    struct Case {
        const char* description;
        bool paletteFirst;  // a palette exists when the work is handed over
        bool newPalette;    // another palette exists when the work arrives
    };
    const Case cases[] = {
        {"the palette was destroyed before the work arrived", true, false},
        {"another palette stands in its place", true, true},
        {"no palette existed when the work was handed over", false, true},
    };
    for (const Case& c : cases) {
        DornavelPalette::Instance = GS::Ref<DornavelPalette>();
        if (c.paletteFirst)
            Palette();
        bool ran = false;
        ASSERT_TRUE(HandOverFromWorker([&](DornavelPalette&) { ran = true; })) << c.description;
        DornavelPalette::Instance = GS::Ref<DornavelPalette>();
        if (c.newPalette)
            Palette();
        host.GetEventLoop().RunPending();
        EXPECT_FALSE(ran) << c.description;
    }
}

TEST_F(ThreadsTest, WorkTheHostRefusesToTakeNeverRuns)
{
    Palette();
    host.calls.InjectFault("ACAPI_CallFromEventLoop");
    bool ran = false;
    EXPECT_FALSE(HandOverFromWorker([&](DornavelPalette&) { ran = true; }));
    host.GetEventLoop().RunPending();
    EXPECT_FALSE(ran);
    EXPECT_EQ(host.calls.RefusedHandOvers(), 1u) << "the host counts what it refused";
    EXPECT_FALSE(HandOverToPalette(nullptr)) << "no work, nothing to take";
    EXPECT_EQ(host.calls.RefusedHandOvers(), 1u) << "the add-on did not even ask";
}

TEST_F(ThreadsTest, OnlyTheRefusedOneOfSeveralHandOversIsLost)
{
    Palette();
    host.calls.InjectFaultOnCall("ACAPI_CallFromEventLoop", 2);
    std::vector<int> ran;  // written on the main thread only
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(HandOverFromWorker([&ran, i](DornavelPalette&) { ran.push_back(i); }), i != 2) << "hand-over " << i;
    host.GetEventLoop().RunPending();
    EXPECT_EQ(ran, (std::vector<int>{1, 3}));
    EXPECT_EQ(host.calls.RefusedHandOvers(), 1u);
}

TEST_F(ThreadsTest, AnAddOnOperationOnAWorkerThreadIsReportedAndFailsTheTest)
{
    host.environment.SetLanguage("GER");
    bool german = true;
    std::thread worker([&] {
        pthread_setname_np(pthread_self(), "exportModel");
        german = DornavelPalette::IsGerman();
    });
    worker.join();
    EXPECT_FALSE(german) << "the host refused to answer the worker";
    const std::vector<Emulator::ThreadViolation> recorded = host.calls.GetThreadViolations();
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].operation, "APPL");
    EXPECT_EQ(recorded[0].thread, "exportModel");
    // The check every add-on test runs at its end fails the test for it.
    EXPECT_NONFATAL_FAILURE(CheckHostRules(), "APPL");
    EXPECT_TRUE(host.calls.GetThreadViolations().empty()) << "the check has taken the record";
}

using ThreadsDeathTest = ThreadsTest;

TEST_F(ThreadsDeathTest, PaletteOperationsOnAWorkerThreadStopTheAddOnInEveryBuild)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Palette();
    EXPECT_DEATH(
        {
            std::thread worker([] { DornavelPalette::GetInstance().Show(); });
            worker.join();
        },
        "Show was called outside the host's main thread");
}

}  // namespace
