// The host's answer to a drawing result.
#include "Api/DrawResultCode.hpp"

namespace Emulator {

GSErrCode DrawResultCode(const Drawing::DrawResult& result)
{
    // There is no default label, so compilers that check enum switches can warn when a new
    // DrawError is not sorted in here.
    switch (result.error) {
    case Drawing::DrawError::None:
        return NoError;
    case Drawing::DrawError::BadShape:
    case Drawing::DrawError::OutOfRange:
    case Drawing::DrawError::BadCamera:
    case Drawing::DrawError::BadSize:
    case Drawing::DrawError::BadView:
        return APIERR_BADPARS;
    case Drawing::DrawError::RenderFailed:
        return APIERR_MEMFULL;
    case Drawing::DrawError::EmptyScene:
    case Drawing::DrawError::NoExtent:
    case Drawing::DrawError::CannotWrite:
        break;
    }
    // Reached by the three errors that break out above, and by any value without a case.
    return APIERR_GENERAL;
}

}  // namespace Emulator
