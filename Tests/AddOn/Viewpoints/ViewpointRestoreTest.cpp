// Restoring a viewpoint into the host's 3D view: camera, zoom, visibility, selection, planes.
#include "AddOnFixture.hpp"

#include "Viewpoints/ParallelView.hpp"
#include "Viewpoints/VectorFunctions.hpp"
#include "Viewpoints/ViewpointReader.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

using namespace AddOnTesting;
using nlohmann::json;
using Viewpoint = DornavelPalette::ACViewpoint;

// Gives each test five elements, an 800 x 600 window and the floor plan in front. Most viewpoints
// are built by hand with the helpers below and passed to SelectViewpoint, so the reader's checks
// do not apply to them.
class ViewpointRestoreTest : public AddOnTest {
protected:
    void SetUp() override
    {
        // The base set-up has to come first, since the lines after it add to the host it prepares.
        AddOnTest::SetUp();
        AddElements(5);
        // Not the 3D window, so that a restore that brings the 3D window to the front can be told
        // from one that stops before.
        host.views.frontWindow = APIWind_FloorPlanID;
        host.views.windowSettings.hSize = 800;
        host.views.windowSettings.vSize = 600;
        // A marker that none of the expected scales equals (they are 20 and 25), so an untouched
        // window is recognisable.
        host.views.windowSettings.xScale = 7.0;
    }

    static Viewpoint PerspectiveAlongX()
    {
        Viewpoint viewpoint;
        viewpoint.isPerspective = true;
        viewpoint.location = Vec(0, 0, 1.7);
        viewpoint.direction = Vec(1, 0, 0);
        viewpoint.up = Vec(0, 0, 1);
        // The side is not derived by SelectViewpoint's caller otherwise, so it is filled in here
        // as direction x up, the same rule the reader follows.
        viewpoint.side = CrossProduct(viewpoint.direction, viewpoint.up);
        viewpoint.cameraFactor = 60;
        return viewpoint;
    }

    // Leaves isPerspective at its default, which the tests expect to mean parallel. The three axes
    // fit together: direction x up = (0, 1, 0) x (0, 0, 1) = (1, 0, 0), the side.
    static Viewpoint ParallelFromFront(double cameraFactor)
    {
        Viewpoint viewpoint;
        viewpoint.side = Vec(1, 0, 0);
        viewpoint.up = Vec(0, 0, 1);
        viewpoint.direction = Vec(0, 1, 0);
        viewpoint.cameraFactor = cameraFactor;
        return viewpoint;
    }

    // With withUnknown the list starts with the id of an element that does not exist. Being first,
    // it also catches a lookup that gives up at the first id it cannot resolve.
    static GS::Array<GS::UniString> Ids(std::initializer_list<int> numbers, bool withUnknown = false)
    {
        GS::Array<GS::UniString> ids;
        if (withUnknown)
            ids.Push(Ifc(TestGuid(404)).c_str());
        for (int n : numbers)
            ids.Push(Ifc(TestGuid(n)).c_str());
        return ids;
    }

    // The expected counterpart of Ids, in the order given; comparing it with a selection therefore
    // checks the order too.
    static std::vector<API_Guid> Guids(std::initializer_list<int> numbers)
    {
        std::vector<API_Guid> guids;
        for (int n : numbers)
            guids.push_back(TestGuid(n));
        return guids;
    }
};

// The host wants a target point, not a direction, so the target is the location plus the
// direction: (0, 0, 1.7) + (1, 0, 0) = (1, 0, 1.7). The camera factor goes in as the view cone.
TEST_F(ViewpointRestoreTest, PerspectiveCameraGoesToTheHost)
{
    DornavelPalette::SelectViewpoint(PerspectiveAlongX());

    const API_PerspPars& persp = host.views.projection.u.persp;
    EXPECT_TRUE(host.views.projection.isPersp);
    EXPECT_EQ(persp.pos.x, 0.0);
    EXPECT_EQ(persp.pos.y, 0.0);
    EXPECT_EQ(persp.cameraZ, 1.7);
    EXPECT_EQ(persp.target.x, 1.0);
    EXPECT_EQ(persp.target.y, 0.0);
    EXPECT_EQ(persp.targetZ, 1.7);
    EXPECT_EQ(persp.viewCone, 60.0);
    EXPECT_EQ(host.views.windowSettings.xScale, 7.0) << "a perspective camera leaves the window settings";
    EXPECT_EQ(host.views.frontWindow, APIWind_3DModelID);
}

