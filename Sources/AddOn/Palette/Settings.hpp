// The add-on's settings: the two addresses and the transfers' stall time. Compiled-in defaults;
// the embedding host may replace them before the palette is created (DornavelConfigure,
// DornavelConfigureTransfers). The add-on reads no file and no environment variable.
#pragma once

#include "GSRoot.hpp"

#include <chrono>

GS::UniString GetWebApplicationURL();
// Absolute, without a trailing slash.
GS::UniString GetServiceAPIBaseURL();

// Exported to the embedding host; a null or empty argument keeps the current value.
extern "C" GS_EXPORT void DornavelConfigure(const char* webAppURL, const char* serviceURL);

// How long a transfer may send and receive nothing before it ends as failed (60 seconds unless
// the embedding host says otherwise). There is no limit on a transfer that keeps moving.
std::chrono::milliseconds GetTransferStallTime();

// Exported to the embedding host; 0 keeps the current value.
extern "C" GS_EXPORT void DornavelConfigureTransfers(UInt32 stallMilliseconds);
