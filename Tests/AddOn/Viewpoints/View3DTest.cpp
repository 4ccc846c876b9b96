// The 3D view questions and commands against the emulated host: which elements it shows, whether
// it is in front, its projection kind and its size.
#include "AddOnFixture.hpp"
#include "Viewpoints/View3D.hpp"

#include <algorithm>

namespace {

using AddOnTesting::AddOnTest;
using HostTesting::TestGuid;

// Checks the questions and commands for the 3D window by setting the emulated host's state and
// reading back either the answer or the changed state. The visibility tests build elements with
// AddShownAndHidden and compare exceptions with the ranges from Guids. The others set the front
// window, projection or window settings directly. Injected faults show what each function falls
// back to when the host refuses. Tables run on one host, so elements or faults are cleared at the
// start of each case.
class View3DTest : public AddOnTest {
protected:
    // Elements 1..shown+hidden; the first `shown` are shown in the 3D window.
    void AddShownAndHidden(int shown, int hidden)
    {
        // With 10 shown and 3 hidden, elements 1 to 10 are shown and 11 to 13 hidden, so each kind
        // is one unbroken range.
        for (int n = 1; n <= shown + hidden; ++n)
            AddElement(n).shownIn3D = n <= shown;
    }

    static GS::Array<API_Guid> Guids(int from, int to)
    {
        GS::Array<API_Guid> guids;
        // A range whose end lies before its start gives an empty array; the "nothing shown" case
        // uses 1 to 0 for that.
        for (int n = from; n <= to; ++n)
            guids.Push(TestGuid(n));
        return guids;
    }
};

TEST_F(View3DTest, VisibilityNamesTheFewerKindAsExceptions)
{
    struct Case {
        const char* description;
        int shown;
        int hidden;
        bool visibility;
        int firstException;
        int lastException;
    };
    // The visibility flag is what holds for most elements, and the exceptions are the rest. Ten
    // shown and three hidden give true with 11 to 13; three of each give false with the shown
    // elements 1 to 3.
    const Case cases[] = {
        {"mostly shown: the hidden ones are the exceptions", 10, 3, true, 11, 13},
        {"a tie counts as hidden: the shown ones are the exceptions", 3, 3, false, 1, 3},
        {"mostly hidden: the shown ones are the exceptions", 1, 4, false, 1, 1},
        {"nothing shown", 0, 2, false, 1, 0},
    };
    for (const Case& c : cases) {
        // Starting from an empty project lets the numbering begin at 1 again and keeps earlier
        // elements out of the counts.
        host.model.GetProject().elements.clear();
        AddShownAndHidden(c.shown, c.hidden);
        VisibilityProps props;
        ASSERT_TRUE(GetVisibilityProps(&props)) << c.description;
        EXPECT_EQ(props.visibility, c.visibility) << c.description;
        EXPECT_TRUE(props.exceptions == Guids(c.firstException, c.lastException)) << c.description;
    }
}

TEST_F(View3DTest, FailingElementListLeavesTheRecordUntouched)
{
    AddShownAndHidden(2, 1);
    host.calls.InjectFault("ACAPI_Element_GetElemList");
    VisibilityProps props;
    // The record is filled with values the project could not produce, as there is no element 99,
    // so any write before the failure would show.
    props.visibility = true;
    props.exceptions.Push(TestGuid(99));
    EXPECT_FALSE(GetVisibilityProps(&props));
    EXPECT_TRUE(props.visibility);
    EXPECT_TRUE(props.exceptions == GS::Array<API_Guid>{TestGuid(99)});
}

TEST_F(View3DTest, Is3DViewOnlyForTheModelWindowInFront)
{
    struct Case {
        const char* description;
        API_WindowTypeID front;
        bool fault;
        bool expected;
    };
    const Case cases[] = {
        {"3D window", APIWind_3DModelID, false, true},
        {"floor plan", APIWind_FloorPlanID, false, false},
        {"section", APIWind_SectionID, false, false},
        {"3D window, but the host cannot tell", APIWind_3DModelID, true, false},
    };
    for (const Case& c : cases) {
        // A fault left from an earlier case would make the host's answer fail here as well.
        host.calls.ClearFaults();
        host.views.frontWindow = c.front;
        if (c.fault)
            host.calls.InjectFault("GWIN");
        EXPECT_EQ(Is3DView(), c.expected) << c.description;
    }
}

TEST_F(View3DTest, Open3DViewBringsTheModelWindowToFront)
{
    host.views.frontWindow = APIWind_FloorPlanID;
    Open3DView();
    EXPECT_EQ(host.views.frontWindow, APIWind_3DModelID);
}

TEST_F(View3DTest, SwitchingTheProjectionKeepsTheCameraAndShowsTheWindow)
{
    host.views.frontWindow = APIWind_FloorPlanID;
    host.views.projection.isPersp = true;
    // The camera gets distinct values, so a lost or swapped one is noticed after switching to the
    // parallel view and back.
    host.views.projection.u.persp.pos = API_Coord{12.0, -4.0};
    host.views.projection.u.persp.cameraZ = 3.5;
    host.views.projection.u.persp.viewCone = 60.0;

    Switch3DView(false);
    EXPECT_FALSE(host.views.projection.isPersp);
    EXPECT_EQ(host.views.frontWindow, APIWind_3DModelID);

    Switch3DView(true);
    EXPECT_TRUE(host.views.projection.isPersp);
    EXPECT_EQ(host.views.projection.u.persp.pos.x, 12.0);
    EXPECT_EQ(host.views.projection.u.persp.pos.y, -4.0);
    EXPECT_EQ(host.views.projection.u.persp.cameraZ, 3.5);
    EXPECT_EQ(host.views.projection.u.persp.viewCone, 60.0);
}

TEST_F(View3DTest, RefusedProjectionChangeLeavesTheFrontWindow)
{
    host.views.frontWindow = APIWind_FloorPlanID;
    // The window may come to front only after the projection was accepted, so a refusal here must
    // also keep the window change from being called.
    host.calls.InjectFault("CP3D");
    Switch3DView(true);
    EXPECT_EQ(host.views.frontWindow, APIWind_FloorPlanID);
    EXPECT_FALSE(host.calls.WasCalled("CHWD"));
}

TEST_F(View3DTest, MaxHalfLengthIsHalfTheLargerPixelSize)
{
    struct Case {
        const char* description;
        Int16 width;
        Int16 height;
        bool fault;
        double expected;
    };
    // The portrait case has an odd height: 1001 / 2 must be 500.5, which integer division would
    // cut to 500. Unreadable settings give 0 even though a size is set.
    const Case cases[] = {
        {"landscape", 800, 600, false, 400.0},
        {"portrait", 300, 1001, false, 500.5},
        {"settings unreadable", 800, 600, true, 0.0},
    };
    for (const Case& c : cases) {
        host.calls.ClearFaults();
        host.views.windowSettings.hSize = c.width;
        host.views.windowSettings.vSize = c.height;
        if (c.fault)
            host.calls.InjectFault("GW3D");
        EXPECT_EQ(GetMaxHalfLength(), c.expected) << c.description;
    }
}

TEST_F(View3DTest, FitWindowZoomsTheFrontWindow)
{
    // The counter is compared with its earlier value, so the test does not rely on it starting at
    // zero.
    const Int32 before = host.views.zoomCount;
    FitWindow();
    EXPECT_EQ(host.views.zoomCount, before + 1);
}

}  // namespace
