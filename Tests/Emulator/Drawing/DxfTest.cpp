// DXF drawings read back by an independent reader (ezdxf, run with Debian's Python).
#include "DrawingTestSupport.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using namespace DrawingTesting;

// Runs the outside reader and parses what it prints. If the reader fails, its output becomes the
// failure message and is not parsed, and an empty object is returned.
nlohmann::json ReadDxf(const std::string& path)
{
    std::string output;
    const int status = ReadDxfAsJson(path, &output);
    EXPECT_EQ(status, 0) << output;
    return status == 0 ? nlohmann::json::parse(output) : nlohmann::json::object();
}

// One outline as the reader must report it. The corners are compared by position, so their
// starting corner and direction matter as well as their places.
struct Expected {
    std::string layer;
    std::vector<std::pair<double, double>> corners;
    int lineweight;  // 50: cut, 18: below or beyond
};

// The outlines in drawing order, and each placed label as a text centred on its place.
void ExpectDrawing(const nlohmann::json& drawing, const std::vector<Expected>& expected,
                   const Drawing::DrawnView& drawn, const std::vector<std::string>& texts)
{
    EXPECT_EQ(drawing.value("insunits", 0), 6) << "drawing units are metres";
    EXPECT_EQ(drawing["auditErrors"], nlohmann::json::array());
    // The streamed value is evaluated only when the expectation fails, which is exactly when the
    // key exists.
    EXPECT_FALSE(drawing.contains("others")) << drawing["others"];
    // The count is asserted because the loop indexes both lists together; an ASSERT leaves this
    // helper only, not the calling test.
    ASSERT_EQ(drawing["polylines"].size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("outline " + std::to_string(i));
        const nlohmann::json& outline = drawing["polylines"][i];
        EXPECT_TRUE(outline["closed"].get<bool>());
        EXPECT_EQ(outline["layer"], expected[i].layer);
        EXPECT_EQ(outline["lineweight"], expected[i].lineweight);
        ASSERT_EQ(outline["points"].size(), expected[i].corners.size());
        for (std::size_t k = 0; k < expected[i].corners.size(); ++k) {
            // The tolerance is far below a coordinate's last written digits of interest: a corner
            // at 123456.789 shortened to six digits would read 123457 and fail.
            EXPECT_NEAR(outline["points"][k][0].get<double>(), expected[i].corners[k].first, 1e-9) << "corner " << k;
            EXPECT_NEAR(outline["points"][k][1].get<double>(), expected[i].corners[k].second, 1e-9) << "corner " << k;
        }
    }
    ASSERT_EQ(drawing["texts"].size(), texts.size());
    ASSERT_EQ(drawn.labels.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE("text " + std::to_string(i));
        const nlohmann::json& text = drawing["texts"][i];
        const Drawing::PlacedLabel& label = drawn.labels[i];
        EXPECT_EQ(text["text"], texts[i]);
        // The text's alignment point must be the middle of the label's rectangle, for example 2
        // for a place from 0 to 4.
        EXPECT_NEAR(text["align"][0].get<double>(), (label.viewLeft + label.viewRight) / 2, 1e-6);
        EXPECT_NEAR(text["align"][1].get<double>(), (label.viewBottom + label.viewTop) / 2, 1e-6);
        EXPECT_GT(text["height"].get<double>(), 0.0);
        EXPECT_LT(text["height"].get<double>(), label.viewTop - label.viewBottom) << "the text fits its place";
    }
}

TEST(DrawingDxf, EachDrawnFootprintIsOneClosedOutlineAndEachPlacedLabelOneText)
{
    // Far from the origin: coordinates are written in full.
    const double x = 123450.0;
    Drawing::Scene scene;
    // Added first but expected last among the outlines: it reaches from 0 to 3 and is cut, while
    // the shapes below the cut are drawn before it.
    scene.shapes.push_back(Box(x + 0, 0, 0, x + 4, 0.3, 3, "W-001", "Wall"));
    // Texts DXF would read as codes stay text; characters beyond ASCII travel as \U+XXXX.
    scene.shapes.push_back(Box(x - 5.25, -1, -0.3, x + 5.125, 4, 0, "Wänd %%c \\U+0041 ☃\n\x01x", "Slab"));
    // The empty label gives no text, so four outlines go with three texts. In the layer name the
    // space and the exclamation mark each become an underscore.
    scene.shapes.push_back(Box(x + 1, 5, 0, x + 2.6, 6, 0.8, "", "Mystery kind!"));
    // The empty kind lands on layer "0". In the label, the two malformed bytes give one
    // replacement character each, and the valid four-byte character, which does not fit in four
    // hex digits, gives the third.
    scene.shapes.push_back(Box(x + 6.789, 0.1, 0, x + 7.5, 0.2, 1, "bad\xC0\xAF\xF0\x9D\x84\x9E", ""));
    // Above the cut plane: not drawn.
    scene.shapes.push_back(Box(x + 0, 0, 3, x + 4, 4, 3.25, "SL-002", "Slab"));
    TemporaryFolder folder;
    const std::string path = folder / "plan.dxf";
    const Drawing::DrawResult result = Drawing::WriteDxf(scene, Drawing::FloorPlanView(), path);
    ASSERT_TRUE(result) << Drawing::DrawErrorName(result.error) << ": " << result.message;
    // Below the cut first, the lower first; then what is cut.
    ExpectDrawing(ReadDxf(path),
                  {
                      {"Slab", {{x - 5.25, -1}, {x + 5.125, -1}, {x + 5.125, 4}, {x - 5.25, 4}}, 18},
                      {"Mystery_kind_", {{x + 1, 5}, {x + 2.6, 5}, {x + 2.6, 6}, {x + 1, 6}}, 18},
                      {"0", {{x + 6.789, 0.1}, {x + 7.5, 0.1}, {x + 7.5, 0.2}, {x + 6.789, 0.2}}, 18},
                      {"Wall", {{x + 0, 0}, {x + 4, 0}, {x + 4, 0.3}, {x + 0, 0.3}}, 50},
                  },
                  result.drawn, {"W-001", "Wänd %%c \\U+0041 ☃  x", "bad\uFFFD\uFFFD\uFFFD"});
    // Only the finished drawing may remain in the folder, with no temporary file beside it.
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"plan.dxf"});
}

TEST(DrawingDxf, SectionsAreDrawnAlongTheLineAndInHeight)
{
    TemporaryFolder folder;
    const std::string path = folder / "section.dxf";
    // Through the middle of TwoBoxes (y = 1), from x = 0: both boxes cut.
    const Drawing::DrawResult result = Drawing::WriteDxf(TwoBoxes(), Drawing::SectionView(), path);
    ASSERT_TRUE(result) << result.message;
    // Across is the distance along the section line and up is the height, so the first box appears
    // 4 wide and 3 high, the second 1 high from 6 to 10. Both are cut and carry lineweight 50.
    ExpectDrawing(ReadDxf(path),
                  {
                      {"Wall", {{0, 0}, {4, 0}, {4, 3}, {0, 3}}, 50},
                      {"Slab", {{6, 0}, {10, 0}, {10, 1}, {6, 1}}, 50},
                  },
                  result.drawn, {"A", "B"});
}

}  // namespace
