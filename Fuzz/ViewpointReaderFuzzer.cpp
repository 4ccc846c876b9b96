// Fuzz target: the add-on's reader of the page's viewpoint object ("SelectViewpoint"), on any
// script value the page can send (its tagged form). The reader answers true or false, or raises
// one of the host framework's errors, which end the call at the bridge.
#include "Browser/ScriptValueCoding.hpp"
#include "Palette/DornavelPalette.hpp"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const nlohmann::json tagged = nlohmann::json::parse(reinterpret_cast<const char*>(data),
                                                        reinterpret_cast<const char*>(data) + size, nullptr, false);
    if (tagged.is_discarded())
        return 0;
    DG::JSBaseRef value;
    try {
        value = Emulator::DecodeScriptValue(tagged);
    } catch (const std::runtime_error&) {
        return 0;  // the engine refuses it before the add-on sees it
    }
    DornavelPalette::ACViewpoint viewpoint;
    try {
        GetViewpointFromJSObject(value, &viewpoint);
    } catch (const GS::Exception&) {
        // A structural fault of the object: the bridge turns it into the page's error.
    }
    return 0;
}
