// Between BCF cameras and the host's: the field of view and the view cone, the view-to-world
// scale and the parallel zoom ("cameraFactor") of the add-on's viewpoints.
//
// The host's view cone is the whole angle across the larger side of the 3D window. BCF 3.0 gives
// the vertical angle and the view's aspect ratio (width / height); BCF 2.x gives one whole angle
// and no aspect ratio, which is read as a square view, so that its angle is the view cone as it
// stands. Across the larger side of a view of aspect a and vertical angle v the angle is
// 2·atan(a·tan(v/2)) when a > 1, and v itself otherwise.
//
// A parallel viewpoint's restore sets the window's scale to h / (d·tan(c/2)) / cameraFactor
// pixels per model unit: h half the window's larger side in pixels, d the distance of the
// viewpoint's location from the model's centre, c the host's perspective view cone. The window
// then shows 2·d·tan(c/2)·cameraFactor model units across its larger side. BCF's view-to-world
// scale is the visible height; across the larger side of a view of aspect a that is
// scale·max(a, 1). So cameraFactor = scale·max(a, 1) / (2·d·tan(c/2)), with a = 1 for BCF 2.x.
#pragma once

#include "APIdefs.hpp"

// What the conversions need to know of the host's 3D view. The embedding code fills it from the
// host ('GP3D', 'GW3D' and the model's centre) before it reads or writes.
struct BcfHostView {
    API_Coord3D modelCentre{};          // the centre of the model's box, which the parallel restore measures from
    double perspectiveViewCone = 60.0;  // degrees: the view cone the parallel restore reads
    double aspectRatio = 4.0 / 3.0;     // width / height of the 3D window
    double windowHeight = 600.0;        // pixels
    double parallelScale = 0.0;         // pixels per model unit of a parallel view ('GW3D'), 0 when unknown
};

// The view cone (degrees) of a BCF perspective camera; aspectRatio 0 for BCF 2.x.
double ViewConeFromFieldOfView(double fieldOfView, double aspectRatio);
// BCF 3.0's vertical field of view (degrees) of a view cone in a view of that aspect.
double FieldOfViewFromViewCone(double viewCone, double aspectRatio);

// The cameraFactor of a BCF orthogonal camera at `location` (aspectRatio 0 for BCF 2.x); 0 when
// the location is the model's centre or the view cone gives no width, where no zoom can be told.
double CameraFactorFromViewToWorldScale(double viewToWorldScale, double aspectRatio, const API_Coord3D& location,
                                        const BcfHostView& view);
// The view-to-world scale of a parallel viewpoint; 0 where none can be told.
double ViewToWorldScaleFromCameraFactor(double cameraFactor, double aspectRatio, const API_Coord3D& location,
                                        const BcfHostView& view);
