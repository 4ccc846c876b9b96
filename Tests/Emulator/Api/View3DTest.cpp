// The 3D view through the add-on interface: projection, window settings, cutting planes,
// visibility and zoom.
#include "HostFixture.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Drives the emulated host through the add-on calls and checks two things side by side: the
// records a call hands back, and the state behind them in host.views and host.model. Most tests
// arrange that state directly or through a change call, make one request, then read the result
// back. Refusal tests also compare the state with what it was before. The helpers make cut shapes,
// put them into host handles and list which elements are visible. A handle belongs to the test,
// whether built here or returned by a query, and ends in Release.
class View3DTest : public HostTest {
protected:
    static API_3DCutShapeType Shape(double pa, double pd)
    {
        API_3DCutShapeType shape;
        shape.cutStatus = 3;
        shape.pa = pa;
        shape.pd = pd;
        return shape;
    }

    // A cleared host handle holding `shapes`, as the add-on builds it.
    static API_3DCutShapeType** NewShapeHandle(const std::vector<API_3DCutShapeType>& shapes)
    {
        // The handle is exactly as large as the shapes given.
        // BadCutPlaneRecordsAreRefusedAndChangeNothing relies on this: a handle made for one
        // shape, sent with a count of 2, is really too small.
        GSHandle handle = BMAllocateHandle(Int32(shapes.size() * sizeof(API_3DCutShapeType)), ALLOCATE_CLEAR, 0);
        // For an empty vector data() may be null, and memcpy must not be given a null pointer even
        // for zero bytes.
        if (!shapes.empty())
            std::memcpy(*handle, shapes.data(), shapes.size() * sizeof(API_3DCutShapeType));
        return reinterpret_cast<API_3DCutShapeType**>(handle);
    }

    static void Release(API_3DCutShapeType** shapes)
    {
        // BMKillHandle takes the address of a handle, so the cast value needs a variable of its
        // own. The caller's pointer is not reset and must not be used afterwards.
        GSHandle handle = reinterpret_cast<GSHandle>(shapes);
        BMKillHandle(&handle);
    }

    // Gives one flag per element in project order, so a test compares the whole project at once
    // and also notices elements that should have been hidden.
    std::vector<bool> ShownIn3D() const
    {
        std::vector<bool> shown;
        for (const Emulator::Element& element : host.model.GetProject().elements)
            shown.push_back(element.shownIn3D);
        return shown;
    }
};

TEST_F(View3DTest, ChangingOnlyTheProjectionKindKeepsBothKindsSettings)
{
    // Each value set here differs from the zeroed request below, so copying either settings block
    // from the request would show. The test relies on u keeping the perspective and parallel
    // blocks side by side rather than overlaid.
    host.views.projection.isPersp = true;
    host.views.projection.u.persp.pos = API_Coord{7.0, 8.0};
    host.views.projection.u.persp.viewCone = 45.0;
    host.views.projection.u.axono.tranmat.tmx[0] = 2.0;

    API_3DProjectionInfo request;  // zeroed settings that must not be taken over
    request.isPersp = false;
    // The option is passed by address as the call's third argument. When true, the host takes
    // isPersp from the request and ignores both settings blocks.
    bool kindOnly = true;
    ASSERT_EQ(ACAPI_Environment(APIEnv_Change3DProjectionSetsID, &request, &kindOnly), NoError);
    EXPECT_FALSE(host.views.projection.isPersp);
    EXPECT_EQ(host.views.projection.u.persp.pos.x, 7.0);
    EXPECT_EQ(host.views.projection.u.persp.viewCone, 45.0);
    EXPECT_EQ(host.views.projection.u.axono.tranmat.tmx[0], 2.0);
}

