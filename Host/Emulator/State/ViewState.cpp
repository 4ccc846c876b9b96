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
    // Filled in although the perspective is current, because a fresh record holds a matrix of
    // zeros, which a later switch to the parallel kind would otherwise find.
    const double identity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    std::copy(std::begin(identity), std::end(identity), projection.u.axono.tranmat.tmx);

    // A fresh record also clears the fixed-size flag and the offsets; its scales start at 0, so
    // they must be set here.
    windowSettings = API_3DWindowInfo();
    windowSettings.hSize = 800;
    windowSettings.vSize = 600;
    windowSettings.xScale = 1.0;
    windowSettings.yScale = 1.0;

    cutPlanesOn = false;
    cutPlanes.clear();
    highlight.clear();
    modelViewOptions = API_ModelViewOptions();
    modelViewOptions.showZones = true;
    modelViewOptions.showOpenings = true;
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
    // The kind that is not current stays at its zero defaults in the answer.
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

bool ViewState::KeptByCutPlanes(const API_Box3D& box, API_Box3D* kept) const
{
    *kept = box;
    if (!cutPlanesOn)
        return true;
    // Each plane is tested against what the earlier ones left, so after a false answer the box may
    // be partly cut.
    for (const API_3DCutShapeType& plane : cutPlanes) {
        const double normal[3] = {plane.pa, plane.pb, plane.pc};
        if (normal[0] == 0.0 && normal[1] == 0.0 && normal[2] == 0.0)
            continue;
        // The corner farthest to the kept side decides whether anything of the box stays.
        const double lows[3] = {kept->xMin, kept->yMin, kept->zMin};
        const double highs[3] = {kept->xMax, kept->yMax, kept->zMax};
        // Becomes the least value of the plane's left side over the box: the low bound counts
        // where the normal is positive, else the high one.
        double nearest = 0.0;
        for (int axis = 0; axis < 3; ++axis)
            nearest += normal[axis] * (normal[axis] > 0.0 ? lows[axis] : highs[axis]);
        // Negated so that a NaN counts as removed, as does a box that only touches the plane.
        if (!(nearest < plane.pd))
            return false;
        // A plane across one axis cuts the box down to the part it keeps.
        int axis = -1;
        // Ends as -1 for no axis, 0 to 2 for a single one, 3 for several: (0, 2, 0) gives 1, (1,
        // 1, 0) gives 3.
        for (int i = 0; i < 3; ++i) {
            if (normal[i] != 0.0)
                axis = axis == -1 ? i : 3;
        }
        if (axis < 0 || axis > 2)
            continue;
        // Dividing by a negative component turns the inequality round: normal (0, 0, -2) with pd
        // -6 means z >= 3, so a box from 0 to 5 keeps 3 to 5.
        const double at = plane.pd / normal[axis];
        double* low[3] = {&kept->xMin, &kept->yMin, &kept->zMin};
        double* high[3] = {&kept->xMax, &kept->yMax, &kept->zMax};
        if (normal[axis] > 0.0)
            *high[axis] = std::min(*high[axis], at);
        else
            *low[axis] = std::max(*low[axis], at);
    }
    return true;
}

}  // namespace Emulator
