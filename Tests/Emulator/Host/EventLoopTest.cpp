// The main-thread event loop: order, hand-over from other threads, waiting with a time-out.
#include "HostFixture.hpp"

#include <atomic>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Checks that functions posted to the host's event loop run in order on the main thread, which
// here is the test's own. Posting only queues a function; it runs when the test calls RunPending
// for one round or RunUntil to keep going until a condition holds or time runs out. Workers hand
// their functions over through ACAPI_CallFromEventLoop, and these end up in the same loop.
class EventLoopTest : public HostTest {
protected:
    Emulator::EventLoop& loop = host.GetEventLoop();
};

TEST_F(EventLoopTest, RunsPostedFunctionsInPostingOrder)
{
    std::vector<int> ran;
    for (int i = 0; i < 5; ++i)
        loop.Post([&ran, i] { ran.push_back(i); });
    // The result is the number of functions run in this round, so the second call answers 0.
    EXPECT_EQ(loop.RunPending(), 5u);
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(loop.RunPending(), 0u);
}

TEST_F(EventLoopTest, WorkPostedWhileRunningWaitsForTheNextRound)
{
    std::vector<std::string> ran;
    loop.Post([&] {
        ran.push_back("outer");
        loop.Post([&] { ran.push_back("inner"); });
    });
    // The inner function is queued during the round but not run in it, so a function that posts
    // itself again cannot keep one round going forever.
    EXPECT_EQ(loop.RunPending(), 1u);
    EXPECT_EQ(ran, (std::vector<std::string>{"outer"}));
    EXPECT_EQ(loop.RunPending(), 1u);
    EXPECT_EQ(ran, (std::vector<std::string>{"outer", "inner"}));
}

TEST_F(EventLoopTest, HandOverFromAWorkerRunsOnTheMainThread)
{
    const std::thread::id mainThread = std::this_thread::get_id();
    // Starts as true, so the check below passes only if the worker really stored false.
    std::atomic<bool> workerSawMainThread{true};
    std::thread::id ranOn;
    bool done = false;
    std::thread worker([&] {
        workerSawMainThread = ACAPI_IsMainThread();
        EXPECT_EQ(ACAPI_CallFromEventLoop([&] {
                      ranOn = std::this_thread::get_id();
                      done = ACAPI_IsMainThread();
                  }),
                  NoError);
    });
    // done turns true only when the function finds itself on the main thread; run elsewhere, it
    // would let this wait time out.
    EXPECT_TRUE(loop.RunUntil([&] { return done; }, 10s));
    worker.join();
    EXPECT_FALSE(workerSawMainThread);
    EXPECT_EQ(ranOn, mainThread);
}

TEST_F(EventLoopTest, RunUntilAnswersFalseAfterTheTimeOut)
{
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(loop.RunUntil([] { return false; }, 50ms));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 50ms);
}

TEST_F(EventLoopTest, RunUntilSeesAConditionSetOnAnotherThreadWithoutAPost)
{
    std::atomic<bool> flag{false};
    // This thread posts nothing, so RunUntil has to look at the condition again without being
    // given work.
    std::thread setter([&] { flag = true; });
    EXPECT_TRUE(loop.RunUntil([&] { return flag.load(); }, 10s));
    setter.join();
}

TEST_F(EventLoopTest, ManyWorkersPostingAtOnceLoseNothing)
{
    constexpr int Workers = 8;
    constexpr int PostsEach = 200;
    int count = 0;  // touched on the main thread only
    std::vector<std::thread> workers;
    for (int w = 0; w < Workers; ++w) {
        workers.emplace_back([&count] {
            for (int i = 0; i < PostsEach; ++i)
                ACAPI_CallFromEventLoop([&count] { ++count; });
        });
    }
    // The functions run while workers are still posting. A lost one would leave count below 8 *
    // 200 = 1600 until the time-out, and the message shows how far it got.
    EXPECT_TRUE(loop.RunUntil([&] { return count == Workers * PostsEach; }, 10s)) << count;
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(loop.RunPending(), 0u);
}

}  // namespace
