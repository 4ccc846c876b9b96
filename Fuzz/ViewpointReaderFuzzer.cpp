// Fuzz target: the add-on's reader of the page's viewpoint object ("SelectViewpoint"), on any
// script value the page can send (its tagged form). The reader answers true or false, or raises
// one of the host framework's errors, which end the call at the bridge; what it reads holds only
// finite numbers, and every section a plane normal of length one.
#include "Browser/Chromium/ScriptValueCoding.hpp"
#include "Palette/DornavelPalette.hpp"
#include "Viewpoints/ViewpointReader.hpp"

#include <cmath>
#include <cstdint>
#include <cstdlib>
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
    bool read = false;
    try {
        read = GetViewpointFromJSObject(value, &viewpoint);
    } catch (const GS::Exception&) {
        return 0;  // a structural fault of the object: the bridge turns it into the page's error
    }
    if (!read)
        return 0;
    const auto finite = [](const API_Coord3D& v) {
        return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
    };
    if (!finite(viewpoint.location) || !finite(viewpoint.direction) || !finite(viewpoint.up) ||
        !finite(viewpoint.side) || !std::isfinite(viewpoint.cameraFactor))
        std::abort();
    for (const DornavelPalette::ACSection& section : viewpoint.sections) {
        const API_Coord3D& n = section.normal;
        if (!finite(section.location) || !finite(n) ||
            std::fabs(std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z) - 1.0) > 1e-9)
            std::abort();
    }
    return 0;
}
