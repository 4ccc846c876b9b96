// 3D views: perspective cameras and parallel projections put the boxes where they belong.
#include "Drawing/ProjectionCamera.hpp"
#include "DrawingTestSupport.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace DrawingTesting;
using Drawing::Camera;
using Drawing::Point3;

constexpr int Width = 400;
constexpr int Height = 300;

// Goes through a real PNG file: writes view.png into the folder, replacing the one from the call
// before, and decodes it again. A failed write is only recorded here, so callers check
// picture.error before they look at pixels.
Picture Draw3D(const Drawing::Scene& scene, const Camera& camera, const TemporaryFolder& folder)
{
    const std::string path = folder / "view.png";
    const Drawing::DrawResult result = Drawing::WritePng(scene, Drawing::ModelView(camera), Width, Height, path);
    EXPECT_TRUE(result) << Drawing::DrawErrorName(result.error) << ": " << result.message;
    return ReadPng(path);
}

// A rectangle in pixels, counted from the top left corner with rows growing downwards. Pairing a
// drawn region with an empty one pins down where the box is, not just that something was drawn.
struct Region {
    int left, top, right, bottom;
    bool drawn;  // something other than paper in it
    const char* what;
};

// A camera at eye height 1.5 at the origin looking east (+x), 60 degrees across 400 pixels
// (about 346 pixels focal length): north (+y) is to its left, the centre at 200, 150.
TEST(DrawingView3D, PerspectiveCameraDrawsWhatIsInFrontOfIt)
{
    // Eye and target share the height 1.5, so the line of sight is level and meets the picture at
    // row 150. A point lands at column 200 - 346 * y / x and row 150 - 346 * (z - 1.5) / x.
    const Camera east = Drawing::PerspectiveCamera(Point3{0, 0, 1.5}, Point3{10, 0, 1.5}, 60);
    Camera rolled = east;
    rolled.rollDegrees = 90;
    // For the box on the left, the corner nearest the middle is x = 10, y = 3: 200 - 346 * 3 / 10
    // is about column 96, inside the left 100 columns. The box above has its lowest edge at 150 -
    // 346 * 2.5 / 10, about row 63. The wall passes the camera, so it must be clipped before the
    // division by depth; its far end, x = 20, y = 2, is near column 165, which leaves the right
    // half empty.
    const struct Case {
        const char* name;
        Drawing::Shape box;
        Camera camera;
        std::vector<Region> regions;
    } cases[] = {
        {"a box straight ahead",
         Box(8, -1, 0, 10, 1, 3),
         east,
         {{195, 145, 205, 155, true, "the centre"}, {0, 0, 20, 20, false, "the top left corner"}}},
        {"a box behind the camera", Box(-10, -1, 0, -8, 1, 3), east, {{0, 0, Width, Height, false, "the picture"}}},
        {"a box ahead on the left",
         Box(8, 3, 0, 10, 5, 3),
         east,
         {{0, 0, 100, Height, true, "the left side"}, {200, 0, Width, Height, false, "the right half"}}},
        {"a box ahead above the line of sight",
         Box(8, -1, 4, 10, 1, 6),
         east,
         {{150, 0, 250, 140, true, "the top"}, {0, 160, Width, Height, false, "below the middle"}}},
        {"rolled by 90 degrees, the box above turns to the right",
         Box(8, -1, 4, 10, 1, 6),
         rolled,
         {{260, 100, Width, 200, true, "the right side"}, {0, 0, 190, Height, false, "the left half"}}},
        {"looking straight down, north is up",
         Box(-1, 3, 0, 1, 5, 1),
         Drawing::PerspectiveCamera(Point3{0, 0, 10}, Point3{0, 0, 0}, 60),
         {{150, 0, 250, 140, true, "the top"}, {0, 160, Width, Height, false, "below the middle"}}},
        {"a wall from behind the camera to far ahead is cut at the picture's edge",
         Box(-10, 2, 0, 20, 2.3, 3),
         east,
         {{0, 100, 10, 200, true, "the left edge"}, {210, 0, Width, Height, false, "the right half"}}},
    };
    TemporaryFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Drawing::Scene scene;
        scene.shapes.push_back(c.box);
        const Picture picture = Draw3D(scene, c.camera, folder);
        ASSERT_EQ(picture.error, "");
        // The regions are fixed pixel positions for this size; in a picture of another width they
        // would test other places.
        ASSERT_EQ(picture.width, Width);
        for (const Region& r : c.regions)
            EXPECT_EQ(picture.AnyNonWhite(r.left, r.top, r.right, r.bottom, 2), r.drawn) << r.what;
    }
}

