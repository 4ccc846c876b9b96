// GS::Thread: start, join, state, a dropped thread that keeps working, escaping exceptions.
#include "GSRoot.hpp"

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// A one-shot signal with a time-out, so that a test never sleeps and never hangs.
class Signal {
public:
    // The flag changes under the mutex, so a waiter cannot miss the notification between testing
    // the flag and going to sleep. It is never reset: a WaitFor that comes later returns at once.
    void Set()
    {
        std::lock_guard<std::mutex> lock(mutex);
        set = true;
        condition.notify_all();
    }
    // Answers false if the time runs out first. The predicate covers spurious wake-ups and a Set
    // that came earlier; a time-out of zero merely asks whether the signal is set.
    bool WaitFor(std::chrono::seconds timeout = std::chrono::seconds(10))
    {
        std::unique_lock<std::mutex> lock(mutex);
        return condition.wait_for(lock, timeout, [this] { return set; });
    }

private:
    std::mutex mutex;
    std::condition_variable condition;
    bool set = false;
};

// A task that a test can hold in the middle of Run: it reports started, waits at the gate, then
// reports done. The signals and the flag are shared, so the test can still use them after the task
// is gone.
class GatedTask : public GS::Runnable {
public:
    GatedTask(std::shared_ptr<Signal> gate, std::shared_ptr<Signal> started, std::shared_ptr<Signal> done,
              std::shared_ptr<std::atomic<bool>> destroyed)
        : gate(std::move(gate)), started(std::move(started)), done(std::move(done)), destroyed(std::move(destroyed))
    {
    }
    ~GatedTask() override { destroyed->store(true); }
    void Run() override
    {
        char buffer[32] = {};
        pthread_getname_np(pthread_self(), buffer, sizeof(buffer));
        threadName = buffer;
        started->Set();
        // The wait ends after ten seconds even if the gate stays shut, so a test that returns
        // early does not leave this thread blocked for good.
        gate->WaitFor();
        done->Set();
    }
    // Written on the running thread; the test reads it after Join, when that thread no longer
    // writes.
    std::string threadName;

private:
    std::shared_ptr<Signal> gate, started, done;
    std::shared_ptr<std::atomic<bool>> destroyed;
};

// The test's side of the signals, shared with the task that NewTask makes. Signals cannot be
// reset, so each test makes its own Gates.
struct Gates {
    std::shared_ptr<Signal> gate = std::make_shared<Signal>();
    std::shared_ptr<Signal> started = std::make_shared<Signal>();
    std::shared_ptr<Signal> done = std::make_shared<Signal>();
    std::shared_ptr<std::atomic<bool>> destroyed = std::make_shared<std::atomic<bool>>(false);
    GS::Ref<GatedTask> NewTask() const { return GS::NewRef<GatedTask>(gate, started, done, destroyed); }
};

TEST(Thread, RunsTheTaskOnANamedThreadAndReportsItsState)
{
    Gates gates;
    GS::Ref<GatedTask> task = gates.NewTask();
    GS::Thread thread(task, "uploadSnapshotImage");
    EXPECT_EQ(thread.GetState(), GS::Thread::NotStarted);
    thread.Start();
    // Without this wait the state could be read before the task runs; the closed gate then keeps
    // it running during the checks.
    ASSERT_TRUE(gates.started->WaitFor());
    EXPECT_EQ(thread.GetState(), GS::Thread::Running);
    EXPECT_TRUE(thread.IsAlive());
    gates.gate->Set();
    thread.Join();
    EXPECT_EQ(thread.GetState(), GS::Thread::Finished);
    // The name seen inside the thread is cut from 19 characters to 15, while GetName keeps the
    // full one.
    EXPECT_EQ(task->threadName, "uploadSnapshotI") << "the first 15 characters";
    EXPECT_EQ(thread.GetName(), GS::UniString("uploadSnapshotImage"));
}

TEST(Thread, DroppedThreadKeepsItsTaskAliveUntilRunReturns)
{
    Gates gates;
    {
        // The test keeps no reference to the task. Leaving the block destroys the Thread without a
        // Join while Run still waits at the gate.
        GS::Thread thread(gates.NewTask(), "exportModel");
        thread.Start();
        ASSERT_TRUE(gates.started->WaitFor());
    }
    // Neither the Thread nor the test holds the task now; only the running thread does.
    EXPECT_FALSE(gates.destroyed->load());
    gates.gate->Set();
    // Run sets done while the task still exists, so this alone does not prove the release.
    ASSERT_TRUE(gates.done->WaitFor());
    // The task is released right after Run returns; wait for it without sleeping blindly.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!gates.destroyed->load() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_TRUE(gates.destroyed->load());
}

class ThrowingTask : public GS::Runnable {
public:
    explicit ThrowingTask(std::shared_ptr<Signal> reached) : reached(std::move(reached)) {}
    void Run() override
    {
        // Set before the throw, so the test can tell that Run was really entered.
        reached->Set();
        throw GS::IllegalReferenceException();
    }

private:
    std::shared_ptr<Signal> reached;
};

TEST(Thread, ExceptionEscapingRunDoesNotEndTheProcess)
{
    auto reached = std::make_shared<Signal>();
    GS::Thread thread(GS::NewRef<ThrowingTask>(reached), "throwing");
    thread.Start();
    thread.Join();
    // Join has returned, so the signal must be set already and no waiting is needed.
    EXPECT_TRUE(reached->WaitFor(std::chrono::seconds(0)));
    EXPECT_EQ(thread.GetState(), GS::Thread::Finished);
}

TEST(Thread, JoinWithoutStartAndDestroyWithoutStartAreHarmless)
{
    Gates gates;
    {
        GS::Thread thread(gates.NewTask(), "never");
        thread.Join();
        EXPECT_EQ(thread.GetState(), GS::Thread::NotStarted);
    }
    // Shows that neither Join nor the destructor ran the task.
    EXPECT_FALSE(gates.started->WaitFor(std::chrono::seconds(0)));
}

}  // namespace
