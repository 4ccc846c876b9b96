// The application information handed to the page.
#include "ApplicationInfo.hpp"

#include "DornavelPalette.hpp"
#include "Settings.hpp"
#include "TextHelpers.hpp"

// Joins four values without labels, so position alone tells them apart and their order must stay
// as it is.
GS::UniString GetApplicationInfo()
{
    // A failed language query also yields "en", because IsGerman then returns false.
    const GS::Array<GS::UniString> fields = {
        DornavelPalette::IsGerman() ? "de" : "en",
        GetServiceAPIBaseURL() + "/",
        DornavelAddOnVersion,
        DornavelHostMajorVersion,
    };
    return JoinStrings(fields, ",");
}
