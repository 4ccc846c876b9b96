// Highlighting the page's elements: the selection they become, and the section planes and window
// that make them visible.
#include "AddOnFixture.hpp"

namespace {

using namespace AddOnTesting;
using nlohmann::json;

// Checks what highlighting does to the selection, the section planes and the front window. SetUp
// selects element 1, which none of the tests expects to remain, so a selection that was extended
// instead of replaced is noticed. SetPlanes then fixes the plane state, and the tests read the
// host's state after the call. The window moves to 3D only when planes were really switched off,
// while the selection changes in each tested case.
class HighlightTest : public AddOnTest {
protected:
    void SetUp() override
    {
        AddOnTest::SetUp();
        AddElements(3);
        host.model.SetSelection({TestGuid(1)});
    }

    void SetPlanes(bool on)
    {
        // The flag and the plane list are set apart from each other: the list holds one plane even
        // when the flag is off, so a test can tell switching off from deleting.
        host.views.cutPlanesOn = on;
        API_3DCutShapeType shape;
        shape.pc = 1.0;
        shape.pd = 2.0;
        host.views.cutPlanes = {shape};
    }
};

TEST_F(HighlightTest, PlanesOnAreSwitchedOffAndTheThreeDWindowComesToFront)
{
    SetPlanes(true);
    host.views.frontWindow = APIWind_FloorPlanID;

    EXPECT_TRUE(BoolOf(CallApi("HighlightElements", Js(json::array({Ifc(TestGuid(3)), Ifc(TestGuid(2))}).dump()))));

    EXPECT_EQ(host.model.GetSelection(), (std::vector<API_Guid>{TestGuid(3), TestGuid(2)}));
    EXPECT_FALSE(host.views.cutPlanesOn);
    ASSERT_EQ(host.views.cutPlanes.size(), 1u) << "only the flag changes";
    EXPECT_EQ(host.views.cutPlanes[0].pd, 2.0);
    EXPECT_EQ(host.views.frontWindow, APIWind_3DModelID);
}

TEST_F(HighlightTest, PlanesOffLeaveTheFrontWindow)
{
    SetPlanes(false);
    host.views.frontWindow = APIWind_FloorPlanID;

    EXPECT_TRUE(BoolOf(CallApi("HighlightElements", Js(json::array({Ifc(TestGuid(2))}).dump()))));

    EXPECT_EQ(host.model.GetSelection(), std::vector<API_Guid>{TestGuid(2)});
    // With the planes already off there is nothing to change, so the host must not be asked to
    // change them.
    EXPECT_FALSE(host.calls.WasCalled("CC3D"));
    EXPECT_EQ(host.views.frontWindow, APIWind_FloorPlanID);
}

TEST_F(HighlightTest, NothingResolvableClearsTheSelection)
{
    struct Case {
        const char* description;
        json guids;
    };
    // All three lists resolve to no element, which still counts as success and empties the
    // selection instead of keeping the old one.
    const Case cases[] = {
        {"empty list", json::array()},
        {"only unresolvable GUIDs", json::array({Ifc(TestGuid(42)), "nonsense"})},
        {"empty strings and numbers are dropped", json::array({"", 5, 2.5})},
    };
    for (const Case& c : cases) {
        host.model.SetSelection({TestGuid(1), TestGuid(2)});
        EXPECT_TRUE(BoolOf(CallApi("HighlightElements", Js(c.guids.dump())))) << c.description;
        EXPECT_TRUE(host.model.GetSelection().empty()) << c.description;
    }
}

TEST_F(HighlightTest, FailingPlaneOperationsStillChangeTheSelection)
{
    SetPlanes(true);
    host.views.frontWindow = APIWind_FloorPlanID;
    // The planes are on, so the change is attempted and refused; the selection must not depend on
    // its outcome.
    host.calls.InjectFault("CC3D");

    DornavelPalette::HighlightSelectedElements(GS::Array<API_Neig>{API_Neig{APINeig_None, TestGuid(2), 0, 0, 0}});

    EXPECT_EQ(host.model.GetSelection(), std::vector<API_Guid>{TestGuid(2)});
    EXPECT_TRUE(host.views.cutPlanesOn);
    EXPECT_EQ(host.views.frontWindow, APIWind_FloorPlanID) << "the window changes only with the planes";
}

}  // namespace
