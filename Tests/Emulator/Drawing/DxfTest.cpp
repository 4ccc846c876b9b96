// DXF drawings read back by an independent reader (ezdxf, run with Debian's Python).
#include "DrawingTestSupport.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using namespace DrawingTesting;

nlohmann::json ReadDxf(const std::string& path)
{
    std::string output;
    const int status = ReadDxfAsJson(path, &output);
    EXPECT_EQ(status, 0) << output;
    return status == 0 ? nlohmann::json::parse(output) : nlohmann::json::object();
}

struct Expected {
    std::string layer;
    std::vector<std::pair<double, double>> corners;
    std::string text;  // empty: no label
};

void ExpectDrawing(const nlohmann::json& drawing, const std::vector<Expected>& expected)
{
    EXPECT_EQ(drawing.value("insunits", 0), 6) << "drawing units are metres";
    EXPECT_EQ(drawing["auditErrors"], nlohmann::json::array());
    EXPECT_FALSE(drawing.contains("others")) << drawing["others"];
    ASSERT_EQ(drawing["polylines"].size(), expected.size());
    std::size_t texts = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("shape " + std::to_string(i));
        const nlohmann::json& outline = drawing["polylines"][i];
        EXPECT_TRUE(outline["closed"].get<bool>());
        EXPECT_EQ(outline["layer"], expected[i].layer);
        ASSERT_EQ(outline["points"].size(), expected[i].corners.size());
        for (std::size_t k = 0; k < expected[i].corners.size(); ++k) {
            EXPECT_DOUBLE_EQ(outline["points"][k][0].get<double>(), expected[i].corners[k].first) << "corner " << k;
            EXPECT_DOUBLE_EQ(outline["points"][k][1].get<double>(), expected[i].corners[k].second) << "corner " << k;
        }
        if (expected[i].text.empty())
            continue;
        ASSERT_LT(texts, drawing["texts"].size());
        const nlohmann::json& text = drawing["texts"][texts++];
        EXPECT_EQ(text["text"], expected[i].text);
        EXPECT_EQ(text["layer"], expected[i].layer);
        EXPECT_DOUBLE_EQ(text["align"][0].get<double>(),
                         (expected[i].corners[0].first + expected[i].corners[2].first) / 2);
        EXPECT_DOUBLE_EQ(text["align"][1].get<double>(),
                         (expected[i].corners[0].second + expected[i].corners[2].second) / 2);
        EXPECT_GT(text["height"].get<double>(), 0.0);
    }
    EXPECT_EQ(texts, drawing["texts"].size());
}

TEST(DrawingDxf, EachFootprintIsOneClosedOutlineWithItsLabel)
{
    Drawing::Scene scene;
    scene.shapes.push_back(Box(0, 0, 0, 4, 0.3, 3, "W-001", "Wall"));
    // Texts DXF would read as codes stay text; characters beyond ASCII travel as \U+XXXX.
    scene.shapes.push_back(Box(-5.25, -1, -0.3, 5.125, 4, 0, "Wänd %%c \\U+0041 ☃\n\x01x", "Slab"));
    scene.shapes.push_back(Box(1, 5, 0, 2.6, 6, 0.8, "", "Mystery kind!"));
    scene.shapes.push_back(Box(123456.789, 0.1, 0, 123457.5, 0.2, 1, "bad\xC0\xAF\xF0\x9D\x84\x9E", ""));
    TemporaryFolder folder;
    const std::string path = folder / "plan.dxf";
    const Drawing::DrawResult result = Drawing::WriteDxf(scene, Drawing::ViewKind::FloorPlan, path);
    ASSERT_TRUE(result) << Drawing::DrawErrorName(result.error) << ": " << result.message;
    ExpectDrawing(
        ReadDxf(path),
        {
            {"Wall", {{0, 0}, {4, 0}, {4, 0.3}, {0, 0.3}}, "W-001"},
            {"Slab", {{-5.25, -1}, {5.125, -1}, {5.125, 4}, {-5.25, 4}}, "Wänd %%c \\U+0041 ☃  x"},
            {"Mystery_kind_", {{1, 5}, {2.6, 5}, {2.6, 6}, {1, 6}}, ""},
            {"0", {{123456.789, 0.1}, {123457.5, 0.1}, {123457.5, 0.2}, {123456.789, 0.2}}, "bad\uFFFD\uFFFD\uFFFD"},
        });
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"plan.dxf"});
}

TEST(DrawingDxf, SectionsAreDrawnInXAndHeight)
{
    TemporaryFolder folder;
    const std::string path = folder / "section.dxf";
    ASSERT_TRUE(Drawing::WriteDxf(TwoBoxes(), Drawing::ViewKind::Section, path));
    ExpectDrawing(ReadDxf(path), {
                                     {"Wall", {{0, 0}, {4, 0}, {4, 3}, {0, 3}}, "A"},
                                     {"Slab", {{6, 0}, {10, 0}, {10, 1}, {6, 1}}, "B"},
                                 });
}

}  // namespace