TEST_F(ViewpointRestoreTest, ParallelCameraSetsTheMatrixRows)
{
    DornavelPalette::SelectViewpoint(ParallelFromFront(2.0));

    EXPECT_FALSE(host.views.projection.isPersp);
    // Three rows of four values: side (1, 0, 0), up (0, 0, 1) and direction (0, 1, 0), each
    // followed by a 0.
    const double expected[12] = {1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0};
    for (int i = 0; i < 12; ++i)
        EXPECT_DOUBLE_EQ(host.views.projection.u.axono.tranmat.tmx[i], expected[i]) << "matrix value " << i;
    EXPECT_TRUE(host.calls.WasCalled("ZOOM"));
    EXPECT_EQ(host.views.frontWindow, APIWind_3DModelID);
}

TEST_F(ViewpointRestoreTest, ParallelZoomComesFromThePerspectiveViewConeAndTheDistanceToTheCentre)
{
    // Half the larger window size over the half width seen at 90 degrees from 10 away: 400 / 10,
    // divided by the camera factor 2.
    Center = Vec(10, 0, 0);
    host.views.projection = API_3DProjectionInfo();
    // Half of 90 degrees is 45, whose tangent is 1, so the half width seen equals the distance of
    // 10 and the expected scale can be worked out by hand.
    host.views.projection.u.persp.viewCone = 90.0;

    EXPECT_DOUBLE_EQ(GetParallelScale(ParallelFromFront(2.0)), 20.0);
    // Reading the perspective cone takes a temporary switch to the perspective kind; leaving it
    // there would turn a parallel restore into a perspective one.
    EXPECT_FALSE(host.views.projection.isPersp) << "the projection kind is switched back";

    // With the projection unreadable there is no cone to compute from, and the result is 0, which
    // stands for no usable scale.
    host.calls.InjectFault("GP3D");
    EXPECT_EQ(GetParallelScale(ParallelFromFront(2.0)), 0.0) << "unreadable projection";
}

// Calls the settings helper directly with a scale of 20 and a window of 800 x 600. At the origin
// the offsets are half the width, 400, and minus half the height, -300.
TEST_F(ViewpointRestoreTest, ParallelWindowOffsetsPlaceTheCameraPosition)
{
    struct Case {
        const char* description;
        API_Coord3D location;
        double xOffset, yOffset;
    };
    // Front view: x runs right on the screen, z up, y into the screen.
    const Case cases[] = {
        {"camera at the origin", Vec(0, 0, 0), 400.0, -300.0},
        {"camera at (1, 2, 3)", Vec(1, 2, 3), 400.0 - 3 * 20.0, -300.0 - 3 * 20.0},
    };
    for (const Case& c : cases) {
        Viewpoint viewpoint = ParallelFromFront(2.0);
        viewpoint.location = c.location;
        const API_3DWindowInfo settings = GetParallelWindowSettings(viewpoint, 20.0, 800, 600);
        EXPECT_TRUE(settings.fixedSize) << c.description;
        // The helper leaves the size at 0 in its result; the test of repeated restores checks that
        // the window still keeps its own size.
        EXPECT_EQ(settings.hSize, 0) << c.description;
        EXPECT_EQ(settings.xScale, 20.0) << c.description;
        EXPECT_EQ(settings.yScale, 20.0) << c.description;
        // The offsets are sums of products, so a small absolute tolerance is used instead of exact
        // equality.
        EXPECT_NEAR(settings.xOffset, c.xOffset, 1e-9) << c.description;
        EXPECT_NEAR(settings.yOffset, c.yOffset, 1e-9) << c.description;
    }
}

