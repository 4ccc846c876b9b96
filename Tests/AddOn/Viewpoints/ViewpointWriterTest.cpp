// The viewpoint text written for the page: valid JSON in the fixed member order, with the host's
// selection, visibility and section planes at the moment of writing.
#include "AddOnFixture.hpp"
#include "Viewpoints/ViewpointReader.hpp"

#include <cmath>
#include <limits>

namespace {

using namespace AddOnTesting;
using nlohmann::json;
using nlohmann::ordered_json;
using Viewpoint = DornavelPalette::ACViewpoint;

// Each test stages the fake host's elements, selection, cut planes or an injected fault, then
// calls the writer and compares what comes out. The writer takes that state from the host during
// the call, so the staging must come first. Write parses the text for tests that look at values;
// one test searches the raw text for its exact ending, and the last asks GetSections directly for
// the plane arithmetic.
class ViewpointWriterTest : public AddOnTest {
protected:
    // The text parsed; a text that is not JSON fails the test.
    static json Write(const Viewpoint& viewpoint, std::vector<std::string>* keys = nullptr)
    {
        const std::string text = DornavelPalette::GetJsonStringFromViewpoint(viewpoint).ToUtf8();
        try {
            // json sorts members by key, so their written order survives only in a second parse as
            // ordered_json.
            if (keys != nullptr) {
                const ordered_json ordered = ordered_json::parse(text);
                for (auto it = ordered.begin(); it != ordered.end(); ++it)
                    keys->push_back(it.key());
            }
            return json::parse(text);
        } catch (const std::exception& error) {
            // The ASSERT macros need a void function, so the failure is recorded here without a
            // stop and the caller gets a null value.
            ADD_FAILURE() << "not JSON: " << error.what() << "\n" << text;
            return json();
        }
    }
};

TEST_F(ViewpointWriterTest, TextHoldsTheRecordAndTheHostsCurrentState)
{
    AddElements(5);
    ElementNo(4).shownIn3D = false;
    // Two before one, so that sorting the selection by element would show in the comparison.
    host.model.SetSelection({TestGuid(2), TestGuid(1)});
    host.views.cutPlanesOn = true;
    API_3DCutShapeType plane;
    plane.pc = 2.0;
    plane.pd = 3.0;
    host.views.cutPlanes = {plane};

    Viewpoint viewpoint;
    viewpoint.isPerspective = true;
    // Printing with a fixed number of decimals would turn 1e-300 into 0.
    viewpoint.location = Vec(1.5, -2, 1e-300);
    viewpoint.direction = Vec(0, 1, 0);
    viewpoint.up = Vec(0, 0, 1);
    // The sum is 0.30000000000000004 as a double; fifteen digits would write 0.3, which reads back
    // as a different number.
    viewpoint.cameraFactor = 0.1 + 0.2;
    // Covers what JSON must escape (quote, backslash, line feed) and UTF-8 of two and four bytes,
    // the latter a surrogate pair in UTF-16.
    viewpoint.imageId = "img \"7\" \\ Bürogebäude \xF0\x9F\x8F\xA0\n";
    viewpoint.creatingTool = "Archicad";
    // Read from the page only: the writer takes the host's state instead.
    viewpoint.selectedGlobalIds.Push("ignored");

    std::vector<std::string> keys;
    const json text = Write(viewpoint, &keys);
    // Comparing the whole list catches a moved member and also an added or missing one.
    EXPECT_EQ(keys, (std::vector<std::string>{"cameraType", "location", "direction", "up", "cameraFactor", "imageId",
                                              "creatingTool", "selectedGlobalIds", "visibility",
                                              "visbilityExceptionGlobalIds", "sections"}));
    EXPECT_EQ(text["cameraType"], 0);
    EXPECT_EQ(text["location"], (json{{"x", 1.5}, {"y", -2.0}, {"z", 1e-300}}));
    EXPECT_EQ(text["cameraFactor"].get<double>(), 0.1 + 0.2) << "numbers read back as the same double";
    EXPECT_EQ(text["imageId"], "img \"7\" \\ Bürogebäude \xF0\x9F\x8F\xA0\n");
    EXPECT_EQ(text["creatingTool"], "Archicad");
    EXPECT_EQ(text["selectedGlobalIds"],
              (json::array({Component(Ifc(TestGuid(2)), "E2"), Component(Ifc(TestGuid(1)), "E1")})));
    // Four of five elements are shown, so the text says 1 and lists the single hidden one as the
    // exception.
    EXPECT_EQ(text["visibility"], 1);
    EXPECT_EQ(text["visbilityExceptionGlobalIds"], json::array({Component(Ifc(TestGuid(4)), "E4")}));
    // The coefficients (0, 0, 2) have length 2, giving the normal (0, 0, 1); that normal times the
    // offset 3 gives the location.
    EXPECT_EQ(text["sections"], json::parse(R"([{"location":{"x":0,"y":0,"z":3},"normal":{"x":0,"y":0,"z":1}}])"));
}

TEST_F(ViewpointWriterTest, EmptyHostStateGivesEmptyArraysAndParallelIsTypeOne)
{
    AddElements(3);
    ElementNo(1).shownIn3D = false;
    ElementNo(2).shownIn3D = false;
    host.views.cutPlanesOn = false;
    API_3DCutShapeType plane;
    plane.pa = 1.0;
    host.views.cutPlanes = {plane, plane};  // kept by the host but switched off

    const json text = Write(Viewpoint());
    EXPECT_EQ(text["cameraType"], 1);
    EXPECT_EQ(text["selectedGlobalIds"], json::array());
    EXPECT_EQ(text["visibility"], 0) << "one shown, two hidden";
    // With visibility 0 the exceptions turn round: the list names the shown element, not the two
    // hidden ones.
    EXPECT_EQ(text["visbilityExceptionGlobalIds"], json::array({Component(Ifc(TestGuid(3)), "E3")}));
    EXPECT_EQ(text["sections"], json::array());
    EXPECT_EQ(text["imageId"], "");
}

TEST_F(ViewpointWriterTest, UnreadableElementListLeavesOutOnlyTheVisibility)
{
    AddElements(2);
    host.calls.InjectFault("ACAPI_Element_GetElemList");
    const std::string text = DornavelPalette::GetJsonStringFromViewpoint(Viewpoint()).ToUtf8();
    // The two visibility members would stand between these arrays, so finding the arrays side by
    // side shows both are gone while the rest is complete.
    EXPECT_NE(text.find("\"selectedGlobalIds\":[],\"sections\":[]}"), std::string::npos) << text;
    EXPECT_EQ(text.find("visib"), std::string::npos) << text;
}

// A plane is staged and switched on, so the empty array can only come from the failed reading; the
// member itself stays.
TEST_F(ViewpointWriterTest, UnreadablePlanesGiveNoSections)
{
    host.views.cutPlanesOn = true;
    host.views.cutPlanes = {API_3DCutShapeType{}};
    host.calls.InjectFault("GC3D");
    EXPECT_EQ(Write(Viewpoint())["sections"], json::array());
}

// JSON has no token for NaN or infinity, and one written as such would fail the parse in Write.
// They become null, while the finite y beside them keeps its value.
TEST_F(ViewpointWriterTest, NonFiniteNumbersKeepTheTextValid)
{
    Viewpoint viewpoint;
    viewpoint.cameraFactor = std::numeric_limits<double>::quiet_NaN();
    viewpoint.location = Vec(std::numeric_limits<double>::infinity(), 0, -std::numeric_limits<double>::infinity());
    host.views.cutPlanesOn = true;
    API_3DCutShapeType plane;
    plane.pc = 1.0;
    plane.pd = std::numeric_limits<double>::infinity();
    host.views.cutPlanes = {plane};

    const json text = Write(viewpoint);
    EXPECT_TRUE(text["cameraFactor"].is_null());
    EXPECT_TRUE(text["location"]["x"].is_null());
    EXPECT_EQ(text["location"]["y"], 0);
    // An infinite offset does not drop the plane; only the count is checked, not its numbers.
    EXPECT_EQ(text["sections"].size(), 1u);
}

TEST_F(ViewpointWriterTest, SectionPlanesFromTheHostsCoefficients)
{
    struct Case {
        const char* description;
        double pa, pb, pc, pd;
        API_Coord3D location, normal;
    };
    // The normal is (pa, pb, pc) divided by its length, and the location is that normal times pd.
    // For "slanted" the length is 5, so the normal is (0.6, 0.8, 0) and the location 10 times
    // that, (6, 8, 0). A zero length cannot be divided by: both vectors are then zero and the
    // offset 5 has no effect.
    const Case cases[] = {
        {"normal scaled by two", 0, 0, 2, 3, Vec(0, 0, 3), Vec(0, 0, 1)},
        {"slanted", 3, 4, 0, 10, Vec(6, 8, 0), Vec(0.6, 0.8, 0)},
        {"negative offset", -1, 0, 0, -2, Vec(2, 0, 0), Vec(-1, 0, 0)},
        {"degenerate normal", 0, 0, 0, 5, Vec(0, 0, 0), Vec(0, 0, 0)},
    };
    host.views.cutPlanesOn = true;
    for (const Case& c : cases) {
        API_3DCutShapeType plane;
        plane.pa = c.pa;
        plane.pb = c.pb;
        plane.pc = c.pc;
        plane.pd = c.pd;
        host.views.cutPlanes = {plane};
        const GS::Array<DornavelPalette::ACSection> sections = DornavelPalette::GetSections();
        // Stops the test before sections[0] is read from an empty array.
        ASSERT_EQ(sections.GetSize(), 1u) << c.description;
        EXPECT_DOUBLE_EQ(sections[0].location.x, c.location.x) << c.description;
        EXPECT_DOUBLE_EQ(sections[0].location.y, c.location.y) << c.description;
        EXPECT_DOUBLE_EQ(sections[0].location.z, c.location.z) << c.description;
        EXPECT_DOUBLE_EQ(sections[0].normal.x, c.normal.x) << c.description;
        EXPECT_DOUBLE_EQ(sections[0].normal.y, c.normal.y) << c.description;
        EXPECT_DOUBLE_EQ(sections[0].normal.z, c.normal.z) << c.description;
    }
}

}  // namespace
