// How the emulator starts Chromium for its browsers.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace Emulator {

struct ChromiumOptions {
    // The real browser binary of Debian's package, not the wrapper script on the PATH (the
    // wrapper adds flags of its own and its shared-memory check misfires here).
    std::string binary = "/usr/lib/chromium/chromium";
    bool headed = false;  // a window instead of headless
    // The page's size in CSS pixels, whatever the window's (a headless window is at least 500
    // pixels wide, and its page is shorter than the window); 0 by 0: the window's own page.
    int pageWidth = 0;
    int pageHeight = 0;
    std::vector<std::string> extraArguments;
    // Chromium's own output goes to a log file in its profile; true passes it to our stderr.
    bool showBrowserOutput = false;
    std::chrono::milliseconds startTimeout{20000};
    // Every protocol command waits at most this long for its reply.
    std::chrono::milliseconds commandTimeout{15000};
    // The longest message the host sends to the browser (an answer to the page travels in one);
    // a longer one fails at once with a clear error instead of being queued.
    std::size_t maxMessageBytes = std::size_t(256) << 20;
};

}  // namespace Emulator
