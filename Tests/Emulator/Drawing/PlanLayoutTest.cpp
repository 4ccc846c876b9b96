// What floor plans and sections show, read from the drawing's own record: the shapes cut, below,
// beyond or left out, their outlines, and labels that never overlap and stay inside the picture.
#include "DrawingTestSupport.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace {

using namespace DrawingTesting;

// A refusal is recorded with EXPECT because a fatal ASSERT needs a function returning void. The
// record is returned even then, so a test has to check that it holds something before indexing
// into it.
Drawing::DrawnView LaidOut(const Drawing::Scene& scene, const Drawing::View& view, double width = 1200,
                           double height = 800)
{
    const Drawing::DrawResult result = Drawing::LayOut(scene, view, width, height);
    EXPECT_TRUE(result) << Drawing::DrawErrorName(result.error) << ": " << result.message;
    return result.drawn;
}

// The role of each shape by its label; shapes not drawn are absent.
std::map<std::string, std::string> Roles(const Drawing::Scene& scene, const Drawing::DrawnView& drawn)
{
    std::map<std::string, std::string> roles;
    for (const Drawing::DrawnShape& shape : drawn.shapes) {
        // Indexing creates an empty entry for a label met for the first time. Further pieces are
        // appended, so a shape cut in two places reads "cut+cut". Shapes sharing a label would run
        // together in the same way, so scenes passed here need distinct labels.
        std::string& role = roles[scene.shapes[shape.shape].label];
        role += role.empty() ? Drawing::RoleName(shape.role) : std::string("+") + Drawing::RoleName(shape.role);
    }
    return roles;
}

TEST(DrawingPlanLayout, AFloorPlanShowsWhatItsPlaneCutsBoldAndWhatLiesBelowThin)
{
    // With the plane at 1.1 the expected rule is half-open: a shape is cut when zMin <= 1.1 <
    // zMax. A top at exactly 1.1 is therefore below, while a bottom at exactly 1.1 is cut.
    // Whatever starts higher, such as the slab at 3.0, is not drawn.
    const struct Case {
        const char* label;
        double zMin, zMax;
        const char* role;  // empty: not drawn
    } cases[] = {
        {"wall through the plane", 0.0, 3.0, "cut"},
        {"slab under the floor", -0.3, 0.0, "below"},
        {"table below the plane", 0.0, 0.8, "below"},
        {"top exactly at the plane", 0.0, 1.1, "below"},
        {"bottom exactly at the plane", 1.1, 2.0, "cut"},
        {"slab over the storey", 3.0, 3.25, ""},
        {"roof", 3.25, 5.5, ""},
        {"upper storey's wall", 3.25, 6.0, ""},
    };
    Drawing::Scene scene;
    // Box i covers x from i to i + 0.8, which leaves a gap of 0.2 m, so no box lies over its
    // neighbour in plan.
    for (std::size_t i = 0; i < std::size(cases); ++i)
        scene.shapes.push_back(Box(double(i), 0, cases[i].zMin, i + 0.8, 2, cases[i].zMax, cases[i].label));
    const Drawing::DrawnView drawn = LaidOut(scene, Drawing::FloorPlanView(1.1));
    const std::map<std::string, std::string> roles = Roles(scene, drawn);
    for (const Case& c : cases) {
        const auto found = roles.find(c.label);
        // A shape missing from the record compares as the empty text, the mark for "not drawn" in
        // the table.
        EXPECT_EQ(found == roles.end() ? std::string() : found->second, c.role) << c.label;
    }
    // What is cut comes after what lies below, so the cut covers it.
    ASSERT_FALSE(drawn.shapes.empty());
    // Looks at the two ends of the drawing order: the last shape painted is a cut one and the
    // first lies below.
    EXPECT_EQ(drawn.shapes.back().role, Drawing::Role::Cut);
    EXPECT_EQ(drawn.shapes.front().role, Drawing::Role::Below);
}

TEST(DrawingPlanLayout, AFloorPlanWithEverythingAboveItsCutShowsNothingAndIsRefused)
{
    Drawing::Scene scene;
    // The scene does hold a shape, but it starts at 3 m, above the cut at 1.1 m. The refusal is
    // the same error as for a scene without shapes.
    scene.shapes.push_back(Box(0, 0, 3, 10, 8, 5.5, "R-001", "Roof"));
    const Drawing::DrawResult result = Drawing::LayOut(scene, Drawing::FloorPlanView(1.1), 1200, 800);
    EXPECT_EQ(result.error, Drawing::DrawError::EmptyScene) << result.message;
}

