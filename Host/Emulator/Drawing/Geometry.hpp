// Inside the drawing engine: checks of scenes and cameras, the fit of a 2D view into a rectangle,
// and the projection of box faces through a camera, clipped to what the picture shows.
#pragma once

#include "Drawing/Drawing.hpp"

#include <array>
#include <vector>

namespace Drawing::Detail {

struct Vec2 {
    double x = 0.0;
    double y = 0.0;
};

// A rectangle of the device (cairo's user space before any transform: y grows downwards).
struct Rect {
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
};

// Below this a view's extent counts as none (model units).
constexpr double MinExtent = 1.0e-9;

// Everything the writers refuse before they draw: the scene (boxes and outlines), the cut height
// or section line of a 2D view, the camera of a 3D view and the extent of a parallel one. What a
// 2D view shows is checked as it is laid out (PlanLayout.hpp).
DrawResult CheckDrawing(const Scene& scene, const View& view);

// Uniform scale from view coordinates (y up) into a device rectangle (y down), the content
// centred, `padding` device units kept free on every side where the rectangle allows.
class FitTransform {
public:
    FitTransform() = default;
    FitTransform(double minX, double minY, double maxX, double maxY, const Rect& area, double padding);
    Vec2 Apply(double x, double y) const;
    // From the device back into view coordinates.
    Vec2 Unapply(double x, double y) const;
    double Scale() const { return scale; }

private:
    double minX = 0.0;
    double maxY = 0.0;
    double originX = 0.0;
    double originY = 0.0;
    double scale = 1.0;
};

// One face of a box: its corners counter-clockwise as seen from outside.
struct Face {
    std::array<Point3, 4> corners;
    Point3 normal;  // outward, along an axis
};
std::array<Face, 6> FacesOf(const Shape& shape);

// Projects model points through a camera into a device rectangle.
class Projector {
public:
    // The camera must have passed CheckDrawing; for a parallel camera the scene's boxes are
    // fitted into the area.
    Projector(const Camera& camera, const Scene& scene, const Rect& area);

    bool FacesViewer(const Face& face) const;
    // Larger is farther from the viewer.
    double Depth(const Point3& point) const;
    // The part of the polygon the picture shows (a margin beyond its edges included), in device
    // coordinates; empty when none of it is seen.
    std::vector<Vec2> Project(const std::vector<Point3>& polygon) const;

private:
    struct CameraPoint {
        double x, y, z;  // to the right, up, along the line of sight
    };
    CameraPoint ToCamera(const Point3& p) const;

    bool perspective = true;
    // Perspective.
    Point3 eye, right, up, forward;
    double focal = 1.0;
    double halfX = 1.0, halfY = 1.0;  // tangents of the clipping planes
    Vec2 centre;
    // Parallel.
    std::array<double, 12> matrix{};
    double handedness = 1.0;  // sign of the matrix's determinant, 0 when it flattens the model
    double fitScale = 1.0, fitMinX = 0.0, fitMaxY = 0.0, fitOriginX = 0.0, fitOriginY = 0.0;
};

}  // namespace Drawing::Detail
