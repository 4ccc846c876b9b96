// The host's windows and 3D view.
#include "State/ViewState.hpp"

#include <algorithm>

namespace Emulator {

void ViewState::Reset()
{
    frontWindow = APIWind_FloorPlanID;
    planWindowWidth = 1200;
    planWindowHeight = 800;

    // A perspective view from the south-west corner, looking at the origin; the parallel view
    // waiting for a switch is the plain top view.
    projection = API_3DProjectionInfo();
    projection.isPersp = true;
    projection.u.persp.viewCone = 60.0;
    projection.u.persp.pos = API_Coord{-20.0, -20.0};
    projection.u.persp.cameraZ = 15.0;
    projection.u.persp.target = API_Coord{0.0, 0.0};
    projection.u.persp.targetZ = 0.0;
    const double identity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    std::copy(std::begin(identity), std::end(identity), projection.u.axono.tranmat.tmx);

    windowSettings = API_3DWindowInfo();
    windowSettings.hSize = 800;
    windowSettings.vSize = 600;
    windowSettings.xScale = 1.0;
    windowSettings.yScale = 1.0;

    cutPlanesOn = false;
    cutPlanes.clear();
    zoomCount = 0;
    lastZoomedTo.clear();
    currentStorey = 0;
    savedDrawings.clear();
}

void ViewState::RecordDrawing(SavedDrawing drawing)
{
    savedDrawings.push_back(std::move(drawing));
    while (savedDrawings.size() > MaxSavedDrawings)
        savedDrawings.pop_front();
}

API_3DProjectionInfo ViewState::ProjectionAnswer() const
{
    API_3DProjectionInfo answer;
    answer.isPersp = projection.isPersp;
    if (projection.isPersp)
        answer.u.persp = projection.u.persp;
    else
        answer.u.axono = projection.u.axono;
    return answer;
}

void ViewState::SetWindowPixelSize(Int16 width, Int16 height)
{
    windowSettings.hSize = width;
    windowSettings.vSize = height;
}

}  // namespace Emulator
