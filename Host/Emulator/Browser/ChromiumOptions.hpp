// How the emulator starts Chromium for its browsers.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace Emulator {

struct ChromiumOptions {
    // The real browser binary of Debian's package, not the wrapper script on the PATH (the
    // wrapper adds flags of its own and its shared-memory check misfires here).
    std::string binary = "/usr/lib/chromium/chromium";
    bool headed = false;  // a window instead of headless
    std::vector<std::string> extraArguments;
    // Chromium's own output goes to a log file in its profile; true passes it to our stderr.
    bool showBrowserOutput = false;
    std::chrono::milliseconds startTimeout{20000};
    // Every protocol command waits at most this long for its reply.
    std::chrono::milliseconds commandTimeout{15000};
};

}  // namespace Emulator