TEST(DrawingPlanLayout, ACutWindowLiesOnItsWallAndAnOutlineIsDrawnAsGiven)
{
    Drawing::Scene scene;
    // The window is added before its wall on purpose: painted in scene order it would vanish under
    // the wall, so the layout has to reorder the two.
    scene.shapes.push_back(Box(2, 0, 0.9, 3.2, 0.3, 2.3, "WI-001", "Window"));
    scene.shapes.push_back(Box(0, 0, 0, 10, 0.3, 3, "W-001", "Wall"));
    Drawing::Shape triangle = Box(0, 1, 0, 4, 4, 3, "Z-001", "Zone");
    // Three corners in place of the box's four. The box still gives the heights, 0 to 3 m, which
    // the floor plan's plane cuts.
    triangle.outline = {{0, 1}, {4, 1}, {0, 4}};
    scene.shapes.push_back(triangle);
    const Drawing::DrawnView drawn = LaidOut(scene, Drawing::FloorPlanView());
    ASSERT_EQ(drawn.shapes.size(), 3u);
    EXPECT_EQ(scene.shapes[drawn.shapes[0].shape].label, "Z-001") << "zones under the construction";
    EXPECT_EQ(scene.shapes[drawn.shapes[1].shape].label, "W-001");
    EXPECT_EQ(scene.shapes[drawn.shapes[2].shape].label, "WI-001") << "the window over its wall";
    // The corners keep their number, order and model coordinates in the record; the third is still
    // (0, 4), in metres and not in pixels.
    ASSERT_EQ(drawn.shapes[0].outline.size(), 3u);
    EXPECT_EQ(drawn.shapes[0].outline[2].x, 0.0);
    EXPECT_EQ(drawn.shapes[0].outline[2].y, 4.0);
}

TEST(DrawingPlanLayout, ASectionCutsAlongItsLineAndShowsWhatLiesBeyondIt)
{
    // The line runs north along x = 5, so the viewer looks west (to its left).
    const Drawing::View view = Drawing::SectionView(Drawing::SectionLine{{5, 0}, {5, 10}});
    Drawing::Scene scene;
    // This wall spans x from 4 to 6, so the plane x = 5 passes through it. Shapes at smaller x lie
    // in view beyond the plane, those at larger x behind the viewer.
    scene.shapes.push_back(Box(4, 2, 0, 6, 3, 3, "crossing", "Wall"));
    scene.shapes.push_back(Box(0, 4, 0, 1, 6, 2, "west, beyond", "Object"));
    scene.shapes.push_back(Box(2, 6, 0, 3, 9, 1, "nearer west", "Object"));
    scene.shapes.push_back(Box(7, 0, 0, 9, 9, 3, "east, behind the viewer", "Wall"));
    // The two limiting cases at x = 5: a box that merely touches the plane from behind is left
    // out, while one without thickness lying in the plane is kept as beyond.
    scene.shapes.push_back(Box(5, 1, 0, 6, 2, 1, "touching from behind", "Object"));
    scene.shapes.push_back(Box(5, 3, 0, 5, 4, 1, "lying in the plane", "Object"));
    // A U-shaped footprint open to the west: the line crosses its two arms.
    Drawing::Shape u = Box(4, 0, 0, 6, 10, 1, "U", "Slab");
    // At x = 5 the footprint is solid for y from 0 to 2 and from 8 to 10. Between them the
    // connecting part starts at x = 5.5, behind the viewer, so the cut falls into two separate
    // pieces.
    u.outline = {{4, 0}, {6, 0}, {6, 10}, {4, 10}, {4, 8}, {5.5, 8}, {5.5, 2}, {4, 2}};
    scene.shapes.push_back(u);

    const Drawing::DrawnView drawn = LaidOut(scene, view);
    const std::map<std::string, std::string> roles = Roles(scene, drawn);
    // at() throws for a shape that was not drawn, which fails the test; shapes that must be absent
    // are checked with count() instead.
    EXPECT_EQ(roles.at("crossing"), "cut");
    EXPECT_EQ(roles.at("west, beyond"), "beyond");
    EXPECT_EQ(roles.at("nearer west"), "beyond");
    EXPECT_EQ(roles.count("east, behind the viewer"), 0u);
    EXPECT_EQ(roles.count("touching from behind"), 0u);
    EXPECT_EQ(roles.at("lying in the plane"), "beyond") << "seen, though edge-on";
    EXPECT_EQ(roles.at("U"), "cut+cut") << "one piece for each arm the line crosses";

    for (const Drawing::DrawnShape& shape : drawn.shapes) {
        const std::string& label = scene.shapes[shape.shape].label;
        // Starting values beyond every coordinate in the scene, so the first corner replaces them
        // and the loop ends with the outline's extent.
        double first = 1e9, last = -1e9, low = 1e9, high = -1e9;
        for (const Drawing::Point2& p : shape.outline) {
            first = std::min(first, p.x);
            last = std::max(last, p.x);
            low = std::min(low, p.y);
            high = std::max(high, p.y);
        }
        // Along the line from its start, the height upwards.
        if (label == "crossing") {
            // The line starts at y = 0 and runs north, so the distance along it equals y: the wall
            // from y = 2 to 3 is drawn from 2 to 3.
            EXPECT_DOUBLE_EQ(first, 2.0);
            EXPECT_DOUBLE_EQ(last, 3.0);
            EXPECT_DOUBLE_EQ(high, 3.0);
        } else if (label == "west, beyond") {
            EXPECT_DOUBLE_EQ(first, 4.0);
            EXPECT_DOUBLE_EQ(last, 6.0);
            EXPECT_DOUBLE_EQ(high, 2.0);
        } else if (label == "U") {
            // Both pieces carry the label "U", and either may come first, so each has to match one
            // arm or the other.
            EXPECT_TRUE((first == 0.0 && last == 2.0) || (first == 8.0 && last == 10.0)) << first << " " << last;
        }
        (void)low;
    }
    // Farther first, so the nearer covers it; the cut last.
    std::vector<std::string> order;
    for (const Drawing::DrawnShape& shape : drawn.shapes)
        order.push_back(scene.shapes[shape.shape].label);
    // Gives the place in the painting order. A label not found would give order.size(), but the
    // role checks above have already shown that the labels compared below are present.
    const auto at = [&](const std::string& label) {
        return std::find(order.begin(), order.end(), label) - order.begin();
    };
    EXPECT_LT(at("west, beyond"), at("nearer west"));
    EXPECT_LT(at("nearer west"), at("crossing"));
}