TEST_F(ViewpointRestoreTest, ParallelRestoreZoomsFromTheKeptPerspectiveCamera)
{
    // The host keeps its perspective camera while the parallel matrix is set, so the zoom is taken
    // from that camera's view cone: 400 / (10 * tan(45 degrees)) / 2.
    Center = Vec(10, 0, 0);
    host.views.projection.isPersp = true;
    host.views.projection.u.persp.viewCone = 90.0;
    Viewpoint viewpoint = ParallelFromFront(2.0);
    // With the centre at (10, 0, 0) the distance is 10, which gives the scale 400 / 10 / 2 = 20.
    viewpoint.location = Vec(10, 0, 10);  // 10 above the centre

    DornavelPalette::SelectViewpoint(viewpoint);

    // The cone was read from the perspective camera, but the view must end up parallel.
    EXPECT_FALSE(host.views.projection.isPersp);
    EXPECT_TRUE(host.views.windowSettings.fixedSize);
    EXPECT_DOUBLE_EQ(host.views.windowSettings.xScale, 20.0);
    EXPECT_DOUBLE_EQ(host.views.windowSettings.yScale, 20.0);
    // Front view: the camera's x and z place it on the screen.
    EXPECT_NEAR(host.views.windowSettings.xOffset, 400.0 - 10 * 20.0, 1e-9);
    // Minus half the height is -300, and 10 units up at 20 per unit take off another 200, giving
    // -500.
    EXPECT_NEAR(host.views.windowSettings.yOffset, -300.0 - 10 * 20.0, 1e-9);
    EXPECT_EQ(host.views.frontWindow, APIWind_3DModelID);
}

// A restore reads window and projection settings that an earlier restore has written, so an error
// in writing them back would build up from one round to the next.
TEST_F(ViewpointRestoreTest, RepeatedParallelRestoresKeepTheWindowSizeAndZoomAlike)
{
    // 500 / (10 * tan(45 degrees)) / 2 with the window's own size of 1000 x 400.
    Center = Vec(10, 0, 0);
    host.views.projection.u.persp.viewCone = 90.0;
    // The width is now the larger side, so its half, 500, enters the scale: 500 / 10 / 2 = 25.
    host.views.SetWindowPixelSize(1000, 400);
    Viewpoint viewpoint = ParallelFromFront(2.0);
    viewpoint.location = Vec(10, 0, 10);

    for (int restore = 1; restore <= 3; ++restore) {
        // Put back to the marker, so that the 25 expected below has to come from this round and
        // not from the one before.
        host.views.windowSettings.xScale = 7.0;
        const Int32 zoomsBefore = host.views.zoomCount;
        DornavelPalette::SelectViewpoint(viewpoint);
        EXPECT_EQ(host.views.windowSettings.hSize, 1000) << "restore " << restore;
        EXPECT_EQ(host.views.windowSettings.vSize, 400) << "restore " << restore;
        EXPECT_DOUBLE_EQ(host.views.windowSettings.xScale, 25.0) << "restore " << restore;
        // 500 is half the width and 250 the camera's x at the new scale, which leaves 250.
        EXPECT_NEAR(host.views.windowSettings.xOffset, 500.0 - 10 * 25.0, 1e-9) << "restore " << restore;
        EXPECT_NEAR(host.views.windowSettings.yOffset, -200.0 - 10 * 25.0, 1e-9) << "restore " << restore;
        // One zoom for each restore, no more: the count is compared with the value taken just
        // before the call.
        EXPECT_EQ(host.views.zoomCount, zoomsBefore + 1) << "restore " << restore;
    }
}

