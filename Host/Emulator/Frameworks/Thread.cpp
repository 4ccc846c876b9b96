// GS::Runnable and GS::Thread over std::thread. The running thread owns its task and the shared
// state, so a Thread object may be destroyed while its work goes on.
#include "GSRoot.hpp"
#include "Application/ThreadRule.hpp"

#include <mutex>
#include <set>
#include <pthread.h>
#include <thread>

namespace {

// Threads whose task still runs or is still being released, by their whole host name (the system
// keeps only 15 bytes of it): the host does not unload a module while one of them may execute its
// code. Never destroyed: a thread left running when the process exits still reports its end after
// the static destructors have run.
struct RunningThreads {
    std::mutex mutex;
    std::multiset<std::string> names;
};

RunningThreads& Running()
{
    static RunningThreads* running = new RunningThreads();
    return *running;
}

void ThreadBegins(const std::string& name)
{
    std::lock_guard<std::mutex> lock(Running().mutex);
    Running().names.insert(name);
}

void ThreadEnds(const std::string& name)
{
    std::lock_guard<std::mutex> lock(Running().mutex);
    auto found = Running().names.find(name);
    if (found != Running().names.end())
        Running().names.erase(found);
}

}  // namespace

std::vector<std::string> Emulator::RunningHostThreads()
{
    std::lock_guard<std::mutex> lock(Running().mutex);
    return std::vector<std::string>(Running().names.begin(), Running().names.end());
}

namespace GS {

Runnable::~Runnable() = default;

struct Thread::Shared {
    RunnableTask task;
    std::string hostName;
    std::string osName;
    mutable std::mutex mutex;
    State state = NotStarted;
    std::thread thread;  // touched only by the owning Thread object
};

namespace {

std::string OsThreadName(const UniString& name)
{
    std::string utf8 = name.ToUtf8();
    if (utf8.size() <= 15)
        return utf8;
    std::size_t length = 15;
    // Do not cut a UTF-8 sequence in two.
    while (length > 0 && (static_cast<unsigned char>(utf8[length]) & 0xC0) == 0x80)
        --length;
    return utf8.substr(0, length);
}

}  // namespace

Thread::Thread(const RunnableTask& task, const UniString& name) : shared(std::make_shared<Shared>()), name(name)
{
    shared->task = task;
    shared->hostName = name.ToUtf8();
    shared->osName = OsThreadName(name);
}

Thread::~Thread()
{
    if (shared->thread.joinable())
        shared->thread.detach();
}

void Thread::Start()
{
    {
        std::lock_guard<std::mutex> lock(shared->mutex);
        if (shared->state != NotStarted || shared->task.IsNull())
            return;
        shared->state = Running;
    }
    std::shared_ptr<Shared> state = shared;
    ThreadBegins(state->hostName);
    shared->thread = std::thread([state] {
        // Linux limits thread names to 15 characters.
        pthread_setname_np(pthread_self(), state->osName.c_str());
        RunnableTask task;
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            task = state->task;
        }
        try {
            task->Run();
        } catch (...) {
            // An exception from a task must not end the host; the task reports its own outcome.
        }
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            state->state = Finished;
            state->task = RunnableTask();
        }
        // The task is released on its own thread, once Run() has returned, and outside the lock:
        // its destructor may ask about its thread.
        task = RunnableTask();
        ThreadEnds(state->hostName);
    });
}

void Thread::Join()
{
    if (shared->thread.joinable() && shared->thread.get_id() != std::this_thread::get_id())
        shared->thread.join();
}

Thread::State Thread::GetState() const
{
    std::lock_guard<std::mutex> lock(shared->mutex);
    return shared->state;
}

}  // namespace GS
