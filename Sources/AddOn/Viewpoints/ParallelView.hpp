// Zoom and placement of a parallel (axonometric) camera in the 3D window when a viewpoint is
// restored. Main thread.
#pragma once

#include "Palette/DornavelPalette.hpp"
#include "Viewpoints/ViewpointRecords.hpp"

// The window's half size over the half width that the host's perspective camera would see from
// the viewpoint's distance to the model's centre, divided by the viewpoint's camera factor. Reads
// the host's perspective settings by switching the projection kind there and back. Not finite or
// not positive when the viewpoint gives no usable zoom.
double GetParallelScale(const DornavelPalette::ACViewpoint& viewpoint);

// The 3D window settings that show the viewpoint's camera position at `scale` in a window of
// width × height pixels. Every field not named here is zero.
API_3DWindowInfo GetParallelWindowSettings(const DornavelPalette::ACViewpoint& viewpoint, double scale, double width,
                                           double height);
