// Bounds on what comes from outside (answers, files, expansions, redirects): each a named setting
// with a compiled-in default, defined beside the code it bounds:
//
//     const Limit UploadAnswerLimit("uploadAnswerBytes", 4 << 20, "bytes of a service answer kept");
//
// The embedding host may change any of them before the palette exists (DornavelConfigureLimit;
// the console's --limit NAME=VALUE). Any thread may read a limit.
#pragma once

#include "GSRoot.hpp"

#include <atomic>

class Limit {
public:
    // A namespace-scope object of the module: it is known by its name from the module's loading on.
    Limit(const char* name, UInt64 defaultValue, const char* meaning);
    ~Limit();
    Limit(const Limit&) = delete;
    Limit& operator=(const Limit&) = delete;

    UInt64 Get() const { return value.load(std::memory_order_relaxed); }
    const char* Name() const { return name; }
    UInt64 Default() const { return defaultValue; }
    const char* Meaning() const { return meaning; }
    // 0 is no bound and is refused; false for it. A limit is declared const where it bounds; its
    // value is the one thing the host may change.
    bool Set(UInt64 newValue) const;
    void Reset() const { value = defaultValue; }

private:
    const char* name;
    const UInt64 defaultValue;
    const char* meaning;
    mutable std::atomic<UInt64> value;
};

// The limit of that name, or null.
const Limit* FindLimit(const char* name);
// Every limit, in the order of their names.
GS::Array<const Limit*> AllLimits();

// Exported to the embedding host: false for a name no limit has, or a value of 0.
extern "C" GS_EXPORT bool DornavelConfigureLimit(const char* name, UInt64 value);
// Exported to the embedding host: every limit as a JSON array text [{"name", "value", "default",
// "meaning"}], valid until the next call.
extern "C" GS_EXPORT const char* DornavelDescribeLimits();
