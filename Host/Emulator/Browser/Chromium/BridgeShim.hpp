// The script that every new document of a Chromium page runs before its own scripts: it defines
// the registered script objects (window.DORNAPI) over one DevTools binding.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace Emulator {

struct ShimObject {
    std::string name;
    std::vector<std::string> functions;  // in registration order
};

// `bindingName`: the DevTools binding the shim takes over (and removes from the page's view);
// `bridgeName`: the global identifier through which the host settles calls.
std::string BridgeShimSource(const std::string& bindingName, const std::string& bridgeName,
                             const std::vector<ShimObject>& objects, bool blockContextMenu);

}  // namespace Emulator
