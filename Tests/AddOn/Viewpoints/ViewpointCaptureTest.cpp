// The camera of the host's 3D view as a viewpoint, and when there is one to capture at all.
#include "AddOnFixture.hpp"
#include "Viewpoints/ViewpointReader.hpp"

namespace {

using namespace AddOnTesting;
using nlohmann::json;
using Viewpoint = DornavelPalette::ACViewpoint;

// Checks how the host's projection becomes a viewpoint, first as a plain conversion and then as
// the JSON text the page receives. Perspective builds a projection from camera and target, and
// this helper compares the resulting vectors component by component. The tests that expect JSON
// first hand an image id to the palette, because AddViewpoint answers with an empty text until a
// snapshot was uploaded. Unreadable projections give an empty text even with an image id.
void ExpectVector(const API_Coord3D& actual, const API_Coord3D& expected, const std::string& what)
{
    EXPECT_DOUBLE_EQ(actual.x, expected.x) << what;
    EXPECT_DOUBLE_EQ(actual.y, expected.y) << what;
    EXPECT_DOUBLE_EQ(actual.z, expected.z) << what;
}

// The host's record keeps positions in the plane and heights in separate members, so each point is
// split in two.
API_3DProjectionInfo Perspective(API_Coord3D camera, API_Coord3D target, double viewCone)
{
    API_3DProjectionInfo projection;
    projection.isPersp = true;
    projection.u.persp.viewCone = viewCone;
    projection.u.persp.pos = API_Coord{camera.x, camera.y};
    projection.u.persp.cameraZ = camera.z;
    projection.u.persp.target = API_Coord{target.x, target.y};
    projection.u.persp.targetZ = target.z;
    return projection;
}

TEST(ViewpointCapture, PerspectiveCameraBecomesAnUnrolledFrame)
{
    struct Case {
        const char* description;
        API_Coord3D camera, target;
        API_Coord3D direction, side, up;
    };
    // For the 45 degree case target minus camera is (0, 5, -5), which normalizes to the expected
    // direction. The z axis crossed with it points along (-1, 0, 0), the side, and direction
    // crossed with side gives the up vector. Looking straight down makes that first cross product
    // zero, so side and up stay zero vectors.
    const Case cases[] = {
        {"looking along x", Vec(0, 0, 1.7), Vec(10, 0, 1.7), Vec(1, 0, 0), Vec(0, 1, 0), Vec(0, 0, 1)},
        {"looking down at 45 degrees along y", Vec(0, 0, 5), Vec(0, 5, 0), Vec(0, M_SQRT1_2, -M_SQRT1_2), Vec(-1, 0, 0),
         Vec(0, M_SQRT1_2, M_SQRT1_2)},
        {"looking straight down", Vec(3, 4, 10), Vec(3, 4, 0), Vec(0, 0, -1), Vec(0, 0, 0), Vec(0, 0, 0)},
        {"camera on its target", Vec(2, 2, 2), Vec(2, 2, 2), Vec(0, 0, 0), Vec(0, 0, 0), Vec(0, 0, 0)},
    };
    for (const Case& c : cases) {
        Viewpoint viewpoint;
        DornavelPalette::GetPerspectViewpoint(Perspective(c.camera, c.target, 55.0), &viewpoint);
        EXPECT_TRUE(viewpoint.isPerspective) << c.description;
        // The view cone is passed on as it is, without conversion to another unit or to a half
        // angle.
        EXPECT_EQ(viewpoint.cameraFactor, 55.0) << c.description;
        ExpectVector(viewpoint.location, c.camera, std::string(c.description) + ": location");
        ExpectVector(viewpoint.direction, c.direction, std::string(c.description) + ": direction");
        ExpectVector(viewpoint.side, c.side, std::string(c.description) + ": side");
        ExpectVector(viewpoint.up, c.up, std::string(c.description) + ": up");
    }
}

class ViewpointCaptureTest : public AddOnTest {};

TEST_F(ViewpointCaptureTest, NoViewpointBeforeASnapshotWasUploaded)
{
    host.views.frontWindow = APIWind_3DModelID;
    // Window and projection are ready for a capture, so the missing image is the only reason for
    // the empty answer.
    host.views.projection = Perspective(Vec(0, 0, 1.7), Vec(10, 0, 1.7), 60);
    EXPECT_EQ(StringOf(CallApi("AddViewpoint")), "");

    Palette().InsertViewpoint("img-1");  // as the snapshot upload ends
    EXPECT_NE(StringOf(CallApi("AddViewpoint")), "");
}

TEST_F(ViewpointCaptureTest, UnreadableProjectionGivesNoViewpoint)
{
    // With the image id set, only the failing projection query can cause the empty text.
    Palette().InsertViewpoint("img-1");  // as the snapshot upload ends
    host.calls.InjectFault("GP3D");
    EXPECT_EQ(DornavelPalette::GetViewpoint(), "");
}

TEST_F(ViewpointCaptureTest, ParallelViewIsWrittenFromTheMatrixRows)
{
    Palette().InsertViewpoint("img-7");  // as the snapshot upload ends
    host.views.projection = API_3DProjectionInfo();
    // The matrix is three rows of four numbers, the last of each row being the offset. Row two
    // starts with 0, 0, 1 and becomes up; row three starts with 0, 1, 0 and becomes the direction.
    // The offsets 11, 12 and 13 must not turn up in the location, which stays at zero.
    const double matrix[12] = {1, 0, 0, 11, 0, 0, 1, 12, 0, 1, 0, 13};
    std::copy(std::begin(matrix), std::end(matrix), host.views.projection.u.axono.tranmat.tmx);

    const json viewpoint = json::parse(DornavelPalette::GetViewpoint().ToUtf8());
    EXPECT_EQ(viewpoint["cameraType"], 1);
    EXPECT_EQ(viewpoint["location"], (json{{"x", 0}, {"y", 0}, {"z", 0}}));
    EXPECT_EQ(viewpoint["cameraFactor"], 0);
    EXPECT_EQ(viewpoint["direction"], (json{{"x", 0}, {"y", 1}, {"z", 0}})) << "third row";
    EXPECT_EQ(viewpoint["up"], (json{{"x", 0}, {"y", 0}, {"z", 1}})) << "second row";
    EXPECT_EQ(viewpoint["imageId"], "img-7");
    EXPECT_EQ(viewpoint["creatingTool"], "Archicad");
}

TEST_F(ViewpointCaptureTest, PerspectiveViewIsWrittenWithItsCamera)
{
    Palette().InsertViewpoint("img-2");  // as the snapshot upload ends
    host.views.projection = Perspective(Vec(0, 0, 1.7), Vec(10, 0, 1.7), 60);
    const json viewpoint = json::parse(DornavelPalette::GetViewpoint().ToUtf8());
    EXPECT_EQ(viewpoint["cameraType"], 0);
    // The JSON library compares whole and floating-point numbers by value, so 0 here also matches
    // a written 0.0.
    EXPECT_EQ(viewpoint["location"], (json{{"x", 0}, {"y", 0}, {"z", 1.7}}));
    EXPECT_EQ(viewpoint["direction"], (json{{"x", 1}, {"y", 0}, {"z", 0}}));
    EXPECT_EQ(viewpoint["up"], (json{{"x", 0}, {"y", 0}, {"z", 1}}));
    EXPECT_EQ(viewpoint["cameraFactor"], 60);
}

}  // namespace