TEST(DrawingPlanLayout, ASectionWithoutALineCutsThroughTheMiddleLookingNorth)
{
    // The three walls together span y from 0 to 8, so the middle is y = 4. Looking north from
    // there, the south wall (0 to 0.3) is behind, the north wall (7.7 to 8) beyond, and the west
    // wall runs through the plane.
    Drawing::Scene scene;
    scene.shapes.push_back(Box(0, 0, 0, 10, 0.3, 3, "south wall", "Wall"));
    scene.shapes.push_back(Box(0, 7.7, 0, 10, 8, 3, "north wall", "Wall"));
    scene.shapes.push_back(Box(0, 0, 0, 0.3, 8, 3, "west wall", "Wall"));
    const std::map<std::string, std::string> roles = Roles(scene, LaidOut(scene, Drawing::SectionView()));
    EXPECT_EQ(roles.count("south wall"), 0u) << "behind the viewer";
    EXPECT_EQ(roles.at("north wall"), "beyond");
    EXPECT_EQ(roles.at("west wall"), "cut");
}

// The comparisons are strict, so labels that share an edge do not overlap: with a from 0 to 10 and
// b starting at 10, 10 < 10 is false.
bool Overlap(const Drawing::PlacedLabel& a, const Drawing::PlacedLabel& b)
{
    return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height &&
           b.top < a.top + a.height;
}