TEST_F(View3DTest, ProjectionQueryAnswersOnlyTheCurrentKindsSettings)
{
    // The host starts in perspective with a view cone of 60. The steps below go to parallel and
    // back, comparing what the query returns with what the host stores.
    API_3DProjectionInfo readBack;
    ASSERT_EQ(ACAPI_Environment(APIEnv_Get3DProjectionSetsID, &readBack), NoError);
    ASSERT_TRUE(readBack.isPersp);
    EXPECT_EQ(readBack.u.persp.viewCone, 60.0);
    EXPECT_EQ(readBack.u.axono.tranmat.tmx[0], 0.0) << "the parallel matrix waits, unseen";

    bool kindOnly = true;
    // A newly made record has isPersp false, so it asks for the parallel kind as it stands.
    API_3DProjectionInfo parallel;
    ASSERT_EQ(ACAPI_Environment(APIEnv_Change3DProjectionSetsID, &parallel, &kindOnly), NoError);
    // readBack still holds the view cone of 60 from the first query. Reading 0 below therefore
    // proves that the query overwrites the other kind's block instead of leaving it alone.
    ASSERT_EQ(ACAPI_Environment(APIEnv_Get3DProjectionSetsID, &readBack), NoError);
    EXPECT_FALSE(readBack.isPersp);
    EXPECT_EQ(readBack.u.persp.viewCone, 0.0) << "a parallel view has no view cone to read";
    EXPECT_EQ(readBack.u.axono.tranmat.tmx[0], 1.0);
    EXPECT_EQ(host.views.projection.u.persp.viewCone, 60.0) << "the camera is kept for the switch back";

    // The request carries no camera of its own, so the 60 read back at the end can only come from
    // the settings the host kept.
    API_3DProjectionInfo perspective;
    perspective.isPersp = true;
    ASSERT_EQ(ACAPI_Environment(APIEnv_Change3DProjectionSetsID, &perspective, &kindOnly), NoError);
    ASSERT_EQ(ACAPI_Environment(APIEnv_Get3DProjectionSetsID, &readBack), NoError);
    EXPECT_EQ(readBack.u.persp.viewCone, 60.0);
}

TEST_F(View3DTest, ProjectionChangeSetsTheKindAndItsSettingsOnly)
{
    API_3DProjectionInfo parallel;
    parallel.isPersp = false;
    // Three rows of four numbers, with the translation in the fourth column (indexes 3, 7 and 11).
    // The rows (0,1,0), (0,0,1), (1,0,0) permute the axes and have determinant 1, so the matrix is
    // accepted.
    const double rows[12] = {0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0};
    std::copy(std::begin(rows), std::end(rows), parallel.u.axono.tranmat.tmx);
    parallel.u.persp.viewCone = 5.0;  // of the other kind: not taken
    // Without the third argument the settings of the requested kind are taken along with the kind,
    // here the matrix but not the view cone of 5.
    ASSERT_EQ(ACAPI_Environment(APIEnv_Change3DProjectionSetsID, &parallel), NoError);
    EXPECT_FALSE(host.views.projection.isPersp);
    EXPECT_EQ(host.views.projection.u.axono.tranmat.tmx[1], 1.0);
    EXPECT_EQ(host.views.projection.u.persp.viewCone, 60.0);
}

