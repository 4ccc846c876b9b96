// The main-thread event loop: order, hand-over from other threads, waiting with a time-out.
#include "HostFixture.hpp"

#include <atomic>
#include <functional>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Exercises the queue that carries work to the main thread: functions are posted directly or
// through ACAPI_CallFromEventLoop, then run when the test's own thread calls RunPending or
// RunUntil. Since posted functions run on that thread, the plain variables they write need no
// lock, while values written by a worker are atomic or read after the join. RunPending returns how
// many functions it ran, which the tests use to prove that nothing was lost, repeated or left
// over.
class EventLoopTest : public HostTest {
protected:
    Emulator::EventLoop& loop = host.GetEventLoop();
};

TEST_F(EventLoopTest, RunsPostedFunctionsInPostingOrder)
{
    std::vector<int> ran;
    // The index is captured by value because the functions run after the loop has ended.
    for (int i = 0; i < 5; ++i)
        loop.Post([&ran, i] { ran.push_back(i); });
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
    // A round covers only what was queued when it began, so the answer is 1 and not 2. A function
    // that posts itself again therefore cannot keep RunPending from returning.
    EXPECT_EQ(loop.RunPending(), 1u);
    EXPECT_EQ(ran, (std::vector<std::string>{"outer"}));
    EXPECT_EQ(loop.RunPending(), 1u);
    EXPECT_EQ(ran, (std::vector<std::string>{"outer", "inner"}));
}

TEST_F(EventLoopTest, HandOverFromAWorkerRunsOnTheMainThread)
{
    const std::thread::id mainThread = std::this_thread::get_id();
    // Starts as true, so the check for false below fails if the worker never got as far as asking.
    std::atomic<bool> workerSawMainThread{true};
    std::thread::id ranOn;
    bool done = false;
    std::thread worker([&] {
        workerSawMainThread = ACAPI_IsMainThread();
        EXPECT_EQ(ACAPI_CallFromEventLoop([&] {
                      ranOn = std::this_thread::get_id();
                      // Set from the thread check rather than to a plain true: if the function ran
                      // on another thread, RunUntil would wait out its ten seconds and fail.
                      done = ACAPI_IsMainThread();
                  }),
                  NoError);
    });
    EXPECT_TRUE(loop.RunUntil([&] { return done; }, 10s));
    // The worker holds references to locals of this test, so it has to end before they go out of
    // scope.
    worker.join();
    EXPECT_FALSE(workerSawMainThread);
    EXPECT_EQ(ranOn, mainThread);
}

TEST_F(EventLoopTest, RunUntilAnswersFalseAfterTheTimeOut)
{
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(loop.RunUntil([] { return false; }, 50ms));
    // Only the lower bound is checked, since a busy machine may return later than 50 ms. The
    // steady clock is not affected by changes to the system time.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 50ms);
}

TEST_F(EventLoopTest, RunUntilSeesAConditionSetOnAnotherThreadWithoutAPost)
{
    // Atomic because the setter writes it while this thread reads it. No post announces the
    // change, so RunUntil has to look at the condition again by itself.
    std::atomic<bool> flag{false};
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
    // Eight workers with 200 posts each make 1600. If one were lost, the count would stay below
    // that until the time-out, and the message would show how far it got.
    EXPECT_TRUE(loop.RunUntil([&] { return count == Workers * PostsEach; }, 10s)) << count;
    for (std::thread& worker : workers)
        worker.join();
    // Checked after the joins, when no worker can post any more, so anything left in the queue
    // would be a surplus.
    EXPECT_EQ(loop.RunPending(), 0u);
}

// The hand-over is a host operation like any other: a fault injected by a test reaches it from
// every thread, every call or only the n-th from now, and the host counts each one it refused.
TEST_F(EventLoopTest, InjectedFaultsRefuseHandOversFromWorkersAndAreCounted)
{
    struct Case {
        const char* description;
        std::function<void(Emulator::CallLog&)> inject;
        std::vector<bool> taken;  // of three hand-overs in a row from one worker
    };
    const Case cases[] = {
        {"no fault: every hand-over is taken", [](Emulator::CallLog&) {}, {true, true, true}},
        {"a fault on every call refuses all three",
         [](Emulator::CallLog& calls) { calls.InjectFault("ACAPI_CallFromEventLoop"); },
         {false, false, false}},
        {"a fault on the second call refuses only that one",
         [](Emulator::CallLog& calls) { calls.InjectFaultOnCall("ACAPI_CallFromEventLoop", 2, APIERR_BADINDEX); },
         {true, false, true}},
    };
    for (const Case& c : cases) {
        // A fault on every call lasts until it is cleared and would otherwise also refuse the
        // hand-overs of the next case.
        host.calls.ClearFaults();
        c.inject(host.calls);
        // The counter runs on across the cases, so each one is judged by its difference.
        const std::size_t refusedBefore = host.calls.RefusedHandOvers();
        std::vector<GSErrCode> answers(c.taken.size(), NoError);
        std::vector<int> ran(c.taken.size(), 0);  // written on the main thread only
        std::thread worker([&] {
            for (std::size_t i = 0; i < answers.size(); ++i)
                answers[i] = ACAPI_CallFromEventLoop([&ran, i] { ran[i] = 1; });
        });
        // A hand-over returns without waiting for its function to run, so joining before the loop
        // has run does not block. After the join the answers can be read without a lock.
        worker.join();
        loop.RunPending();
        std::size_t refused = 0;
        for (std::size_t i = 0; i < c.taken.size(); ++i) {
            EXPECT_EQ(answers[i] == NoError, c.taken[i]) << c.description << ", hand-over " << i + 1;
            EXPECT_EQ(ran[i] == 1, c.taken[i]) << c.description << ", hand-over " << i + 1;
            refused += c.taken[i] ? 0 : 1;
        }
        EXPECT_EQ(host.calls.RefusedHandOvers() - refusedBefore, refused) << c.description;
    }
    host.calls.ClearFaults();
    EXPECT_EQ(ACAPI_CallFromEventLoop(std::function<void()>()), APIERR_BADPARS) << "no work to take";
    // The three cases refused 0, 3 and 1 hand-overs, and the empty function adds one more, which
    // makes 5.
    EXPECT_EQ(host.calls.RefusedHandOvers(), 5u) << "the one without work is refused too";
}

}  // namespace
