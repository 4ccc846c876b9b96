// The host's windows and its 3D view: the front window, the 3D projection (the perspective camera
// and the parallel matrix kept apart), the 3D window's pixel size and settings, the cutting
// planes, and what the zoom operations did.
#pragma once

#include "APIdefs.hpp"

#include <vector>

namespace Emulator {

class ViewState {
public:
    // Floor plan in front, the 2D windows 1200 x 800; a perspective view from the south-west; an
    // 800 x 600 3D window at scale 1; no cutting planes; no zoom.
    void Reset();

    API_WindowTypeID frontWindow = APIWind_FloorPlanID;

    // The 2D windows' pixel size (floor plan, section, ...): they are tabs of the host's main
    // window and share its size. Their pictures are saved at this size.
    Int16 planWindowWidth = 1200;
    Int16 planWindowHeight = 800;

    // Both kinds' settings, as the host keeps them; `isPersp` says which kind is current. The
    // projection query answers the current kind's settings only (ProjectionAnswer).
    API_3DProjectionInfo projection;
    API_3DProjectionInfo ProjectionAnswer() const;

    // The 3D window's settings. Its pixel size (hSize, vSize) is the window's own: a settings
    // change keeps it, and only SetWindowPixelSize (the user resizing the window) changes it.
    API_3DWindowInfo windowSettings;
    void SetWindowPixelSize(Int16 width, Int16 height);

    bool cutPlanesOn = false;
    std::vector<API_3DCutShapeType> cutPlanes;

    Int32 zoomCount = 0;                 // 'ZOOM' calls that succeeded
    std::vector<API_Guid> lastZoomedTo;  // the elements of the last 'ZTEL'
};

}  // namespace Emulator
