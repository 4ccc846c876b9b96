// The host's windows and its 3D view: the front window, the 3D projection (the perspective camera
// and the parallel matrix kept apart), the 3D window's pixel size and settings, the cutting
// planes, what the zoom operations did, the storey the floor plan shows, and the files the host
// drew its views into.
#pragma once

#include "APIdefs.hpp"
#include "Drawing/Drawing.hpp"

#include <cstddef>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace Emulator {

// One file the host drew a view into ('SAVE' of a window, the DWG translator, the publisher):
// what was asked for and what the drawing engine drew.
struct SavedDrawing {
    std::string file;
    std::string format;                             // "PNG", "JPEG", "PDF" or "DXF"
    API_WindowTypeID window = APIWind_FloorPlanID;  // the view drawn: floor plan, section or 3D
    Int32 storey = 0;                               // floor plans: the storey drawn
    std::string parameters;                         // the save's own parameters, as the call log shows them
    int width = 0;                                  // pictures: pixels; PDF pages: points; DXF: none
    int height = 0;
    std::vector<API_Guid> elements;  // the element of each shape of the drawing's scene
    Drawing::DrawnView drawn;
};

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
    // What the cutting planes leave of a box. A plane pa·x + pb·y + pc·z = pd keeps the side
    // where pa·x + pb·y + pc·z <= pd and removes the side its normal (pa, pb, pc) points to; a
    // plane without a normal cuts nothing. False when the planes are on and remove the whole box
    // (nothing of it lies strictly on the kept side of every plane); otherwise `kept` is the box
    // cut by the planes that are parallel to its faces (an oblique plane leaves it whole).
    bool KeptByCutPlanes(const API_Box3D& box, API_Box3D* kept) const;

    Int32 zoomCount = 0;                 // 'ZOOM' calls that succeeded
    std::vector<API_Guid> lastZoomedTo;  // the elements of the last 'ZTEL'

    // The storey the floor plan shows, a position in the project's storeys (StoreysOf); opening a
    // project sets it to the project's initial storey.
    Int32 currentStorey = 0;

    // The element highlight ('HLEL'): elements and their colours, none after a reset and when a
    // project is opened.
    std::map<API_Guid, API_RGBAColor> highlight;
    // The model view options ('GMVO', 'CMVO'); after a reset zones and openings are shown, zone
    // boundaries not. The 3D picture leaves zones out while they are not shown.
    API_ModelViewOptions modelViewOptions;

    // The files drawn, the latest last; only the latest MaxSavedDrawings are kept.
    static constexpr std::size_t MaxSavedDrawings = 16;
    std::deque<SavedDrawing> savedDrawings;
    void RecordDrawing(SavedDrawing drawing);
};

}  // namespace Emulator
