// The camera of a 3D view: the host's perspective camera or its parallel projection matrix.
#pragma once

#include "Drawing/Scene.hpp"

#include <array>

namespace Drawing {

// Model coordinates: x east, y north, z up (the host's).
//
// Perspective: the eye at `position` looks at `target`; `viewConeDegrees` is the full opening
// angle across the picture's larger side (the host's view cone). Picture up is the model's z
// axis as seen by the camera (for a camera looking straight up or down, the model's y axis);
// `rollDegrees` then turns the camera about its line of sight: positive values tilt its top to
// the left, so the picture's content turns clockwise. Only what lies in front of the eye is drawn.
//
// Parallel: `matrix` is the host's 3x4 transformation, row by row (three rows of four values, the
// fourth a translation). It maps a model point p to view coordinates
//     v_i = m[4i]·p.x + m[4i+1]·p.y + m[4i+2]·p.z + m[4i+3]    (i = 0, 1, 2)
// with v_0 to the right of the picture, v_1 up and v_2 towards the viewer, who looks along −v_2.
// The identity matrix is thus the plan seen from above. The projected model is fitted into the
// picture (as the host's zoom to fit does), so the matrix's scale and translation do not move it.
// A default camera is the host's initial 3D view: from the south-west and above, at the origin.
struct Camera {
    enum class Kind { Perspective, Parallel };
    Kind kind = Kind::Perspective;

    Point3 position{-20.0, -20.0, 15.0};
    Point3 target{0.0, 0.0, 0.0};
    double viewConeDegrees = 60.0;
    double rollDegrees = 0.0;

    std::array<double, 12> matrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
};

Camera PerspectiveCamera(const Point3& position, const Point3& target, double viewConeDegrees,
                         double rollDegrees = 0.0);
Camera ParallelCamera(const std::array<double, 12>& matrix);

}  // namespace Drawing
