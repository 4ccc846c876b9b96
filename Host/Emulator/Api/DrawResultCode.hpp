// The host's answer to what the drawing engine reports, for every operation that saves a drawing.
#pragma once

#include "APIdefs.hpp"
#include "Drawing/Drawing.hpp"

namespace Emulator {

// NoError; APIERR_BADPARS for unusable input; APIERR_MEMFULL when drawing failed;
// APIERR_GENERAL for nothing to draw or a file not written.
GSErrCode DrawResultCode(const Drawing::DrawResult& result);

}  // namespace Emulator
