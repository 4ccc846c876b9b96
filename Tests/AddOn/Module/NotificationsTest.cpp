// Selection changes and project openings: what reaches the page, when, and the model centre the
// add-on keeps.
#include "ModuleFixture.hpp"

#include <limits>

namespace {

using namespace ModuleTesting;
using HostTesting::TestGuid;

// The helpers work on the loaded module, so each test calls Load before using them.
class NotificationsTest : public ModuleTest {
protected:
    API_Coord3D ReadCenter()
    {
        // The start values differ from the 0, 0, 0 expected in several cases, so a call that
        // reports success without writing is noticed.
        API_Coord3D center{-1.0, -1.0, -1.0};
        EXPECT_TRUE(addOn->GetModule().ReadCenter(&center));
        return center;
    }

    void ExpectCenter(double x, double y, double z, const std::string& what)
    {
        const API_Coord3D center = ReadCenter();
        // Exact comparison is fine here: the expected values are whole numbers and halves, which a
        // double holds without rounding.
        EXPECT_EQ(center.x, x) << what;
        EXPECT_EQ(center.y, y) << what;
        EXPECT_EQ(center.z, z) << what;
    }

    // Goes through the page's own API call, so the palette has to be created first.
    void SetAddComponent(bool flag)
    {
        const auto result = CallApi("AddComponent", Emulator::JSValueFromJSON(flag ? "true" : "false"));
        EXPECT_TRUE(result.ok) << result.error;
    }
};

TEST_F(NotificationsTest, BeforeThePaletteNothingReachesAPageButTheCentreIsKept)
{
    Load();
    ExpectCenter(0, 0, 0, "at load");
    host.UserSelect({TestGuid(1)});
    // The box runs from 0, 0, 0 to 2, 4, 6, which puts the centre at 1, 2, 3.
    OpenProject({BoxElement(1, {0, 0, 0, 2, 4, 6})});
    EXPECT_TRUE(ExecutedJS().empty());
    EXPECT_EQ(Palette(), nullptr) << "notifications create no palette";
    ExpectCenter(1, 2, 3, "after the opening");
}

TEST_F(NotificationsTest, SelectionReachesThePageOnlyWhileThePageAsksForIt)
{
    Load();
    ChooseMenu();
    struct Step {
        const char* description;
        int flag;  // -1: leave it; 0 or 1: set it through the page
        bool hide;
        std::vector<std::string> sent;
    };
    // The steps build on each other: the third still has the flag set by the second, and the
    // fourth runs with the palette still hidden.
    const Step steps[] = {
        {"flag off at first", -1, false, {}},
        {"flag on", 1, false, {"UpdateSelectedElements()"}},
        {"flag on, palette hidden", -1, true, {"UpdateSelectedElements()"}},
        {"flag off again", 0, false, {}},
    };
    for (const Step& step : steps) {
        if (step.flag >= 0)
            SetAddComponent(step.flag == 1);
        // The menu command toggles, so without the visibility check it could show a hidden palette
        // again.
        if (step.hide && Palette()->IsVisible())
            ChooseMenu();
        // Cleared after the flag and the palette are set up, so that only scripts caused by the
        // selection change are compared.
        host.browsers.ClearExecutedJS();
        host.UserSelect({TestGuid(2)});
        EXPECT_EQ(ExecutedJS(), step.sent) << step.description << ": one call-back per change";
    }
}

TEST_F(NotificationsTest, ProjectOpeningAsksThePageForTheFileNameAlsoWhileHidden)
{
    Load();
    // The first command creates and shows the palette, the second hides it, so a page exists but
    // is not visible.
    ChooseMenu();
    ChooseMenu();
    ASSERT_FALSE(Palette()->IsVisible());
    host.browsers.ClearExecutedJS();
    OpenProject({BoxElement(1, {0, 0, 0, 1, 1, 1})});
    EXPECT_EQ(ExecutedJS(), std::vector<std::string>{"RequestFileName()"});
    EXPECT_FALSE(Palette()->IsVisible()) << "the palette stays hidden";
}

TEST_F(NotificationsTest, CentreIsTheMiddleOfTheModelBox)
{
    Load();
    struct Case {
        const char* description;
        std::vector<Emulator::Element> elements;
        bool failingList;
        API_Coord3D expected;
    };
    // The two boxes together span x -4 to 8, y -2 to 2 and z 0 to 5, so the middle is 2, 0, 2.5;
    // averaging their own centres would give 1, 0, 1.75. In the next case the element without 3D
    // would pull the centre to 0, 0, 0 if it counted.
    const Case cases[] = {
        {"two boxes", {BoxElement(1, {-4, 0, 0, 0, 2, 1}), BoxElement(2, {0, -2, 1, 8, 0, 5})}, false, {2, 0, 2.5}},
        {"an element without 3D does not count",
         {BoxElement(1, {0, 0, 0, 2, 2, 2}), BoxElement(2, {-100, -100, -100, 100, 100, 100}, false)},
         false,
         {1, 1, 1}},
        {"empty project", {}, false, {0, 0, 0}},
        {"elements without 3D", {BoxElement(1, {1, 1, 1, 3, 3, 3}, false)}, false, {0, 0, 0}},
        {"element list refused", {BoxElement(1, {2, 2, 2, 4, 4, 4})}, true, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        // A refusal left from an earlier case would also hit the opening that sets the old centre.
        host.calls.ClearFaults();
        // A centre from an earlier opening must not survive.
        OpenProject({BoxElement(9, {10, 10, 10, 12, 12, 12})});
        // The opening above leaves the centre at 11, 11, 11, which no case expects. The refusal is
        // injected only now, so that it hits the second opening alone.
        if (c.failingList)
            host.calls.InjectFault("ACAPI_Element_GetElemList");
        OpenProject(c.elements);
        ExpectCenter(c.expected.x, c.expected.y, c.expected.z, c.description);
    }
}

}  // namespace
