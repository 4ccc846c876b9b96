// The current 3D view as a viewpoint: the camera from the host's projection settings.
#include "Palette/DornavelPalette.hpp"
#include "Viewpoints/VectorFunctions.hpp"
#include "Viewpoints/ViewpointRecords.hpp"

GS::UniString DornavelPalette::GetViewpoint()
{
    // Raises when there is no palette: the page can only call while it exists.
    const GS::UniString imageId = GetInstance().snapshotResponse;
    // A viewpoint belongs to an uploaded snapshot; without one there is nothing to store.
    if (imageId.IsEmpty())
        return GS::UniString();

    API_3DProjectionInfo projection;
    if (ACAPI_Environment(APIEnv_Get3DProjectionSetsID, &projection) != NoError)
        return GS::UniString();

    ACViewpoint viewpoint;
    viewpoint.imageId = imageId;
    if (projection.isPersp)
        GetPerspectViewpoint(projection, &viewpoint);
    else
        GetOrthogonalViewpoint(projection, &viewpoint);
    viewpoint.creatingTool = "Archicad";
    return GetJsonStringFromViewpoint(viewpoint);
}

void DornavelPalette::GetPerspectViewpoint(API_3DProjectionInfo projection, ACViewpoint* viewpoint)
{
    const API_PerspPars& persp = projection.u.persp;
    viewpoint->isPerspective = projection.isPersp;
    viewpoint->cameraFactor = persp.viewCone;
    viewpoint->location = TransformVector(persp.pos.x, persp.pos.y, persp.cameraZ);
    const API_Coord3D target = TransformVector(persp.target.x, persp.target.y, persp.targetZ);
    viewpoint->direction = NormalizeVector(SubtractVector(target, viewpoint->location));
    // A camera without roll: its horizontal axis lies in the ground plane.
    viewpoint->side = NormalizeVector(CrossProduct(TransformVector(0.0, 0.0, 1.0), viewpoint->direction));
    viewpoint->up = NormalizeVector(CrossProduct(viewpoint->direction, viewpoint->side));
}

void DornavelPalette::GetOrthogonalViewpoint(API_3DProjectionInfo projection, ACViewpoint* viewpoint)
{
    const double* m = projection.u.axono.tranmat.tmx;
    viewpoint->isPerspective = false;
    viewpoint->side = TransformVector(m[0], m[1], m[2]);
    viewpoint->up = TransformVector(m[4], m[5], m[6]);
    viewpoint->direction = TransformVector(m[8], m[9], m[10]);
}