// The steps depend on each other. Visibility is set by selecting elements, so the viewpoint's own
// selection has to come after it; the scale is read from the perspective camera, so the kind is
// switched there and back before the window settings are changed.
TEST_F(ViewpointRestoreTest, RestoreCallsTheHostInItsOrder)
{
    Center = Vec(10, 0, 0);
    // A parallel viewpoint with an exception, a selection and a section passes through each of the
    // steps listed below.
    Viewpoint viewpoint = ParallelFromFront(2.0);
    viewpoint.location = Vec(10, 0, 10);
    viewpoint.visibility = true;
    viewpoint.visibilityExceptionGlobalIds = Ids({2});
    // A different element from the exception, so the two uses of the selection do not share an id.
    viewpoint.selectedGlobalIds = Ids({4});
    viewpoint.sections.Push({Vec(5, 5, 3), Vec(0, 0, 1)});
    // Only calls made by the restore itself are to be compared.
    host.calls.Clear();

    DornavelPalette::SelectViewpoint(viewpoint);

    // The view's operations with the arguments that tell them apart.
    std::vector<std::string> calls;
    // Calls of other operations in the log are skipped, so the comparison covers the view and
    // selection steps only.
    const std::vector<std::string> shown = {"CP3D",
                                            "SA3D",
                                            "GP3D",
                                            "GW3D",
                                            "CW3D",
                                            "ZOOM",
                                            "SS3D",
                                            "GC3D",
                                            "CC3D",
                                            "CHWD",
                                            "ACAPI_Element_DeselectAll",
                                            "ACAPI_Element_Select"};
    for (const Emulator::LoggedCall& call : host.calls.GetLog()) {
        if (std::find(shown.begin(), shown.end(), call.operation) == shown.end())
            continue;
        std::string text = call.operation;
        // CP3D occurs three times with different meanings, so its arguments are kept; they tell
        // the kind and whether only the kind is changed. A selection call is reduced to whether it
        // adds or removes.
        if (call.operation == "CP3D")
            text += " " + call.arguments;
        else if (call.operation == "ACAPI_Element_Select")
            text += call.arguments.find("; add") != std::string::npos ? " add" : " remove";
        calls.push_back(text);
    }
    // With visibility true the exceptions are the hidden elements, so elements are added to the
    // selection, the exceptions removed and what remains is shown. With the default hidden the
    // steps would differ.
    const std::vector<std::string> expected = {
        "CP3D parallel",  // the camera
        "SA3D",           // everything shown, the base of the visibility
        "CP3D perspective, kind only",
        "CHWD",
        "GP3D",
        "GW3D",
        "CP3D parallel, kind only",
        "CHWD",  // the scale
        "GW3D",
        "CW3D",
        "ZOOM",  // zoom and place
        "ACAPI_Element_DeselectAll",
        "ACAPI_Element_Select add",
        "ACAPI_Element_Select remove",
        "SS3D",  // shown
        "ACAPI_Element_DeselectAll",
        "ACAPI_Element_Select add",  // the viewpoint's selection
        "GC3D",
        "CC3D",  // section planes
        "CHWD",  // the 3D window to the front
    };
    EXPECT_EQ(calls, expected);
}

// When no positive scale comes out, the window settings must stay as they are, while the matrix
// and the later steps are still applied.
TEST_F(ViewpointRestoreTest, ParallelCameraWithoutAUsableScaleKeepsTheWindowSettings)
{
    struct Case {
        const char* description;
        double cameraFactor;
        API_Coord3D center;
    };
    // The scale divides by the camera factor and by the distance to the centre, so a 0 in either
    // leaves nothing usable: the camera is at the origin, and in the second row the centre is too.
    // A factor of -1 would give 400 / 10 / -1 = -40.
    const Case cases[] = {
        {"camera factor 0, as every parallel capture writes", 0.0, Vec(10, 0, 0)},
        {"camera on the model's centre", 2.0, Vec(0, 0, 0)},
        {"negative camera factor", -1.0, Vec(10, 0, 0)},
    };
    for (const Case& c : cases) {
        // The markers, the cone and the empty selection are set again for each row, since the
        // restore of the row before has changed the host.
        host.views.windowSettings.xScale = 7.0;
        host.views.windowSettings.xOffset = 1.0;
        host.views.projection.u.persp.viewCone = 90.0;
        host.model.SetSelection({});
        Center = c.center;
        Viewpoint viewpoint = ParallelFromFront(c.cameraFactor);
        viewpoint.selectedGlobalIds = Ids({3});

        DornavelPalette::SelectViewpoint(viewpoint);

        EXPECT_EQ(host.views.windowSettings.xScale, 7.0) << c.description;
        EXPECT_EQ(host.views.windowSettings.xOffset, 1.0) << c.description;
        EXPECT_FALSE(host.views.projection.isPersp) << c.description;
        EXPECT_EQ(host.model.GetSelection(), Guids({3})) << c.description << ": the rest goes on";
    }
}