TEST_F(View3DTest, ProjectionChangeRefusesImpossibleCamerasAndChangesNothing)
{
    const double nan = std::nan("");
    const double inf = HUGE_VAL;
    auto perspective = [](double cone, API_Coord pos, double z, API_Coord target, double targetZ) {
        API_3DProjectionInfo info;
        info.isPersp = true;
        info.u.persp.viewCone = cone;
        info.u.persp.pos = pos;
        info.u.persp.cameraZ = z;
        info.u.persp.target = target;
        info.u.persp.targetZ = targetZ;
        return info;
    };
    // Fewer than twelve values leave the rest of the matrix as a new record holds it, at zero, so
    // an empty list gives the all-zero matrix.
    auto parallel = [](std::initializer_list<double> values) {
        API_3DProjectionInfo info;
        std::copy(values.begin(), values.end(), info.u.axono.tranmat.tmx);
        return info;
    };
    struct Case {
        const char* description;
        API_3DProjectionInfo request;
    };
    // Each case breaks one rule. The camera and its target must differ when height is counted, the
    // view cone must lie strictly between 0 and 180 degrees, every number must be finite, and the
    // three matrix rows must be independent. In the third-row case (1,1,0) is the sum of (1,0,0)
    // and (0,1,0), so the determinant is 0.
    const Case cases[] = {
        {"camera on its target", perspective(60, {1, 2}, 3, {1, 2}, 3)},
        {"no view cone", perspective(0, {0, 0}, 0, {1, 0}, 0)},
        {"a negative view cone", perspective(-10, {0, 0}, 0, {1, 0}, 0)},
        {"a flat view cone of 180 degrees", perspective(180, {0, 0}, 0, {1, 0}, 0)},
        {"a camera at NaN", perspective(60, {nan, 0}, 0, {1, 0}, 0)},
        {"a target at infinity", perspective(60, {0, 0}, 0, {1, 0}, inf)},
        {"an all-zero matrix", parallel({})},
        {"two equal rows", parallel({1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0})},
        {"a third row in the plane of the others", parallel({1, 0, 0, 0, 0, 1, 0, 0, 1, 1, 0, 0})},
        {"a NaN in the matrix", parallel({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, nan, 0})},
        {"an infinite translation", parallel({1, 0, 0, inf, 0, 1, 0, 0, 0, 0, 1, 0})},
    };
    // Taken once before the loop, so a change that slipped through in one case would also show in
    // the later ones.
    const API_3DProjectionInfo before = host.views.projection;
    for (const Case& c : cases) {
        // The call takes a pointer to a record it could write to, while the cases are const, so
        // each request goes in as a copy.
        API_3DProjectionInfo request = c.request;
        EXPECT_EQ(ACAPI_Environment(APIEnv_Change3DProjectionSetsID, &request), APIERR_BADPARS) << c.description;
        // Comparing the bytes covers both settings blocks and the kind at once, not just the
        // fields the refused request was about.
        EXPECT_EQ(std::memcmp(&host.views.projection, &before, sizeof(before)), 0) << c.description;
    }
    // A camera close to its target, and a parallel view from below, are cameras all the same.
    API_3DProjectionInfo near = perspective(179.9, {0, 0}, 0, {1e-9, 0}, 0);
    // The limits are exact, without a tolerance: 179.9 degrees is still below 180, and a distance
    // of 1e-9 is still not zero.
    EXPECT_EQ(ACAPI_Environment(APIEnv_Change3DProjectionSetsID, &near), NoError);
    // The second row is negated, which gives determinant -1. Only a determinant of zero is
    // refused, so a mirroring matrix passes.
    API_3DProjectionInfo mirrored = parallel({1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 5});
    EXPECT_EQ(ACAPI_Environment(APIEnv_Change3DProjectionSetsID, &mirrored), NoError);
}

TEST_F(View3DTest, WindowSettingsChangeZoomsButKeepsTheWindowsPixelSize)
{
    // Differs from the 800 x 600 a fresh host has, so a size that fell back to the default would
    // be noticed.
    host.views.SetWindowPixelSize(1024, 512);
    API_3DWindowInfo settings;
    settings.hSize = 0;  // as a record cleared before use holds it
    settings.vSize = 0;
    settings.fixedSize = true;
    settings.xScale = 0.25;
    settings.yOffset = -3.5;
    ASSERT_EQ(ACAPI_Environment(APIEnv_Change3DWindowSetsID, &settings), NoError);
    API_3DWindowInfo readBack;
    ASSERT_EQ(ACAPI_Environment(APIEnv_Get3DWindowSetsID, &readBack), NoError);
    EXPECT_EQ(readBack.hSize, 1024);
    EXPECT_EQ(readBack.vSize, 512);
    EXPECT_TRUE(readBack.fixedSize);
    EXPECT_EQ(readBack.xScale, 0.25);
    EXPECT_EQ(readBack.yOffset, -3.5);

    // The pixel size is part of the host state, so Reset puts it back; the query then has to
    // replace the 1024 x 512 still in readBack.
    host.Reset();
    ASSERT_EQ(ACAPI_Environment(APIEnv_Get3DWindowSetsID, &readBack), NoError);
    EXPECT_EQ(readBack.hSize, 800) << "a fresh host has an 800 x 600 window";
    EXPECT_EQ(readBack.vSize, 600);
}

