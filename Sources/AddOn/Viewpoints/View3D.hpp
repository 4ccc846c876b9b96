// Questions and commands about the host's 3D view shared by viewpoints, snapshots and plans.
#pragma once

#include "APIdefs.hpp"

struct VisibilityProps {
    bool visibility = false;         // more elements shown in the 3D window than hidden
    GS::Array<API_Guid> exceptions;  // hidden ones when visibility is true, else shown ones
};

// False (record untouched) when the element list cannot be read.
bool GetVisibilityProps(VisibilityProps* props);
bool Is3DView();
void Open3DView();
void Switch3DView(bool perspective);
double GetMaxHalfLength();
void FitWindow();
// Releases the host memory handle of the plane shapes that a cutting-planes record holds, if any.
void ReleaseCutPlaneShapes(API_3DCutPlanesInfo* planes);