// The visibility flag is the default and the exceptions are the elements that differ from it. The
// host can show what is selected, so the restore selects the elements that should remain and shows
// those.
TEST_F(ViewpointRestoreTest, VisibilityIsSetThroughTheSelection)
{
    struct Case {
        const char* description;
        bool visibility;
        GS::Array<GS::UniString> exceptions;
        std::vector<API_Guid> shown;
    };
    // The unknown id among the exceptions is passed over. In the last two rows no exception
    // resolves, and the fully shown model stays as it is, even when the default is hidden.
    const Case cases[] = {
        {"shown by default, two hidden", true, Ids({2, 4}, true), Guids({1, 3, 5})},
        {"hidden by default, two shown", false, Ids({2, 4}, true), Guids({2, 4})},
        {"shown by default, no resolvable exception", true, Ids({}, true), Guids({1, 2, 3, 4, 5})},
        {"hidden by default, no exception", false, Ids({}), Guids({1, 2, 3, 4, 5})},
    };
    for (const Case& c : cases) {
        // Hidden on purpose: if the restore did not show everything first, element 1 would be
        // missing from the rows that expect it.
        ElementNo(1).shownIn3D = false;  // the restore starts from a fully shown model
        Viewpoint viewpoint = PerspectiveAlongX();
        viewpoint.visibility = c.visibility;
        viewpoint.visibilityExceptionGlobalIds = c.exceptions;
        viewpoint.selectedGlobalIds = Ids({5, 1}, true);

        DornavelPalette::SelectViewpoint(viewpoint);

        EXPECT_EQ(ShownIn3D(), c.shown) << c.description;
        // The selection used for the visibility must be gone by now. The unknown id is dropped and
        // the viewpoint's order, 5 before 1, is kept.
        EXPECT_EQ(host.model.GetSelection(), Guids({5, 1})) << c.description << ": the viewpoint's own selection";
    }
}

TEST_F(ViewpointRestoreTest, SectionsReplaceTheCuttingPlanes)
{
    host.views.cutPlanesOn = false;
    // Two planes are there beforehand; if the new ones were appended, the count would be five
    // instead of three.
    host.views.cutPlanes = {API_3DCutShapeType{}, API_3DCutShapeType{}};
    Viewpoint viewpoint = PerspectiveAlongX();
    viewpoint.sections.Push({Vec(5, 5, 3), Vec(0, 0, 1)});
    viewpoint.sections.Push({Vec(1, 2, 0), Vec(0.6, 0.8, 0)});
    // The reader refuses such a normal, but a viewpoint built by hand can carry one to
    // SelectViewpoint.
    viewpoint.sections.Push({Vec(1, 2, 3), Vec(0, 0, 0)});

    DornavelPalette::SelectViewpoint(viewpoint);

    EXPECT_TRUE(host.views.cutPlanesOn);
    ASSERT_EQ(host.views.cutPlanes.size(), 3u);
    const API_3DCutShapeType& first = host.views.cutPlanes[0];
    EXPECT_EQ(first.cutStatus, 0);
    EXPECT_EQ(first.cutPen, 3);
    EXPECT_EQ(first.cutMater, 11);
    EXPECT_EQ(first.filler, 0);
    EXPECT_EQ(first.pa, 0.0);
    EXPECT_EQ(first.pb, 0.0);
    EXPECT_EQ(first.pc, 1.0);
    // The offset is the normal times the location: 0 * 5 + 0 * 5 + 1 * 3 = 3.
    EXPECT_DOUBLE_EQ(first.pd, 3.0);
    // The products add up to 0.6 + 1.6 = 2.2. The location's z does not matter, because the normal
    // has no z.
    EXPECT_DOUBLE_EQ(host.views.cutPlanes[1].pd, 0.6 * 1 + 0.8 * 2);
    EXPECT_EQ(host.views.cutPlanes[2].pd, 0.0) << "a zero normal gives offset 0";
}

