// The log of host operations the add-on called, fault injection, and the record of calls the
// host refused because of how they were made: on the wrong thread (thread violations) or against
// a rule of the framework (misuses). Thread-safe: worker threads reach the host too.
//
// The log is bounded, so that a long session or a few calls with huge arguments do not grow the
// host's memory: it keeps the most recent calls, each argument text cut to a short prefix. A
// test that needs every call whole asks for it with KeepEverything.
#pragma once

#include "APIdefs.hpp"

#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace Emulator {

struct LoggedCall {
    std::string operation;  // function name, or the four-character code of a dispatcher call
    std::string arguments;  // a short readable text of what was passed (cut, see CallLog)
};

// A main-thread operation called on another thread.
struct ThreadViolation {
    std::string operation;
    std::string arguments;
    std::string thread;  // the calling thread's name
};

// A call the host refused because it broke a rule of the framework (an item resized outside its
// move-and-resize bracket, a palette shown that was never registered, ...).
struct Misuse {
    std::string operation;
    std::string reason;
};

// A fault waiting for its calls: every call of the operation, or only the `call`-th from now.
struct InjectedFault {
    std::string operation;
    int call = 0;  // 0: every call; else the calls until it strikes (1 = the next one)
    GSErrCode error = APIERR_GENERAL;
};

class CallLog {
public:
    // The most recent calls the log keeps, and the characters of an argument text it keeps.
    static constexpr std::size_t MaxKeptCalls = 10000;
    static constexpr std::size_t MaxArgumentChars = 240;

    // Log, faults, thread violations and misuses cleared; the log bounded again.
    void Reset();
    // From now on every call is kept, with its whole argument text (for tests that read it all).
    void KeepEverything(bool everything);
    bool KeepsEverything() const;

    void Log(const std::string& operation, const std::string& arguments = std::string());
    std::vector<LoggedCall> GetLog() const;
    // The operations only, in call order.
    std::vector<std::string> GetOperations() const;
    void Clear();
    bool WasCalled(const std::string& operation) const;

    // Makes `operation` (a function name or a four-character code) answer `error` from now on.
    void InjectFault(const std::string& operation, GSErrCode error = APIERR_GENERAL);
    // Makes only the `call`-th call of `operation` from now on (1 = the next one) answer `error`,
    // for operations that one task calls several times ('ACLP' for each parameter).
    void InjectFaultOnCall(const std::string& operation, int call, GSErrCode error = APIERR_GENERAL);
    // Makes the `call`-th call from now on (1 = the next one) of any operation whose name starts
    // with `prefix`, and every such call after it, answer `error`: a process stopped at that call,
    // as far as that family of operations can tell ("IO::" for a kill in the middle of a save).
    void InjectFaultFromCall(const std::string& prefix, int call, GSErrCode error = APIERR_GENERAL);
    void ClearFaults();
    // The faults waiting now, by operation (a counted one before an every-call one of the same).
    std::vector<InjectedFault> GetFaults() const;
    // Logs the call and answers the injected error for it, or NoError.
    GSErrCode Enter(const std::string& operation, const std::string& arguments = std::string());

    // Records the violation and prints it on standard error.
    void RecordThreadViolation(const std::string& operation, const std::string& arguments, const std::string& thread);
    std::vector<ThreadViolation> GetThreadViolations() const;
    // Answers the violations recorded so far and forgets them (for tests that provoke them).
    std::vector<ThreadViolation> TakeThreadViolations();

    // Records the misuse and prints it on standard error.
    void RecordMisuse(const std::string& operation, const std::string& reason);
    std::vector<Misuse> GetMisuses() const;
    std::vector<Misuse> TakeMisuses();

    // Records that the host refused to take work for its main thread (ACAPI_CallFromEventLoop
    // answered an error: the work will never run) and prints it on standard error.
    void RecordRefusedHandOver(GSErrCode error);
    std::size_t RefusedHandOvers() const;

private:
    void Append(const std::string& operation, const std::string& arguments);  // under the lock

    mutable std::mutex mutex;
    std::deque<LoggedCall> log;
    bool everything = false;
    std::map<std::string, GSErrCode> faults;
    struct CountedFault {
        int callsLeft = 0;  // the fault strikes when this reaches 0
        GSErrCode error = NoError;
    };
    std::map<std::string, CountedFault> countedFaults;
    struct StoppingFault {
        std::string prefix;
        int callsLeft = 0;  // the fault strikes when this reaches 0, and from then on
        GSErrCode error = NoError;
    };
    std::vector<StoppingFault> stoppingFaults;
    std::vector<ThreadViolation> threadViolations;
    std::vector<Misuse> misuses;
    std::size_t refusedHandOvers = 0;
};

}  // namespace Emulator