// TwoBoxes fitted into 400 x 300 pixels: x = 5 at column 200, about 37 pixels a metre.
TEST(DrawingView3D, ParallelProjectionFitsTheModelSeenAlongTheMatrix)
{
    // The matrix is three rows of four: picture right, picture up and the direction towards the
    // viewer, each ending in its translation. From the south, up is z and towards the viewer is
    // -y. Column 89 is 111 pixels left of 200, which at 37 pixels a metre is x = 2, inside A;
    // column 311 is x = 8, inside B.
    const struct Case {
        const char* name;
        std::array<double, 12> matrix;
        std::vector<Region> regions;
    } cases[] = {
        {"the identity, from above",
         {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0},
         {{85, 146, 93, 154, true, "A"}, {307, 146, 315, 154, true, "B"}, {196, 0, 204, Height, false, "the gap"}}},
        {"from the south",
         {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0},
         {{85, 109, 93, 117, true, "A at 2.5 m"},
          {307, 109, 315, 117, false, "above B"},
          {307, 176, 315, 184, true, "B at 0.3 m"}}},
        {"scale and translation do not move the fitted model",
         {1000, 0, 0, 1e6, 0, 1000, 0, -5e5, 0, 0, 1000, 3},
         {{85, 146, 93, 154, true, "A"}, {307, 146, 315, 154, true, "B"}, {196, 0, 204, Height, false, "the gap"}}},
    };
    TemporaryFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Picture picture = Draw3D(TwoBoxes(), Drawing::ParallelCamera(c.matrix), folder);
        ASSERT_EQ(picture.error, "");
        for (const Region& r : c.regions)
            EXPECT_EQ(picture.AnyNonWhite(r.left, r.top, r.right, r.bottom, 2), r.drawn) << r.what;
    }
}

TEST(DrawingView3D, DrawnFromTheHostsProjectionRecord)
{
    // Both the perspective values and the matrix are filled in before either conversion, so the
    // same record serves both halves of the test. The perspective numbers all differ, so two
    // swapped fields would show.
    API_3DProjectionInfo projection;
    projection.isPersp = true;
    projection.u.persp.viewCone = 45;
    projection.u.persp.pos = API_Coord{1, 2};
    projection.u.persp.cameraZ = 3;
    projection.u.persp.target = API_Coord{4, 5};
    projection.u.persp.targetZ = 6;
    projection.u.persp.rollAngle = 7;
    // Turns the axes and adds a translation: x' = y + 10, y' = z + 20, z' = x + 30. A transposed
    // copy or a lost last column would not compare equal.
    const double matrix[12] = {0, 1, 0, 10, 0, 0, 1, 20, 1, 0, 0, 30};
    std::copy(std::begin(matrix), std::end(matrix), projection.u.axono.tranmat.tmx);

    const Camera perspective = Drawing::CameraFromProjection(projection);
    EXPECT_EQ(perspective.kind, Camera::Kind::Perspective);
    EXPECT_EQ(perspective.position.x, 1);
    EXPECT_EQ(perspective.position.y, 2);
    EXPECT_EQ(perspective.position.z, 3);
    EXPECT_EQ(perspective.target.x, 4);
    EXPECT_EQ(perspective.target.y, 5);
    EXPECT_EQ(perspective.target.z, 6);
    EXPECT_EQ(perspective.viewConeDegrees, 45);
    EXPECT_EQ(perspective.rollDegrees, 7);

    // Only the flag changes, which shows that isPersp alone decides whether the camera is built
    // from the perspective values or from the matrix.
    projection.isPersp = false;
    const Camera parallel = Drawing::CameraFromProjection(projection);
    EXPECT_EQ(parallel.kind, Camera::Kind::Parallel);
    EXPECT_TRUE(std::equal(parallel.matrix.begin(), parallel.matrix.end(), std::begin(matrix)));

    // The host's default view (from the south-west, above) shows the model.
    const Camera hostDefault = Drawing::PerspectiveCamera(Point3{-20, -20, 15}, Point3{0, 0, 0}, 60);
    TemporaryFolder folder;
    const Picture picture = Draw3D(TwoBoxes(), hostDefault, folder);
    ASSERT_EQ(picture.error, "");
    // Paper is one colour, so three means that at least two more were drawn; an empty picture
    // fails.
    EXPECT_GE(picture.CountColours(), 3u);
}

}  // namespace
