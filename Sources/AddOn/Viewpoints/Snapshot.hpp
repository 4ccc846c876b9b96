// The snapshot picture of the 3D window, and the host's picture save it shares with the plans.
#pragma once

#include "APIdefs.hpp"

// Main thread. Saves the front window (the 3D window) as a PNG picture in the host's temporary
// folder, named after the time of saving; the picture's full path, or empty when it was not saved.
GS::UniString GetSnapshot();

// Main thread. Saves the front window as a picture of `fileType` (PNG, JPEG) and `colorDepth` at
// `file`, cropped to the window, not dithered and with the selection's highlight; `view2D` for a
// 2D window. NoError or the host's error.
GSErrCode SaveWindowPicture(IO::Location* file, API_FTypeID fileType, API_ColorDepthID colorDepth, bool view2D);