TEST_F(View3DTest, CutPlanesRoundTripThroughFreshHandlesThatTheCallerReleases)
{
    API_3DCutPlanesInfo change;
    change.isCutPlanes = true;
    change.nShapes = 2;
    change.shapes = NewShapeHandle({Shape(1.0, 2.0), Shape(0.0, -4.0)});
    ASSERT_EQ(ACAPI_Environment(APIEnv_Change3DCuttingPlanesID, &change), NoError);
    // Releasing before the checks matters: if the host had kept the pointer, the shapes read below
    // would come from a dead handle.
    Release(change.shapes);  // the host copied the shapes
    ASSERT_EQ(host.views.cutPlanes.size(), 2u);
    EXPECT_TRUE(host.views.cutPlanesOn);
    EXPECT_EQ(host.views.cutPlanes[1].pd, -4.0);

    API_3DCutPlanesInfo first;
    API_3DCutPlanesInfo second;
    // Both results are held at the same time, since a handle released before the second query
    // could be handed out again at the same address.
    ASSERT_EQ(ACAPI_Environment(APIEnv_Get3DCuttingPlanesID, &first), NoError);
    ASSERT_EQ(ACAPI_Environment(APIEnv_Get3DCuttingPlanesID, &second), NoError);
    EXPECT_TRUE(first.isCutPlanes);
    ASSERT_EQ(first.nShapes, 2);
    ASSERT_NE(first.shapes, nullptr);
    EXPECT_NE(first.shapes, second.shapes) << "each read hands out a new handle";
    EXPECT_EQ((*first.shapes)[0].pa, 1.0);
    EXPECT_EQ((*first.shapes)[1].pd, -4.0);
    // The handle of the change call is already gone, so exactly the two query handles are alive.
    // One more would mean that the host had kept a copy in a handle.
    EXPECT_EQ(Emulator::LiveHandleCount(), handlesAtStart + 2);
    Release(first.shapes);
    Release(second.shapes);
    EXPECT_EQ(Emulator::LiveHandleCount(), handlesAtStart);
}

TEST_F(View3DTest, CutPlanesWithoutShapesGiveNoHandle)
{
    API_3DCutPlanesInfo info;
    // A fresh host has no cutting planes. The query then returns a null handle rather than an
    // empty one, and the caller has nothing to release.
    ASSERT_EQ(ACAPI_Environment(APIEnv_Get3DCuttingPlanesID, &info), NoError);
    EXPECT_FALSE(info.isCutPlanes);
    EXPECT_EQ(info.nShapes, 0);
    EXPECT_EQ(info.shapes, nullptr);
    EXPECT_EQ(Emulator::LiveHandleCount(), handlesAtStart);

    // Switching off keeps nothing of the old planes when the record has none.
    host.views.cutPlanesOn = true;
    host.views.cutPlanes = {Shape(1.0, 1.0)};
    // A newly made record is switched off, with no shapes and a null handle. That is a valid
    // request, unlike a positive count without a handle.
    API_3DCutPlanesInfo off;
    ASSERT_EQ(ACAPI_Environment(APIEnv_Change3DCuttingPlanesID, &off), NoError);
    EXPECT_FALSE(host.views.cutPlanesOn);
    EXPECT_TRUE(host.views.cutPlanes.empty());
}

TEST_F(View3DTest, BadCutPlaneRecordsAreRefusedAndChangeNothing)
{
    host.views.cutPlanesOn = true;
    host.views.cutPlanes = {Shape(1.0, 1.0)};
    // Room for exactly one shape, shared by two of the cases below.
    API_3DCutShapeType** small = NewShapeHandle({Shape(5.0, 5.0)});
    struct Case {
        const char* description;
        Int16 nShapes;
        API_3DCutShapeType** shapes;
    };
    // The count has to be checked against the real size of the handle: with a count of 2, the last
    // case would read one shape past its end.
    const Case cases[] = {
        {"negative count", -1, small},
        {"positive count without a handle", 1, nullptr},
        {"handle smaller than the count", 2, small},
    };
    for (const Case& c : cases) {
        API_3DCutPlanesInfo info;
        // The opposite of the current state, so a host that applied the switch before checking the
        // shapes would be caught.
        info.isCutPlanes = false;
        info.nShapes = c.nShapes;
        info.shapes = c.shapes;
        // Only the refusal is required here, not a particular error code.
        EXPECT_NE(ACAPI_Environment(APIEnv_Change3DCuttingPlanesID, &info), NoError) << c.description;
        EXPECT_TRUE(host.views.cutPlanesOn) << c.description;
        ASSERT_EQ(host.views.cutPlanes.size(), 1u) << c.description;
        EXPECT_EQ(host.views.cutPlanes[0].pa, 1.0) << c.description;
    }
    // A refused call does not take over the handle either, so the test releases it, once and after
    // the last case that uses it.
    Release(small);
}

