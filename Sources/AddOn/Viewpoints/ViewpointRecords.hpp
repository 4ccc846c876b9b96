// The viewpoint record and its section planes, as the page's viewpoint JSON carries them. Named in
// the palette as DornavelPalette::ACViewpoint and DornavelPalette::ACSection.
#pragma once

#include "APIdefs.hpp"

struct ACSection {
    API_Coord3D location;
    API_Coord3D normal;
};

struct ACViewpoint {
    bool isPerspective = false;
    API_Coord3D location;
    API_Coord3D direction;
    API_Coord3D up;
    API_Coord3D side;
    double cameraFactor = 0.0;
    bool visibility = false;
    GS::UniString imageId;
    GS::UniString creatingTool;
    GS::Array<GS::UniString> selectedGlobalIds;
    GS::Array<GS::UniString> visibilityExceptionGlobalIds;
    GS::Array<ACSection> sections;
};