// An empty section list means no change, not the removal of planes: the existing plane stays on
// and no change of planes is sent to the host.
TEST_F(ViewpointRestoreTest, NoSectionsLeaveTheCuttingPlanesAlone)
{
    API_3DCutShapeType plane;
    plane.pc = 1.0;
    plane.pd = 9.0;
    host.views.cutPlanesOn = true;
    host.views.cutPlanes = {plane};

    DornavelPalette::SelectViewpoint(PerspectiveAlongX());

    EXPECT_TRUE(host.views.cutPlanesOn);
    ASSERT_EQ(host.views.cutPlanes.size(), 1u);
    EXPECT_EQ(host.views.cutPlanes[0].pd, 9.0);
    EXPECT_FALSE(host.calls.WasCalled("CC3D"));
}

TEST_F(ViewpointRestoreTest, MoreSectionsThanTheHostCanCountLeaveThePlanesAlone)
{
    host.views.cutPlanesOn = false;
    Viewpoint viewpoint = PerspectiveAlongX();
    // One more than 32767, the largest signed 16-bit number. The whole list is then left out, not
    // cut down to what fits. The sections' contents are left at their defaults, as only the count
    // matters.
    viewpoint.sections.SetSize(32768);

    DornavelPalette::SelectViewpoint(viewpoint);
    EXPECT_FALSE(host.views.cutPlanesOn);
    EXPECT_TRUE(host.views.cutPlanes.empty());

    viewpoint.sections.SetSize(32767);
    DornavelPalette::SelectViewpoint(viewpoint);
    EXPECT_TRUE(host.views.cutPlanesOn);
    EXPECT_EQ(host.views.cutPlanes.size(), 32767u) << "the largest count the host holds";
}

// The planes are read before they are changed; if that read fails, the change must not be
// attempted, and the restore continues with the steps after it.
TEST_F(ViewpointRestoreTest, UnreadablePlanesAreNotChanged)
{
    host.views.cutPlanesOn = false;
    host.calls.InjectFault("GC3D");
    Viewpoint viewpoint = PerspectiveAlongX();
    viewpoint.sections.Push({Vec(5, 5, 3), Vec(0, 0, 1)});

    DornavelPalette::SelectViewpoint(viewpoint);

    EXPECT_FALSE(host.views.cutPlanesOn);
    EXPECT_FALSE(host.calls.WasCalled("CC3D"));
    EXPECT_EQ(host.views.frontWindow, APIWind_3DModelID) << "the restore goes on";
}

TEST_F(ViewpointRestoreTest, RefusedPlanesChangeKeepsTheHostsPlanesAndReleasesTheShapes)
{
    API_3DCutShapeType plane;
    plane.pc = 1.0;
    plane.pd = 9.0;
    host.views.cutPlanesOn = false;
    // An existing plane makes the restore hold the host's old shapes as well as the two new ones
    // when the change fails.
    host.views.cutPlanes = {plane};
    host.calls.InjectFault("CC3D");
    Viewpoint viewpoint = PerspectiveAlongX();
    viewpoint.sections.Push({Vec(5, 5, 3), Vec(0, 0, 1)});
    viewpoint.sections.Push({Vec(1, 2, 0), Vec(0.6, 0.8, 0)});

    DornavelPalette::SelectViewpoint(viewpoint);

    EXPECT_FALSE(host.views.cutPlanesOn);
    ASSERT_EQ(host.views.cutPlanes.size(), 1u);
    EXPECT_EQ(host.views.cutPlanes[0].pd, 9.0);
    // The shapes live in handles, and the count must return to its value at the start of the test
    // also when the host turns the change down.
    EXPECT_EQ(Emulator::LiveHandleCount(), handlesAtStart) << "the old and the new shapes are released";
    EXPECT_EQ(host.views.frontWindow, APIWind_3DModelID) << "the restore goes on";
}