TEST_F(View3DTest, ShowSelectionShowsExactlyTheSelectedAndShowAllShowsEverything)
{
    AddElements(4);
    // The first element is hidden but selected, so the call has to switch it on as well as switch
    // the unselected second and fourth elements off.
    host.model.GetProject().elements[0].shownIn3D = false;
    host.model.SetSelection({HostTesting::TestGuid(1), HostTesting::TestGuid(3)});

    ASSERT_EQ(ACAPI_Automate(APIDo_ShowSelectionIn3DID), NoError);
    EXPECT_EQ(ShownIn3D(), (std::vector<bool>{true, false, true, false}));

    GS::Array<API_Guid> shown;
    ASSERT_EQ(ACAPI_Element_GetElemList(API_ZombieElemID, &shown, APIFilt_In3D), NoError);
    EXPECT_EQ(shown, (GS::Array<API_Guid>{HostTesting::TestGuid(1), HostTesting::TestGuid(3)}));

    ASSERT_EQ(ACAPI_Automate(APIDo_ShowAllIn3DID), NoError);
    EXPECT_EQ(ShownIn3D(), (std::vector<bool>{true, true, true, true}));
}

TEST_F(View3DTest, ZoomToElementsNeedsExistingElementsWith3DInformation)
{
    AddElements(2);
    // AddElement returns a reference to the element it has just added, so the flag is changed in
    // the project itself.
    AddElement(3).has3D = false;
    struct Case {
        const char* description;
        GS::Array<API_Guid> guids;
        bool accepted;
    };
    // The unknown-element case pairs a good element with a missing one: a single bad entry refuses
    // the whole list instead of zooming to the rest.
    const Case cases[] = {
        {"one element", {HostTesting::TestGuid(2)}, true},
        {"two elements", {HostTesting::TestGuid(1), HostTesting::TestGuid(2)}, true},
        {"empty list", {}, false},
        {"unknown element", {HostTesting::TestGuid(1), HostTesting::TestGuid(99)}, false},
        {"element without 3D information", {HostTesting::TestGuid(3)}, false},
    };
    for (const Case& c : cases) {
        // Without this, the list of an earlier accepted case would remain and a refused case would
        // seem to have zoomed.
        host.views.lastZoomedTo.clear();
        // The call takes its list through a non-const pointer, while the cases are const.
        const GSErrCode err = ACAPI_Automate(APIDo_ZoomToElementsID, const_cast<GS::Array<API_Guid>*>(&c.guids));
        EXPECT_EQ(err == NoError, c.accepted) << c.description;
        EXPECT_EQ(host.views.lastZoomedTo, c.accepted ? c.guids.AsVector() : std::vector<API_Guid>()) << c.description;
    }
}

TEST_F(View3DTest, WindowChangeAndFit)
{
    API_WindowInfo window;
    ASSERT_EQ(ACAPI_Database(APIDb_GetCurrentWindowID, &window), NoError);
    EXPECT_EQ(window.typeID, APIWind_FloorPlanID);
    window.typeID = APIWind_3DModelID;
    ASSERT_EQ(ACAPI_Automate(APIDo_ChangeWindowID, &window), NoError);
    // A second record is used because window already holds the 3D type and would hide a query that
    // wrote nothing.
    API_WindowInfo front;
    ASSERT_EQ(ACAPI_Database(APIDb_GetCurrentWindowID, &front), NoError);
    EXPECT_EQ(front.typeID, APIWind_3DModelID);

    ASSERT_EQ(ACAPI_Automate(APIDo_ZoomID), NoError);
    ASSERT_EQ(ACAPI_Automate(APIDo_ZoomID), NoError);
    EXPECT_EQ(host.views.zoomCount, 2);
}

}  // namespace
