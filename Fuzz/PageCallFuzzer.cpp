// Fuzz target: the Chromium engine's decoding of a call from the page (the message of the page's
// side of the bridge and its tagged argument). Any text decodes to a call, to an error for the
// page, or to nothing; a decoded argument encodes to a tagged value that decodes to the same.
#include "Browser/Chromium/ScriptValueCoding.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// The tagged value with every object's members in key order: an object is a table, and the
// order of its members is the table's own.
nlohmann::json InKeyOrder(nlohmann::json value)
{
    if (value.is_array() && value.size() == 2 && value[0] == "a") {
        for (nlohmann::json& item : value[1])
            item = InKeyOrder(std::move(item));
    } else if (value.is_array() && value.size() == 2 && value[0] == "o") {
        for (nlohmann::json& member : value[1])
            member[1] = InKeyOrder(std::move(member[1]));
        std::sort(value[1].begin(), value[1].end(),
                  [](const nlohmann::json& a, const nlohmann::json& b) { return a[0] < b[0]; });
    }
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string payload(reinterpret_cast<const char*>(data), size);
    Emulator::PageCall call;
    if (!Emulator::DecodePageCall(payload, &call) || !call.error.empty() || call.argument == nullptr)
        return 0;
    const nlohmann::json once = Emulator::EncodeScriptValue(call.argument);
    const nlohmann::json twice = Emulator::EncodeScriptValue(Emulator::DecodeScriptValue(once));
    if (InKeyOrder(once) != InKeyOrder(twice))
        std::abort();
    return 0;
}
