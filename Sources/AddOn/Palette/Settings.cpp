// The add-on's two settings: compiled-in defaults that the embedding host may replace once, before
// the palette exists. Written only then; afterwards only read (also by transfer threads).
#include "Settings.hpp"

#include <atomic>

namespace {

constexpr UInt32 DefaultStallMilliseconds = 60000;

// Atomic because the embedding host's tests change it between transfers whose threads may still be
// winding down.
std::atomic<UInt32> stallMilliseconds{DefaultStallMilliseconds};

struct SettingValues {
    GS::UniString webAppURL = DORNAVEL_DEFAULT_WEBAPP_URL;
    GS::UniString serviceURL = DORNAVEL_DEFAULT_SERVICE_URL;
};

// Built on first use, so that no other static's construction can see it unset.
SettingValues& Values()
{
    static SettingValues values;
    return values;
}

GS::UniString WithoutTrailingSlash(GS::UniString url)
{
    while (url.EndsWith("/"))
        url = url.GetPrefix(url.GetLength() - 1);
    return url;
}

}  // namespace

GS::UniString GetWebApplicationURL()
{
    return Values().webAppURL;
}

GS::UniString GetServiceAPIBaseURL()
{
    // Also the compiled-in default may end in "/".
    return WithoutTrailingSlash(Values().serviceURL);
}

void DornavelConfigure(const char* webAppURL, const char* serviceURL)
{
    if (webAppURL != nullptr && *webAppURL != '\0')
        Values().webAppURL = GS::UniString(webAppURL);
    if (serviceURL != nullptr && *serviceURL != '\0')
        Values().serviceURL = GS::UniString(serviceURL);
}

std::chrono::milliseconds GetTransferStallTime()
{
    return std::chrono::milliseconds(stallMilliseconds.load());
}

void DornavelConfigureTransfers(UInt32 milliseconds)
{
    if (milliseconds != 0)
        stallMilliseconds = milliseconds;
}
