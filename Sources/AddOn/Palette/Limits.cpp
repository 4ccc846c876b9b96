// The registry of the add-on's named limits.
#include "Limits.hpp"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Keeps one process-wide list of pointers to the living limits, which enter it in their
// constructor and leave it in their destructor. Lookup, listing and the two exported functions all
// work from that list. The lock guards the list alone; a limit's value is atomic and is read and
// set without it.
struct Registry {
    std::mutex lock;
    std::vector<const Limit*> limits;
};

// Built on first use, so that the limits of every file find it whatever order their files'
// statics are made in.
Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}

}  // namespace

Limit::Limit(const char* name, UInt64 defaultValue, const char* meaning)
    : name(name), defaultValue(defaultValue), meaning(meaning), value(defaultValue)
{
    // This call completes the registry before the constructor of a static limit ends. Statics are
    // destroyed in reverse order, so the registry is still there when that limit's destructor
    // needs it.
    Registry& registry = TheRegistry();
    const std::lock_guard<std::mutex> hold(registry.lock);
    registry.limits.push_back(this);
}

Limit::~Limit()
{
    Registry& registry = TheRegistry();
    const std::lock_guard<std::mutex> hold(registry.lock);
    registry.limits.erase(std::remove(registry.limits.begin(), registry.limits.end(), this), registry.limits.end());
}

bool Limit::Set(UInt64 newValue) const
{
    if (newValue == 0)
        return false;
    value = newValue;
    return true;
}

const Limit* FindLimit(const char* name)
{
    if (name == nullptr)
        return nullptr;
    Registry& registry = TheRegistry();
    const std::lock_guard<std::mutex> hold(registry.lock);
    // Should two limits share a name, the one registered first is found.
    for (const Limit* limit : registry.limits) {
        if (std::strcmp(limit->Name(), name) == 0)
            return limit;
    }
    return nullptr;
}

GS::Array<const Limit*> AllLimits()
{
    std::vector<const Limit*> limits;
    {
        Registry& registry = TheRegistry();
        const std::lock_guard<std::mutex> hold(registry.lock);
        // Only the pointers are copied under the lock; the sorting below works on the copy.
        limits.assign(registry.limits.begin(), registry.limits.end());
    }
    std::sort(limits.begin(), limits.end(),
              [](const Limit* a, const Limit* b) { return std::strcmp(a->Name(), b->Name()) < 0; });
    return GS::Array<const Limit*>(std::move(limits));
}

bool DornavelConfigureLimit(const char* name, UInt64 value)
{
    const Limit* limit = FindLimit(name);
    // A null name finds no limit and so gives false too.
    return limit != nullptr && limit->Set(value);
}

const char* DornavelDescribeLimits()
{
    // The names and meanings are the add-on's own texts; quotes and backslashes are escaped all
    // the same.
    auto quoted = [](const char* text) {
        std::string result = "\"";
        for (const char* c = text; *c != '\0'; ++c) {
            if (*c == '"' || *c == '\\')
                result += '\\';
            result += *c;
        }
        return result + "\"";
    };
    // Static, so that the returned pointer outlives the call.
    static std::string text;
    text = "[";
    for (const Limit* limit : AllLimits()) {
        // Only the opening bracket is there before the first entry, so a size of 1 means no comma.
        if (text.size() > 1)
            text += ",";
        text += "{\"name\":" + quoted(limit->Name()) + ",\"value\":" + std::to_string(limit->Get()) +
                ",\"default\":" + std::to_string(limit->Default()) + ",\"meaning\":" + quoted(limit->Meaning()) + "}";
    }
    text += "]";
    return text.c_str();
}
