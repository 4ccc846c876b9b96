// Checks of scenes and cameras, 2D fitting, and the projection and clipping of box faces.
#include "Drawing/Geometry.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace Drawing {

// Turns away unusable scenes, views and cameras, then maps model coordinates (y up) to device
// coordinates (y down). CheckDrawing has to pass before a Projector is built: the constructor
// reports no errors and ignores a sight line without direction. FitTransform scales and centres a
// flat rectangle in an area, and the parallel projection takes its scale and origin from it. The
// perspective projection instead builds a camera frame, clips polygons in it and divides by depth.
// Once constructed, a Projector is only read by its methods here, so visibility, depth and
// projection all rest on the same set-up.
Camera PerspectiveCamera(const Point3& position, const Point3& target, double viewConeDegrees, double rollDegrees)
{
    Camera camera;
    camera.kind = Camera::Kind::Perspective;
    camera.position = position;
    camera.target = target;
    camera.viewConeDegrees = viewConeDegrees;
    camera.rollDegrees = rollDegrees;
    return camera;
}

// The perspective fields keep their defaults, which CheckCamera and Projector ignore for this
// kind. Nothing is checked here; CheckDrawing does that later.
Camera ParallelCamera(const std::array<double, 12>& matrix)
{
    Camera camera;
    camera.kind = Camera::Kind::Parallel;
    camera.matrix = matrix;
    return camera;
}

}  // namespace Drawing

