// The element highlight in colours ('HLEL'), the model view options ('GMVO', 'CMVO'), and the
// side of the cutting planes the host keeps, in its state and in the 3D window's picture.
#include "HostFixture.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using HostTesting::TestGuid;
using Colours = GS::HashTable<API_Guid, API_RGBAColor>;

class HighlightAndViewOptionsTest : public HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        AddElements(3);
    }

    // The interface takes a pointer that is not const, so it gets a copy and the caller's table
    // stays as it was for later checks.
    static GSErrCode Highlight(const Colours& colours)
    {
        Colours copy = colours;
        return ACAPI_Interface(APIIo_HighlightElementsID, &copy);
    }

    // Sets the switch along with the list, because planes that are switched off cut nothing.
    // Planes from an earlier call are replaced.
    void SetPlanes(std::vector<API_3DCutShapeType> planes)
    {
        host.views.cutPlanesOn = true;
        host.views.cutPlanes = std::move(planes);
    }
};

// Describes the plane pa·x + pb·y + pc·z = pd. Points whose sum is below pd are kept, so Plane(0,
// 0, 1, 2) keeps z < 2 and Plane(0, 0, -1, -0.25) keeps z > 0.25.
API_3DCutShapeType Plane(double pa, double pb, double pc, double pd)
{
    API_3DCutShapeType plane;
    plane.pa = pa;
    plane.pb = pb;
    plane.pc = pc;
    plane.pd = pd;
    return plane;
}

TEST_F(HighlightAndViewOptionsTest, HighlightKeepsEachElementsColourUntilTheNextOne)
{
    // Element 3 is selected but not highlighted, so a highlight that touched the selection would
    // show up in the check below.
    host.model.SetSelection({TestGuid(3)});
    Colours colours;
    colours.Put(TestGuid(1), API_RGBAColor{1.0, 0.0, 0.0, 1.0});
    colours.Put(TestGuid(2), API_RGBAColor{0.0, 0.5, 1.0, 0.25});
    ASSERT_EQ(Highlight(colours), NoError);
    ASSERT_EQ(host.views.highlight.size(), 2u);
    // 0.5 and 0.25 are exact in binary, so comparing for equality is sound whatever floating type
    // the table keeps.
    EXPECT_EQ(host.views.highlight.at(TestGuid(2)).f_green, 0.5);
    EXPECT_EQ(host.views.highlight.at(TestGuid(2)).f_alpha, 0.25);
    EXPECT_EQ(host.model.GetSelection(), std::vector<API_Guid>{TestGuid(3)}) << "the selection stays";
    EXPECT_TRUE(host.calls.WasCalled("HLEL"));

    Colours one;
    one.Put(TestGuid(3), API_RGBAColor{0.0, 0.0, 0.0, 1.0});
    ASSERT_EQ(Highlight(one), NoError);
    EXPECT_EQ(host.views.highlight.size(), 1u) << "the next highlight replaces the last";
    ASSERT_EQ(Highlight(Colours()), NoError);
    EXPECT_TRUE(host.views.highlight.empty()) << "an empty table ends it";
}