// Visibility, selection and planes build on a fully shown model. If showing everything fails, the
// restore ends there, unlike after a failure with the planes, where it goes on to the window.
TEST_F(ViewpointRestoreTest, FailingShowAllStopsAfterTheCamera)
{
    ElementNo(2).shownIn3D = false;
    host.model.SetSelection(Guids({1}));
    host.calls.InjectFault("SA3D");
    Viewpoint viewpoint = PerspectiveAlongX();
    viewpoint.visibilityExceptionGlobalIds = Ids({3});
    viewpoint.selectedGlobalIds = Ids({4});
    viewpoint.sections.Push({Vec(5, 5, 3), Vec(0, 0, 1)});

    DornavelPalette::SelectViewpoint(viewpoint);

    EXPECT_EQ(host.views.projection.u.persp.viewCone, 60.0) << "the camera is set";
    // Element 2 was hidden before and stays so; element 3, the viewpoint's exception, is still
    // shown.
    EXPECT_EQ(ShownIn3D(), Guids({1, 3, 4, 5}));
    EXPECT_EQ(host.model.GetSelection(), Guids({1}));
    EXPECT_FALSE(host.views.cutPlanesOn);
    // Bringing the 3D window to the front is the last step, so it is not reached either.
    EXPECT_EQ(host.views.frontWindow, APIWind_FloorPlanID);
}

// The page's way back: the text's visibility number becomes a boolean and its components their
// IFC GUIDs.
json PageObjectFromText(const GS::UniString& text)
{
    json object = json::parse(text.ToUtf8());
    // The reader refuses a number here, even 1, so the comparison turns 1 into true and other
    // values into false.
    object["visibility"] = object["visibility"] == 1;
    for (const char* list : {"selectedGlobalIds", "visbilityExceptionGlobalIds"}) {
        json ids = json::array();
        // Only the id string of each component is kept, because the reader takes strings and drops
        // other scalars.
        for (const json& component : object[list])
            ids.push_back(component["ifcGuid"]);
        object[list] = ids;
    }
    return object;
}

TEST_F(ViewpointRestoreTest, CaptureRestoreCaptureKeepsThePerspectiveCamera)
{
    Palette().InsertViewpoint("img-9");  // as the snapshot upload ends
    host.views.projection.isPersp = true;
    host.views.projection.u.persp.viewCone = 48.5;
    // Together with the target this gives the direction (3, 4, -2.5), whose length is not 1, so
    // the round trip has to cope with normalising.
    host.views.projection.u.persp.pos = API_Coord{1.25, -2.0};
    host.views.projection.u.persp.cameraZ = 3.5;
    host.views.projection.u.persp.target = API_Coord{4.25, 2.0};
    host.views.projection.u.persp.targetZ = 1.0;
    ElementNo(3).shownIn3D = false;
    host.model.SetSelection(Guids({2}));
    host.views.cutPlanesOn = true;
    API_3DCutShapeType plane;
    plane.pb = 1.0;
    plane.pd = 4.0;
    host.views.cutPlanes = {plane};

    const GS::UniString first = DornavelPalette::GetViewpoint();
    Viewpoint read;
    ASSERT_TRUE(GetViewpointFromJSObject(Js(PageObjectFromText(first).dump()), &read)) << first.ToUtf8();

    // Projection, selection and planes are wiped, so that the second capture can match the first
    // only if the restore brought them back.
    host.views.projection = API_3DProjectionInfo();
    host.model.SetSelection({});
    host.views.cutPlanes.clear();
    host.views.cutPlanesOn = false;
    DornavelPalette::SelectViewpoint(read);

    const json before = json::parse(first.ToUtf8());
    const json after = json::parse(DornavelPalette::GetViewpoint().ToUtf8());
    // These members have to come back exactly; no tolerance is allowed for them.
    for (const char* member : {"cameraType", "location", "cameraFactor", "selectedGlobalIds", "visibility",
                               "visbilityExceptionGlobalIds", "sections"})
        EXPECT_EQ(after[member], before[member]) << member;
    // Direction and up are normalised when read and computed again from the host's camera at the
    // second capture, so their last digits may differ.
    for (const char* vector : {"direction", "up"}) {
        for (const char* axis : {"x", "y", "z"})
            EXPECT_NEAR(after[vector][axis].get<double>(), before[vector][axis].get<double>(), 1e-12)
                << vector << "." << axis;
    }
}