namespace Drawing::Detail {

namespace {

constexpr double Pi = 3.14159265358979323846;
// Device units beyond the picture's edges that clipped faces still reach, so that the edges
// drawn along a cut stay outside the picture.
constexpr double ClipGuard = 4.0;
// The nearest distance in front of the eye that is drawn (model units). Clipping at the sides
// keeps even nearer points inside the picture, so this only keeps divisions away from zero.
constexpr double NearDistance = 1.0e-6;

Point3 Minus(const Point3& a, const Point3& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Point3 Plus(const Point3& a, const Point3& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Point3 Times(const Point3& a, double k)
{
    return {a.x * k, a.y * k, a.z * k};
}
double Dot(const Point3& a, const Point3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
// Right-handed, so the order of the arguments matters: x cross y gives z, y cross x gives −z.
Point3 Cross(const Point3& a, const Point3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Unit vector along v, or false when v has no direction. Scaled first so that tiny and huge
// vectors keep their direction.
bool Normalize(const Point3& v, Point3* unit)
{
    // For (3e-200, 4e-200, 0) the squares would underflow to zero; dividing by 4e-200 first gives
    // (0.75, 1, 0) of length 1.25, and so the unit vector (0.6, 0.8, 0).
    const double largest = std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
    // The comparison is negated so that a NaN in `largest` fails as zero does. On failure `unit`
    // is left as it was.
    if (!(largest > 0.0) || !std::isfinite(largest))
        return false;
    const Point3 scaled = Times(v, 1.0 / largest);
    *unit = Times(scaled, 1.0 / std::sqrt(Dot(scaled, scaled)));
    return true;
}

bool Finite(const Point3& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

DrawResult Fail(DrawError error, std::string message)
{
    return DrawResult{error, std::move(message)};
}

// Stops at the first fault, so the message names the lowest faulty shape by its index in the
// scene.
DrawResult CheckScene(const Scene& scene)
{
    if (scene.shapes.empty())
        return Fail(DrawError::EmptyScene, "the scene has no shapes");
    for (std::size_t i = 0; i < scene.shapes.size(); ++i) {
        const Shape& s = scene.shapes[i];
        const double values[] = {s.xMin, s.yMin, s.zMin, s.xMax, s.yMax, s.zMax};
        const std::string which = "shape " + std::to_string(i);
        for (double v : values) {
            if (!std::isfinite(v))
                return Fail(DrawError::BadShape, which + " has a coordinate that is not a finite number");
            if (std::fabs(v) > MaxCoordinate)
                return Fail(DrawError::OutOfRange, which + " has a coordinate beyond the drawable range");
        }
        // Equal limits pass, so a box may be flat. NaN would slip through here because its
        // comparisons are false, which is why the finite check comes first.
        if (s.xMin > s.xMax || s.yMin > s.yMax || s.zMin > s.zMax)
            return Fail(DrawError::BadShape, which + " has a minimum above its maximum");
        // An empty outline is accepted; only one with one or two corners is refused.
        if (!s.outline.empty() && s.outline.size() < 3)
            return Fail(DrawError::BadShape, which + " has an outline of fewer than three corners");
        for (const Point2& p : s.outline) {
            if (!std::isfinite(p.x) || !std::isfinite(p.y))
                return Fail(DrawError::BadShape, which + " has an outline corner that is not a finite number");
            if (std::fabs(p.x) > MaxCoordinate || std::fabs(p.y) > MaxCoordinate)
                return Fail(DrawError::OutOfRange, which + " has an outline corner beyond the drawable range");
        }
    }
    return DrawResult();
}

DrawResult CheckPlanView(const View& view)
{
    if (view.kind == ViewKind::FloorPlan) {
        if (!std::isfinite(view.cutHeight) || std::fabs(view.cutHeight) > MaxCoordinate)
            return Fail(DrawError::BadView, "the floor plan's cut height is not a finite number in range");
        return DrawResult();
    }
    // Without a line of its own the section cuts through the scene's middle, so there is nothing
    // to check.
    if (!view.hasLine)
        return DrawResult();
    const SectionLine& line = view.line;
    for (double v : {line.start.x, line.start.y, line.end.x, line.end.y}) {
        if (!std::isfinite(v) || std::fabs(v) > MaxCoordinate)
            return Fail(DrawError::BadView, "the section line has a point that is not a finite number in range");
    }
    if (!(std::hypot(line.end.x - line.start.x, line.end.y - line.start.y) > MinExtent))
        return Fail(DrawError::BadView, "the section line has no length");
    return DrawResult();
}

// Checks only the fields that the camera's kind uses: a parallel camera with an unusable position
// or view cone still passes.
DrawResult CheckCamera(const Camera& camera)
{
    if (camera.kind == Camera::Kind::Parallel) {
        for (double v : camera.matrix)
            if (!std::isfinite(v))
                return Fail(DrawError::BadCamera, "the parallel projection matrix holds a number that is not finite");
        return DrawResult();
    }
    if (!Finite(camera.position) || !Finite(camera.target) || !std::isfinite(camera.viewConeDegrees) ||
        !std::isfinite(camera.rollDegrees))
        return Fail(DrawError::BadCamera, "the camera holds a number that is not finite");
    // Both ends are excluded because Projector divides by the tangent of half the cone: at 0
    // degrees that is zero, and towards 180 it grows without bound and the picture shrinks to
    // nothing.
    if (!(camera.viewConeDegrees > 0.0 && camera.viewConeDegrees < 180.0))
        return Fail(DrawError::BadCamera, "the view cone is not between 0 and 180 degrees");
    Point3 forward;
    // Only success matters here, and `forward` is dropped. Projector computes the same direction
    // again without looking at the result, so it depends on this test.
    if (!Normalize(Minus(camera.target, camera.position), &forward))
        return Fail(DrawError::BadCamera, "the camera stands on its target");
    return DrawResult();
}

// The view coordinates (right, up, towards the viewer) of a model point under a parallel matrix.
Point3 ApplyMatrix(const std::array<double, 12>& m, const Point3& p)
{
    return {m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3], m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7],
            m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11]};
}

// These are the corners of the bounding box; a shape's outline plays no part.
std::array<Point3, 8> CornersOf(const Shape& s)
{
    return {Point3{s.xMin, s.yMin, s.zMin}, Point3{s.xMax, s.yMin, s.zMin}, Point3{s.xMin, s.yMax, s.zMin},
            Point3{s.xMax, s.yMax, s.zMin}, Point3{s.xMin, s.yMin, s.zMax}, Point3{s.xMax, s.yMin, s.zMax},
            Point3{s.xMin, s.yMax, s.zMax}, Point3{s.xMax, s.yMax, s.zMax}};
}

// Starts inside out, so the first point added sets all four limits, and bounds without points
// count as neither finite nor having extent.
struct Bounds {
    double minX = std::numeric_limits<double>::infinity();
    double minY = std::numeric_limits<double>::infinity();
    double maxX = -std::numeric_limits<double>::infinity();
    double maxY = -std::numeric_limits<double>::infinity();

    void Add(double x, double y)
    {
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
    }
    bool Finite() const
    {
        return std::isfinite(minX) && std::isfinite(minY) && std::isfinite(maxX) && std::isfinite(maxY);
    }
    // One side is enough: a view that collapses to a line can still be scaled by its length.
    bool HasExtent() const { return maxX - minX > MinExtent || maxY - minY > MinExtent; }
};

// The matrix maps straight lines to straight lines, so a box's extremes lie at its corners and
// eight points per shape suffice.
Bounds ParallelBounds(const std::array<double, 12>& matrix, const Scene& scene)
{
    Bounds bounds;
    for (const Shape& shape : scene.shapes)
        for (const Point3& corner : CornersOf(shape)) {
            const Point3 v = ApplyMatrix(matrix, corner);
            bounds.Add(v.x, v.y);
        }
    return bounds;
}

// One clipping plane in camera space: a·x + b·y + c·z >= d keeps a point.
struct Plane {
    // With d = 0 the plane runs through the eye. For example a = −1 and c = 0.5 keep x <= 0.5·z,
    // so at depth 4 everything up to x = 2 stays.
    double a, b, c, d;
};

}  // namespace

// The order matters: the bounds are computed only from coordinates and a matrix already known to
// be finite. A perspective view gets no extent test, since it is not fitted to the shapes.
DrawResult CheckDrawing(const Scene& scene, const View& view)
{
    if (DrawResult result = CheckScene(scene); !result)
        return result;
    if (view.kind != ViewKind::Model3D)
        return CheckPlanView(view);
    if (DrawResult result = CheckCamera(view.camera); !result)
        return result;
    if (view.camera.kind == Camera::Kind::Parallel) {
        const Bounds bounds = ParallelBounds(view.camera.matrix, scene);
        // Finite inputs can still overflow when multiplied: a matrix value of 1e308 times a
        // coordinate of 100 is infinite.
        if (!bounds.Finite())
            return Fail(DrawError::BadCamera, "the parallel projection gives coordinates that are not finite");
        if (!bounds.HasExtent())
            return Fail(DrawError::NoExtent, "the shapes cover no length in this projection");
    }
    return DrawResult();
}

// One scale serves both axes, so proportions are kept and the spare room is split evenly. A view
// from (0, 0) to (10, 5) in a 200 × 200 area at the origin with padding 10 could scale by 18 or
// 36; it takes 18, which puts the view's top left corner at (10, 55).
FitTransform::FitTransform(double minX, double minY, double maxX, double maxY, const Rect& area, double padding)
    : minX(minX), maxY(maxY)
{
    // Padding can take at most half of the area: a width of 100 with padding 40 leaves 50, not 20,
    // so the usable size stays positive however large the padding.
    const double usableWidth = std::max(area.width - 2.0 * padding, area.width * 0.5);
    const double usableHeight = std::max(area.height - 2.0 * padding, area.height * 0.5);
    const double width = maxX - minX;
    const double height = maxY - minY;
    // A view without width (or height) is scaled by the other side alone.
    const double scaleX = width > MinExtent ? usableWidth / width : std::numeric_limits<double>::infinity();
    const double scaleY = height > MinExtent ? usableHeight / height : std::numeric_limits<double>::infinity();
    scale = std::min(scaleX, scaleY);
    // When neither side has extent both scales are infinite; 1 then stands in, and the point lands
    // in the middle of the area.
    if (!std::isfinite(scale) || scale <= 0.0)
        scale = 1.0;
    originX = area.x + (area.width - width * scale) * 0.5;
    originY = area.y + (area.height - height * scale) * 0.5;
}

// y is measured down from maxY, which flips the axis. In the constructor's example (0, 0) goes to
// (10, 145) and (10, 5) to (190, 55).
Vec2 FitTransform::Apply(double x, double y) const
{
    return Vec2{originX + (x - minX) * scale, originY + (maxY - y) * scale};
}

// The exact reverse of Apply. The division holds because the constructor leaves only a positive,
// finite scale.
Vec2 FitTransform::Unapply(double x, double y) const
{
    return Vec2{minX + (x - originX) / scale, maxY - (y - originY) / scale};
}

// Each face's corners run counter-clockwise seen from outside the box, and its normal points
// outwards. FacesViewer uses the normal in perspective and the corner order in parallel views, so
// the two must agree when either is changed.
std::array<Face, 6> FacesOf(const Shape& s)
{
    const double x0 = s.xMin, y0 = s.yMin, z0 = s.zMin, x1 = s.xMax, y1 = s.yMax, z1 = s.zMax;
    return {
        Face{{Point3{x0, y0, z1}, Point3{x1, y0, z1}, Point3{x1, y1, z1}, Point3{x0, y1, z1}}, Point3{0, 0, 1}},
        Face{{Point3{x0, y0, z0}, Point3{x0, y1, z0}, Point3{x1, y1, z0}, Point3{x1, y0, z0}}, Point3{0, 0, -1}},
        Face{{Point3{x0, y0, z0}, Point3{x1, y0, z0}, Point3{x1, y0, z1}, Point3{x0, y0, z1}}, Point3{0, -1, 0}},
        Face{{Point3{x1, y1, z0}, Point3{x0, y1, z0}, Point3{x0, y1, z1}, Point3{x1, y1, z1}}, Point3{0, 1, 0}},
        Face{{Point3{x0, y1, z0}, Point3{x0, y0, z0}, Point3{x0, y0, z1}, Point3{x0, y1, z1}}, Point3{-1, 0, 0}},
        Face{{Point3{x1, y0, z0}, Point3{x1, y1, z0}, Point3{x1, y1, z1}, Point3{x1, y0, z1}}, Point3{1, 0, 0}},
    };
}

Projector::Projector(const Camera& camera, const Scene& scene, const Rect& area)
{
    centre = Vec2{area.x + area.width * 0.5, area.y + area.height * 0.5};
    if (camera.kind == Camera::Kind::Parallel) {
        perspective = false;
        matrix = camera.matrix;
        // The determinant of the matrix without its translation. Its sign tells whether the
        // projection mirrors the model; zero means that it flattens space.
        const double det = matrix[0] * (matrix[5] * matrix[10] - matrix[6] * matrix[9]) -
                           matrix[1] * (matrix[4] * matrix[10] - matrix[6] * matrix[8]) +
                           matrix[2] * (matrix[4] * matrix[9] - matrix[5] * matrix[8]);
        handedness = det > 0.0 ? 1.0 : det < 0.0 ? -1.0 : 0.0;
        const Bounds bounds = ParallelBounds(matrix, scene);
        const double padding = std::min(area.width, area.height) * 0.05;
        const FitTransform fit(bounds.minX, bounds.minY, bounds.maxX, bounds.maxY, area, padding);
        // Applying the fit to its own top left corner yields its origin. Project then repeats
        // Apply's formula with these stored values.
        const Vec2 origin = fit.Apply(bounds.minX, bounds.maxY);
        fitScale = fit.Scale();
        fitMinX = bounds.minX;
        fitMaxY = bounds.maxY;
        fitOriginX = origin.x;
        fitOriginY = origin.y;
        return;
    }
    eye = camera.position;
    Normalize(Minus(camera.target, camera.position), &forward);
    // `forward` has length 1, so the length of `side` is the sine of the angle to the vertical.
    // The limit of 1e-18 on its square therefore catches directions within about 1e-9 radians of
    // straight up or down.
    Point3 side = Cross(forward, Point3{0, 0, 1});
    // Looking straight up or down, the model's y axis stands in for the vertical.
    if (!Normalize(side, &right) || Dot(side, side) < 1e-18)
        Normalize(Cross(forward, Point3{0, 1, 0}), &right);
    // Already of length 1, as both factors are perpendicular unit vectors. Looking straight down,
    // right is (1, 0, 0) and up becomes (0, 1, 0), as on a plan.
    up = Cross(right, forward);
    const double roll = camera.rollDegrees * Pi / 180.0;
    // Both rolled axes are computed from the unrolled pair before either is replaced. At 90
    // degrees the new up is the old −right, so the camera's top points left.
    const Point3 rolledRight = Plus(Times(right, std::cos(roll)), Times(up, std::sin(roll)));
    const Point3 rolledUp = Minus(Times(up, std::cos(roll)), Times(right, std::sin(roll)));
    right = rolledRight;
    up = rolledUp;
    // Device units per unit of x/z; dividing by 360 rather than 180 halves the cone. For 800 × 600
    // and 90 degrees focal is 400, so a point 45 degrees off the axis lands 400 from the centre,
    // on the picture's edge.
    focal = std::max(area.width, area.height) * 0.5 / std::tan(camera.viewConeDegrees * Pi / 360.0);
    // The largest |x|/z kept by clipping. In the same example it is 404/400 = 1.01, which is 4
    // units outside the edge.
    halfX = (area.width * 0.5 + ClipGuard) / focal;
    halfY = (area.height * 0.5 + ClipGuard) / focal;
}

// Here z is positive in front of the eye, the opposite sense to a parallel view's third
// coordinate.
Projector::CameraPoint Projector::ToCamera(const Point3& p) const
{
    const Point3 d = Minus(p, eye);
    return CameraPoint{Dot(d, right), Dot(d, up), Dot(d, forward)};
}

bool Projector::FacesViewer(const Face& face) const
{
    if (perspective) {
        const Point3& c = face.corners[0];
        // Any corner would do, since all of them lie in the plane that the normal belongs to. A
        // face seen exactly edge-on gives 0 and does not count as facing.
        return Dot(face.normal, Minus(c, eye)) < 0.0;
    }
    // A flattening matrix leaves no front or back to tell apart, so every face is reported as
    // visible.
    if (handedness == 0.0)
        return true;
    // Counter-clockwise from outside stays counter-clockwise on the picture when seen from outside.
    double area = 0.0;
    // Sums twice the signed area of the projected face, positive when counter-clockwise with y up.
    // A matrix that only negates z views the model from below: the top face's area stays positive,
    // but handedness −1 turns it away and lets the bottom face through.
    for (std::size_t i = 0; i < face.corners.size(); ++i) {
        const Point3 a = ApplyMatrix(matrix, face.corners[i]);
        const Point3 b = ApplyMatrix(matrix, face.corners[(i + 1) % face.corners.size()]);
        area += a.x * b.y - b.x * a.y;
    }
    return area * handedness > 0.0;
}

// Larger means farther in both kinds of view, but the scales differ: perspective gives the
// straight distance from the eye, parallel a value that may be negative. Compare only depths from
// the same Projector.
double Projector::Depth(const Point3& point) const
{
    if (perspective) {
        const Point3 d = Minus(point, eye);
        return std::sqrt(Dot(d, d));
    }
    return -ApplyMatrix(matrix, point).z;
}

// A parallel view returns one point per corner, unclipped. A perspective view may return more or
// fewer points, and none when the polygon lies wholly outside the view.
std::vector<Vec2> Projector::Project(const std::vector<Point3>& polygon) const
{
    std::vector<Vec2> result;
    if (!perspective) {
        result.reserve(polygon.size());
        for (const Point3& p : polygon) {
            const Point3 v = ApplyMatrix(matrix, p);
            result.push_back(Vec2{fitOriginX + (v.x - fitMinX) * fitScale, fitOriginY + (fitMaxY - v.y) * fitScale});
        }
        return result;
    }
    std::vector<CameraPoint> points;
    points.reserve(polygon.size());
    for (const Point3& p : polygon)
        points.push_back(ToCamera(p));
    // Sutherland-Hodgman against the near plane and the four sides of the view.
    const Plane planes[] = {
        {0, 0, 1, NearDistance}, {-1, 0, halfX, 0}, {1, 0, halfX, 0}, {0, -1, halfY, 0}, {0, 1, halfY, 0}};
    // Clipping comes before the division by depth, because a point behind the eye would be
    // mirrored into the picture. Each plane works on what the previous one kept.
    for (const Plane& plane : planes) {
        if (points.empty())
            break;
        std::vector<CameraPoint> kept;
        kept.reserve(points.size() + 2);
        for (std::size_t i = 0; i < points.size(); ++i) {
            const CameraPoint& a = points[i];
            const CameraPoint& b = points[(i + 1) % points.size()];
            // The side planes are not normalised, so these are not true distances; only their
            // signs and ratio are used.
            const double da = plane.a * a.x + plane.b * a.y + plane.c * a.z - plane.d;
            const double db = plane.a * b.x + plane.b * b.y + plane.c * b.z - plane.d;
            if (da >= 0.0)
                kept.push_back(a);
            if ((da >= 0.0) != (db >= 0.0)) {
                // The ends lie on different sides, so the divisor is not zero. With da = 3 and db
                // = −1 the edge is cut at t = 0.75. A corner exactly on the plane can appear
                // twice.
                const double t = da / (da - db);
                kept.push_back(CameraPoint{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t});
            }
        }
        points = std::move(kept);
    }
    result.reserve(points.size());
    for (const CameraPoint& p : points) {
        // Rounding in the cut can leave z slightly below the near distance, so it is raised again
        // before dividing.
        const double z = std::max(p.z, NearDistance);
        result.push_back(Vec2{centre.x + focal * p.x / z, centre.y - focal * p.y / z});
    }
    return result;
}

}  // namespace Drawing::Detail

namespace Drawing {

// Each enumerator has its case, so a new one needs a line here too; a value outside the enum
// reaches the last return. The results are string literals, which the caller must not free.
const char* DrawErrorName(DrawError error)
{
    switch (error) {
    case DrawError::None:
        return "None";
    case DrawError::EmptyScene:
        return "EmptyScene";
    case DrawError::BadShape:
        return "BadShape";
    case DrawError::OutOfRange:
        return "OutOfRange";
    case DrawError::NoExtent:
        return "NoExtent";
    case DrawError::BadCamera:
        return "BadCamera";
    case DrawError::BadSize:
        return "BadSize";
    case DrawError::BadView:
        return "BadView";
    case DrawError::CannotWrite:
        return "CannotWrite";
    case DrawError::RenderFailed:
        return "RenderFailed";
    }
    return "Unknown";
}

const char* RoleName(Role role)
{
    switch (role) {
    case Role::Cut:
        return "cut";
    case Role::Below:
        return "below";
    case Role::Beyond:
        return "beyond";
    case Role::Model:
        return "model";
    }
    return "unknown";
}

}  // namespace Drawing
