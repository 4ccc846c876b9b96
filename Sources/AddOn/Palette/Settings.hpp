// The add-on's two settings. Compiled-in defaults; the embedding host may replace them before the
// palette is created (DornavelConfigure). The add-on reads no file and no environment variable.
#pragma once

#include "GSRoot.hpp"

GS::UniString GetWebApplicationURL();
// Absolute, without a trailing slash.
GS::UniString GetServiceAPIBaseURL();

// Exported to the embedding host; a null or empty argument keeps the current value.
extern "C" GS_EXPORT void DornavelConfigure(const char* webAppURL, const char* serviceURL);