TEST(DrawingPlanLayout, LabelsNeverOverlapStayInsideAndLongOnesAreShortened)
{
    // A crowded plan: a grid of small columns with long names, one wall along the whole edge.
    Drawing::Scene scene;
    // 900 columns, each 0.3 m wide and 1 m from the next, so a name far wider than its column
    // competes for room with the neighbours' names.
    for (int row = 0; row < 30; ++row)
        for (int column = 0; column < 30; ++column)
            scene.shapes.push_back(Box(column, row, 0, column + 0.3, row + 0.3, 3,
                                       "Stahlbetonstütze-Erdgeschoss-" + std::to_string(row * 30 + column), "Column"));
    scene.shapes.push_back(Box(-0.5, -0.5, 0, 30, -0.2, 3, "an edge wall of a very long name indeed", "Wall"));
    // The first size spells out its type so that the bare braces after it can be read as pairs
    // too. The sizes run from a small picture to a very large page, as the room for labels depends
    // on them.
    for (const auto& size : {std::pair<double, double>{1200, 800}, {24020, 16020}, {300, 200}}) {
        SCOPED_TRACE(std::to_string(size.first) + " x " + std::to_string(size.second));
        const Drawing::DrawnView drawn = LaidOut(scene, Drawing::FloorPlanView(), size.first, size.second);
        ASSERT_FALSE(drawn.labels.empty());
        EXPECT_GT(drawn.labelsLeftOut, 0u) << "not every label finds room";
        // No label may be lost silently: placed and left out must add up to the 901 shapes of the
        // scene.
        EXPECT_EQ(drawn.labels.size() + drawn.labelsLeftOut, scene.shapes.size());
        bool shortened = false;
        for (std::size_t i = 0; i < drawn.labels.size(); ++i) {
            const Drawing::PlacedLabel& label = drawn.labels[i];
            // The bounds are those of the drawing area in the record, not of the whole picture; a
            // label may touch the edge of that area.
            EXPECT_GE(label.left, drawn.areaLeft) << label.text;
            EXPECT_GE(label.top, drawn.areaTop) << label.text;
            EXPECT_LE(label.left + label.width, drawn.areaLeft + drawn.areaWidth) << label.text;
            EXPECT_LE(label.top + label.height, drawn.areaTop + drawn.areaHeight) << label.text;
            // E2 80 A6 is the ellipsis character in UTF-8, the sign that a name was shortened. One
            // such label for each size is enough.
            shortened = shortened || label.text.find("\xE2\x80\xA6") != std::string::npos;
            // Starting at i + 1 compares each pair once. The assertion is fatal, so a bad layout
            // reports one pair and not thousands.
            for (std::size_t k = i + 1; k < drawn.labels.size(); ++k)
                ASSERT_FALSE(Overlap(label, drawn.labels[k])) << label.text << " and " << drawn.labels[k].text;
        }
        EXPECT_TRUE(shortened) << "long names are shortened to find room";
    }
}

TEST(DrawingPlanLayout, PicturesPagesAndDrawingsPlaceTheSameLabels)
{
    TemporaryFolder folder;
    const Drawing::Scene scene = TwoBoxes();
    const Drawing::DrawResult png = Drawing::WritePng(scene, Drawing::FloorPlanView(), 1200, 800, folder / "p.png");
    // Twice 1200 x 800 and without margins, so the page has the picture's proportions and
    // positions differ just by the factor 2.
    const Drawing::DrawResult page =
        Drawing::WritePdf(scene, Drawing::FloorPlanView(), Drawing::PdfPage{2400, 1600, 0, 0, 0, 0}, folder / "p.pdf");
    ASSERT_TRUE(png && page);
    // The sizes are asserted first because the loop below indexes both lists.
    ASSERT_EQ(png.drawn.labels.size(), 2u);
    ASSERT_EQ(page.drawn.labels.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(png.drawn.labels[i].text, page.drawn.labels[i].text);
        EXPECT_NEAR(png.drawn.labels[i].left * 2, page.drawn.labels[i].left, 1.0) << "the page is twice the picture";
        // Compared without the factor 2: viewLeft is measured in the view's own coordinates and so
        // does not depend on the size of the output.
        EXPECT_NEAR(png.drawn.labels[i].viewLeft, page.drawn.labels[i].viewLeft, 0.01);
    }
}

TEST(DrawingPlanLayout, AWholeViewIsAsLargeAsTheDrawingAtTheWindowsScale)
{
    // TwoBoxes: 10 m by 2 m in plan; fitted into 1200 x 800 by its width.
    int width = 0, height = 0;
    // At most 1200 / 10 = 120 pixels a metre, which makes 2 m about 240 pixels high. The bounds
    // 200 and 400 leave room for padding but fail if the window's full height of 800 comes back.
    ASSERT_TRUE(Drawing::WholeViewSize(TwoBoxes(), Drawing::FloorPlanView(), 1200, 800, &width, &height));
    EXPECT_EQ(width, 1200);
    EXPECT_LT(height, 400) << "no empty paper above and below";
    EXPECT_GT(height, 200);
}