TEST_F(HighlightAndViewOptionsTest, HighlightOfAnUnknownElementOrAColourOutOfRangeChangesNothing)
{
    // Sets a highlight that works first; each refused call below must leave exactly this one,
    // element 1, in place.
    Colours kept;
    kept.Put(TestGuid(1), API_RGBAColor{1.0, 1.0, 1.0, 1.0});
    ASSERT_EQ(Highlight(kept), NoError);
    struct Case {
        const char* description;
        API_Guid element;
        API_RGBAColor colour;
        GSErrCode expected;
    };
    // NaN compares false with any number, so a test for below 0 or above 1 would let it through;
    // this case makes sure it is refused.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"an element the project does not have", TestGuid(404), {0, 0, 0, 1}, APIERR_BADID},
        {"a part above 1", TestGuid(2), {1.5, 0, 0, 1}, APIERR_BADPARS},
        {"a negative part", TestGuid(2), {0, -0.1, 0, 1}, APIERR_BADPARS},
        {"a part that is no number", TestGuid(2), {0, 0, nan, 1}, APIERR_BADPARS},
        {"an opacity above 1", TestGuid(2), {0, 0, 0, 2}, APIERR_BADPARS},
    };
    for (const Case& c : cases) {
        Colours colours;
        // Each table also holds a good entry for element 3. Had the host applied entries while
        // still checking them, element 3 would appear in the highlight; the whole table is taken
        // or none of it.
        colours.Put(TestGuid(3), API_RGBAColor{0, 0, 0, 1});
        colours.Put(c.element, c.colour);
        EXPECT_EQ(Highlight(colours), c.expected) << c.description;
        ASSERT_EQ(host.views.highlight.size(), 1u) << c.description;
        EXPECT_EQ(host.views.highlight.count(TestGuid(1)), 1u) << c.description;
    }
    EXPECT_EQ(ACAPI_Interface(APIIo_HighlightElementsID), APIERR_BADPARS) << "no table";
}

TEST_F(HighlightAndViewOptionsTest, OpeningAProjectEndsTheHighlight)
{
    Colours colours;
    colours.Put(TestGuid(1), API_RGBAColor{1.0, 0.0, 0.0, 1.0});
    ASSERT_EQ(Highlight(colours), NoError);
    // The same project is made current again, so element 1 still exists afterwards: the highlight
    // ends because a project was opened and not because its element disappeared.
    host.MakeCurrentProject(host.model.GetProject());
    EXPECT_TRUE(host.views.highlight.empty());
}

TEST_F(HighlightAndViewOptionsTest, ModelViewOptionsAreReadAndSetWhole)
{
    API_ModelViewOptions options;
    ASSERT_EQ(ACAPI_Environment(APIEnv_GetModelViewOptionsID, &options), NoError);
    EXPECT_TRUE(options.showZones);
    EXPECT_FALSE(options.showZoneBoundaries);
    EXPECT_TRUE(options.showOpenings);

    // Two fields are changed in the structure just read, and showOpenings travels along with its
    // old value. The change call sets the whole structure, so a caller who wants to alter one
    // option has to read them first.
    options.showZones = false;
    options.showZoneBoundaries = true;
    ASSERT_EQ(ACAPI_Environment(APIEnv_ChangeModelViewOptionsID, &options), NoError);
    // A fresh structure, so the values checked come from the host and not from the one that was
    // passed in.
    API_ModelViewOptions read;
    ASSERT_EQ(ACAPI_Environment(APIEnv_GetModelViewOptionsID, &read), NoError);
    EXPECT_FALSE(read.showZones);
    EXPECT_TRUE(read.showZoneBoundaries);
    EXPECT_TRUE(read.showOpenings);
    EXPECT_EQ(ACAPI_Environment(APIEnv_ChangeModelViewOptionsID), APIERR_BADPARS);
    EXPECT_EQ(ACAPI_Environment(APIEnv_GetModelViewOptionsID), APIERR_BADPARS);
}

