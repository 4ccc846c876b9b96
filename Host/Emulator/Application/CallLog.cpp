// The call log, injected faults and the record of refused calls.
#include "Application/CallLog.hpp"

#include <algorithm>
#include <cstdio>

namespace Emulator {

// Keeps a log of calls and decides which of them answer an injected error, all behind one mutex.
// Enter ties the two together: it appends the call, then tries prefix faults, counted faults and
// standing faults in that order and answers the first that strikes. Calls refused for their thread
// or for misuse go into lists apart from the log; the Get functions copy these, the Take functions
// also empty them.
void CallLog::Reset()
{
    std::lock_guard<std::mutex> lock(mutex);
    log.clear();
    everything = false;
    faults.clear();
    countedFaults.clear();
    stoppingFaults.clear();
    threadViolations.clear();
    misuses.clear();
    refusedHandOvers = 0;
}

void CallLog::KeepEverything(bool keep)
{
    std::lock_guard<std::mutex> lock(mutex);
    everything = keep;
}

bool CallLog::KeepsEverything() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return everything;
}

// Takes no lock itself: Log and Enter already hold the mutex, and one thread cannot lock a
// std::mutex twice.
void CallLog::Append(const std::string& operation, const std::string& arguments)
{
    if (everything || arguments.size() <= MaxArgumentChars) {
        log.push_back(LoggedCall{operation, arguments});
    } else {
        // The suffix tells the full length: a text of 1000 characters is kept as its first 240 and
        // "... (1000 characters)", while one of exactly 240 stays whole.
        log.push_back(LoggedCall{operation, arguments.substr(0, MaxArgumentChars) + "... (" +
                                                std::to_string(arguments.size()) + " characters)"});
    }
    if (!everything && log.size() > MaxKeptCalls)
        log.pop_front();
}

void CallLog::Log(const std::string& operation, const std::string& arguments)
{
    std::lock_guard<std::mutex> lock(mutex);
    Append(operation, arguments);
}

std::vector<LoggedCall> CallLog::GetLog() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return std::vector<LoggedCall>(log.begin(), log.end());
}

std::vector<std::string> CallLog::GetOperations() const
{
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<std::string> operations;
    operations.reserve(log.size());
    for (const LoggedCall& call : log)
        operations.push_back(call.operation);
    return operations;
}

// Empties the log alone; unlike Reset, it leaves waiting faults and recorded refusals in place.
void CallLog::Clear()
{
    std::lock_guard<std::mutex> lock(mutex);
    log.clear();
}

// Sees only calls still in the log: one pushed out by the bound or removed by Clear counts as not
// made.
bool CallLog::WasCalled(const std::string& operation) const
{
    std::lock_guard<std::mutex> lock(mutex);
    return std::any_of(log.begin(), log.end(), [&](const LoggedCall& call) { return call.operation == operation; });
}

void CallLog::InjectFault(const std::string& operation, GSErrCode error)
{
    std::lock_guard<std::mutex> lock(mutex);
    faults[operation] = error;
}

void CallLog::InjectFaultOnCall(const std::string& operation, int call, GSErrCode error)
{
    std::lock_guard<std::mutex> lock(mutex);
    // Counts below 1 are ignored. A second counted fault for the same operation replaces the
    // first, countdown included.
    if (call >= 1)
        countedFaults[operation] = CountedFault{call, error};
}

void CallLog::InjectFaultFromCall(const std::string& prefix, int call, GSErrCode error)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (call >= 1)
        stoppingFaults.push_back(StoppingFault{prefix, call, error});
}

void CallLog::ClearFaults()
{
    std::lock_guard<std::mutex> lock(mutex);
    faults.clear();
    countedFaults.clear();
    stoppingFaults.clear();
}

std::vector<InjectedFault> CallLog::GetFaults() const
{
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<InjectedFault> waiting;
    for (const auto& [operation, counted] : countedFaults)
        waiting.push_back(InjectedFault{operation, counted.callsLeft, counted.error});
    for (const auto& [operation, error] : faults)
        waiting.push_back(InjectedFault{operation, 0, error});
    // Counted faults were added first, and the stable sort keeps that order among equal names, so
    // the counted one leads where an operation has both kinds.
    std::stable_sort(waiting.begin(), waiting.end(),
                     [](const InjectedFault& a, const InjectedFault& b) { return a.operation < b.operation; });
    return waiting;
}

GSErrCode CallLog::Enter(const std::string& operation, const std::string& arguments)
{
    std::lock_guard<std::mutex> lock(mutex);
    Append(operation, arguments);
    for (StoppingFault& stopping : stoppingFaults) {
        if (operation.compare(0, stopping.prefix.size(), stopping.prefix) != 0)
            continue;
        // The count stops at 0, which keeps the fault striking: from 3, two matching calls bring
        // it to 1 and pass on, the third reaches 0 and gets the error, and so does each matching
        // call after it.
        if (stopping.callsLeft > 0)
            --stopping.callsLeft;
        if (stopping.callsLeft == 0)
            return stopping.error;
    }
    auto counted = countedFaults.find(operation);
    // A call already answered by a prefix fault does not use up this countdown. From 2, the first
    // call leaves 1 and falls through to the standing faults; the second reaches 0, gets the error
    // and removes the entry.
    if (counted != countedFaults.end() && --counted->second.callsLeft == 0) {
        const GSErrCode error = counted->second.error;
        countedFaults.erase(counted);
        return error;
    }
    auto fault = faults.find(operation);
    return fault == faults.end() ? NoError : fault->second;
}

void CallLog::RecordThreadViolation(const std::string& operation, const std::string& arguments,
                                    const std::string& thread)
{
    {
        // The lock ends with this block, so other threads do not wait for the printing below.
        std::lock_guard<std::mutex> lock(mutex);
        threadViolations.push_back(ThreadViolation{operation, arguments, thread});
    }
    std::fprintf(stderr, "host: %s was called on thread \"%s\", not on the main thread; refused\n", operation.c_str(),
                 thread.c_str());
}

std::vector<ThreadViolation> CallLog::GetThreadViolations() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return threadViolations;
}

std::vector<ThreadViolation> CallLog::TakeThreadViolations()
{
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<ThreadViolation> taken;
    // Swapping under the lock copies and empties in one step, so a violation recorded meanwhile
    // lands in the next answer instead of being lost.
    taken.swap(threadViolations);
    return taken;
}

void CallLog::RecordMisuse(const std::string& operation, const std::string& reason)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        misuses.push_back(Misuse{operation, reason});
    }
    std::fprintf(stderr, "host: %s refused: %s\n", operation.c_str(), reason.c_str());
}

std::vector<Misuse> CallLog::GetMisuses() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return misuses;
}

std::vector<Misuse> CallLog::TakeMisuses()
{
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<Misuse> taken;
    taken.swap(misuses);
    return taken;
}

void CallLog::RecordRefusedHandOver(GSErrCode error)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Only the number of refusals is kept; the error code goes to standard error alone.
        ++refusedHandOvers;
    }
    std::fprintf(stderr, "host: ACAPI_CallFromEventLoop refused with error %d; the work will not run\n", int(error));
}

std::size_t CallLog::RefusedHandOvers() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return refusedHandOvers;
}

}  // namespace Emulator