// A restore reads every element it names (its visibility exceptions, its selection) and selects
// them: reading must not count as changing, or each read builds the lookups of the whole project
// again and a large selection restores in quadratic time. A new project is indexed once.
TEST_F(ViewpointRestoreTest, RestoringALargeSelectionBuildsTheLookupsAtMostOnce)
{
    host.model.SetProject(Emulator::GenerateProject(5000));
    // std::as_const picks the const access to the project, so the test does not itself ask for a
    // changeable one and disturb the count of lookups.
    const Emulator::Project& project = std::as_const(host.model).GetProject();
    json object = {{"cameraType", 0},
                   {"location", {{"x", -10}, {"y", -10}, {"z", 1.7}}},
                   {"direction", {{"x", 0.6}, {"y", 0.8}, {"z", 0}}},
                   {"up", {{"x", 0}, {"y", 0}, {"z", 1}}},
                   {"cameraFactor", 60},
                   {"visibility", true},
                   {"selectedGlobalIds", json::array()},
                   {"visbilityExceptionGlobalIds", json::array()},
                   {"sections", json::array({{{"location", {{"x", 0}, {"y", 0}, {"z", 3}}},
                                              {"normal", {{"x", 0}, {"y", 0}, {"z", 1}}}}})}};
    std::vector<API_Guid> selected;
    for (std::size_t i = 0; i < project.elements.size(); ++i) {
        const Emulator::Element& element = project.elements[i];
        // The id the page sends is the external IFC id where the element has one, and is otherwise
        // made from the element's own GUID.
        const API_Guid& ifcId = element.externalIfcId != APINULLGuid ? element.externalIfcId : element.guid;
        // 50 of the 5,000 elements: 7, 107 and so on to 4907. Their indices leave 2 when divided
        // by 5, so none of them is also selected below.
        if (i % 100 == 7)
            object["visbilityExceptionGlobalIds"].push_back(Ifc(ifcId));
        // Every fifth element, 1,000 in all. The selection expected later holds the host GUIDs in
        // this same order, while the object gets the IFC ids.
        if (i % 5 == 3) {
            object["selectedGlobalIds"].push_back(Ifc(ifcId));
            selected.push_back(element.guid);
        }
    }
    // Taken just before the call, so builds caused by setting up the project are not counted.
    const std::uint64_t before = project.IndexBuilds();

    ASSERT_TRUE(BoolOf(CallApi("SelectViewpoint", Js(object.dump()))));

    // One build is allowed because the new project may not have been indexed yet; a second would
    // mean that something in the restore made the lookups stale.
    EXPECT_LE(project.IndexBuilds() - before, 1u) << "the restore read its 1,000 elements through changes";
    EXPECT_EQ(host.model.GetSelection(), selected);
    EXPECT_EQ(ShownIn3D().size(), project.elements.size() - 50) << "all but the exceptions";
}

}  // namespace