TEST_F(HighlightAndViewOptionsTest, CuttingPlanesKeepTheSideAwayFromTheirNormal)
{
    struct Case {
        const char* description;
        std::vector<API_3DCutShapeType> planes;
        API_Box3D box;
        bool kept;
        API_Box3D expected;  // what is kept of it
    };
    const API_Box3D unit{0, 0, 0, 1, 1, 1};
    // A box goes when its smallest sum is not below pd. On the unit box x + y starts at 0: against
    // pd = 1 the box stays whole, against -0.5 it goes. Touching counts as removed, since 0 is not
    // below 0. With several planes one is enough to remove it. A plane without a normal has the
    // sum 0 everywhere and would remove the box for pd = -1, so it has to be ignored.
    const Case cases[] = {
        {"below a plane whose normal points up", {Plane(0, 0, 1, 2)}, unit, true, unit},
        {"above it", {Plane(0, 0, 1, 0.5)}, {0, 0, 1, 1, 1, 2}, false, {}},
        {"across it: cut down to the part below", {Plane(0, 0, 1, 0.5)}, unit, true, {0, 0, 0, 1, 1, 0.5}},
        // The normal points down: the part above stays.
        {"across a plane whose normal points down", {Plane(0, 0, -1, -0.25)}, unit, true, {0, 0, 0.25, 1, 1, 1}},
        // A normal that is not of length 1: the plane is 2·x = 1.
        {"across a plane along x", {Plane(2, 0, 0, 1)}, unit, true, {0, 0, 0, 0.5, 1, 1}},
        {"just touching the plane from the removed side", {Plane(0, 0, 1, 0)}, unit, false, {}},
        // An oblique plane cuts no box down; it removes one that lies wholly beyond it.
        {"across an oblique plane", {Plane(1, 1, 0, 1)}, unit, true, unit},
        {"beyond an oblique plane", {Plane(1, 1, 0, -0.5)}, unit, false, {}},
        {"two planes, one removes it", {Plane(0, 0, 1, 5), Plane(1, 0, 0, -1)}, unit, false, {}},
        {"a plane without a normal cuts nothing", {Plane(0, 0, 0, -1)}, unit, true, unit},
    };
    for (const Case& c : cases) {
        SetPlanes(c.planes);
        API_Box3D kept;
        EXPECT_EQ(host.views.KeptByCutPlanes(c.box, &kept), c.kept) << c.description;
        // For a removed box the result is just false; what the call leaves in the output box is
        // not part of the rule.
        if (!c.kept)
            continue;
        const double got[6] = {kept.xMin, kept.yMin, kept.zMin, kept.xMax, kept.yMax, kept.zMax};
        const double want[6] = {c.expected.xMin, c.expected.yMin, c.expected.zMin,
                                c.expected.xMax, c.expected.yMax, c.expected.zMax};
        // Compared exactly, without a tolerance: the expected bounds are whole numbers, halves and
        // quarters, which binary floating point holds without rounding.
        EXPECT_TRUE(std::equal(std::begin(got), std::end(got), std::begin(want))) << c.description;
    }
    host.views.cutPlanesOn = false;
    API_Box3D kept;
    EXPECT_TRUE(host.views.KeptByCutPlanes(unit, &kept)) << "planes off cut nothing";
}

TEST_F(HighlightAndViewOptionsTest, ThreeDPictureLeavesOutWhatThePlanesRemoveAndHiddenZones)
{
    // Elements 1..3 stand at x = n .. n + 1; a plane x = 2.5 whose normal points along +x.
    AddElement(4, "Z4", API_ZoneID);
    // The save draws the window in front, so the 3D window has to be there for the planes and the
    // zone option to matter.
    host.views.frontWindow = APIWind_3DModelID;
    SetPlanes({Plane(1, 0, 0, 2.5)});
    host.views.modelViewOptions.showZones = false;
    const std::string path = *tempRoot / "cut.png";
    IO::Location location{GS::UniString(path)};
    API_FileSavePars save;
    save.fileTypeID = APIFType_PNGFile;
    save.file = &location;
    API_SavePars_Picture picture;
    picture.colorDepth = APIColorDepth_TC32;
    ASSERT_EQ(ACAPI_Automate(APIDo_SaveID, &save, &picture), NoError);
    // Guards back() below, which needs at least one drawing.
    ASSERT_FALSE(host.views.savedDrawings.empty());
    const Emulator::SavedDrawing& drawn = host.views.savedDrawings.back();
    // Element 3 (x 3 .. 4) lies beyond the plane, element 2 (x 2 .. 3) across it; the zone is hidden.
    EXPECT_EQ(drawn.elements, (std::vector<API_Guid>{TestGuid(1), TestGuid(2)}));
}

}  // namespace
