// The drawing camera of the host's 3D projection record ('GP3D'/'CP3D'), header only: the engine
// itself knows no host type.
#pragma once

#include "APIdefs.hpp"
#include "Drawing/Camera.hpp"

#include <algorithm>

namespace Drawing {

// The projection kind the record holds decides; the other kind's settings are not looked at.
// Perspective: camera (pos.x, pos.y, cameraZ), target (target.x, target.y, targetZ), the view cone
// in degrees, rollAngle in degrees. Parallel: the transformation matrix as it is.
inline Camera CameraFromProjection(const API_3DProjectionInfo& projection)
{
    if (projection.isPersp) {
        const API_PerspPars& persp = projection.u.persp;
        return PerspectiveCamera(Point3{persp.pos.x, persp.pos.y, persp.cameraZ},
                                 Point3{persp.target.x, persp.target.y, persp.targetZ}, persp.viewCone,
                                 persp.rollAngle);
    }
    std::array<double, 12> matrix;
    std::copy(std::begin(projection.u.axono.tranmat.tmx), std::end(projection.u.axono.tranmat.tmx), matrix.begin());
    return ParallelCamera(matrix);
}

}  // namespace Drawing