TEST(DrawingPlanLayout, UnusableViewsAndOutlinesAreRefused)
{
    Drawing::Scene twoCorners = TwoBoxes();
    // The other shape stays valid, so one unusable outline must be enough to refuse the whole
    // scene.
    twoCorners.shapes[0].outline = {{0, 0}, {1, 1}};
    Drawing::Scene infiniteCorner = TwoBoxes();
    infiniteCorner.shapes[0].outline = {{0, 0}, {1, 1}, {std::numeric_limits<double>::infinity(), 0}};
    // The last case follows from the viewing direction: a line heading east looks to its left,
    // north, and from y = 5 the boxes lie to the south.
    const struct Case {
        const char* why;
        Drawing::Scene scene;
        Drawing::View view;
        Drawing::DrawError expected;
    } cases[] = {
        {"an outline of two corners encloses nothing", twoCorners, Drawing::FloorPlanView(),
         Drawing::DrawError::BadShape},
        {"an outline corner at infinity", infiniteCorner, Drawing::FloorPlanView(), Drawing::DrawError::BadShape},
        {"a cut height that is no number", TwoBoxes(), Drawing::FloorPlanView(std::nan("")),
         Drawing::DrawError::BadView},
        {"a section line of one point", TwoBoxes(), Drawing::SectionView(Drawing::SectionLine{{1, 1}, {1, 1}}),
         Drawing::DrawError::BadView},
        {"a section line beyond the drawable range", TwoBoxes(),
         Drawing::SectionView(Drawing::SectionLine{{0, 0}, {1e12, 0}}), Drawing::DrawError::BadView},
        {"a section line with everything behind the viewer", TwoBoxes(),
         Drawing::SectionView(Drawing::SectionLine{{0, 5}, {10, 5}}), Drawing::DrawError::EmptyScene},
    };
    TemporaryFolder folder;
    // The bare layout, the PNG writer and the DXF writer must agree on the error, so the check
    // cannot hold for one kind of output alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(Drawing::LayOut(c.scene, c.view, 1200, 800).error, c.expected);
        EXPECT_EQ(Drawing::WritePng(c.scene, c.view, 1200, 800, folder / "x.png").error, c.expected);
        EXPECT_EQ(Drawing::WriteDxf(c.scene, c.view, folder / "x.dxf").error, c.expected);
    }
    // The folder is shared by all the cases, so a file left by any refused write shows up here.
    EXPECT_TRUE(folder.Names().empty());
}

// The colour type byte of a PNG file's header: 2 RGB, 6 RGB with alpha.
int PngColourType(const std::string& path)
{
    // Offset 25 comes from the PNG layout: 8 bytes of signature, 4 of chunk length, 4 of chunk
    // type, 4 each of width and height, and 1 of bit depth. A file too short to hold the byte
    // gives -1, which matches no colour type.
    const std::string bytes = ReadFile(path);
    return bytes.size() > 25 ? static_cast<unsigned char>(bytes[25]) : -1;
}

TEST(DrawingPlanLayout, PngPicturesHaveTheColoursAskedForAndShowTheHighlight)
{
    TemporaryFolder folder;
    Drawing::Scene scene = TwoBoxes();
    ASSERT_TRUE(
        Drawing::WritePng(scene, Drawing::FloorPlanView(), 400, 300, folder / "rgba.png", Drawing::PngColours::Rgba32));
    ASSERT_TRUE(
        Drawing::WritePng(scene, Drawing::FloorPlanView(), 400, 300, folder / "rgb.png", Drawing::PngColours::Rgb24));
    EXPECT_EQ(PngColourType(folder / "rgba.png"), 6);
    EXPECT_EQ(PngColourType(folder / "rgb.png"), 2);
    EXPECT_EQ(ReadPng(folder / "rgb.png").error, "");

    // The selection colour: blue well above red and green.
    const auto blue = [](const Picture& picture) {
        long count = 0;
        for (const Colour& c : picture.pixels)
            count += c.blue > c.red + 60 && c.blue > c.green + 30 ? 1 : 0;
        return count;
    };
    // The picture without a selection is the baseline, so any blue it already has is not taken for
    // the highlight.
    const long plain = blue(ReadPng(folder / "rgb.png"));
    scene.shapes[0].highlighted = true;
    const Drawing::DrawResult highlighted =
        Drawing::WritePng(scene, Drawing::FloorPlanView(), 400, 300, folder / "selected.png");
    ASSERT_TRUE(highlighted);
    EXPECT_GT(blue(ReadPng(folder / "selected.png")), plain + 100);
    // The record must mark the selected shape alone, which the pixel count could not tell apart
    // from two highlighted boxes.
    std::size_t marked = 0;
    for (const Drawing::DrawnShape& shape : highlighted.drawn.shapes)
        marked += shape.highlighted ? 1 : 0;
    EXPECT_EQ(marked, 1u);
}

}  // namespace
