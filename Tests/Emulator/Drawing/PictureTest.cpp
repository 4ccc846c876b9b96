// PNG and JPEG pictures of floor plans and sections, decoded by independent readers.
#include "DrawingTestSupport.hpp"

#include <gtest/gtest.h>

namespace {

using namespace DrawingTesting;
using Drawing::DrawErrorName;

// Write, Read and Name each test for Png and take any other value as JPEG, so a third format needs
// a branch in all three.
enum class Format { Png, Jpeg };

Drawing::DrawResult Write(Format format, const Drawing::Scene& scene, const Drawing::View& view, int width, int height,
                          const std::string& path)
{
    return format == Format::Png ? Drawing::WritePng(scene, view, width, height, path)
                                 : Drawing::WriteJpeg(scene, view, width, height, path);
}

Picture Read(Format format, const std::string& path)
{
    // The decoder follows the format, not the file name: the tests write both formats to paths
    // without an extension.
    return format == Format::Png ? ReadPng(path) : ReadJpeg(path);
}

const char* Name(Format format)
{
    return format == Format::Png ? "PNG" : "JPEG";
}

// One pixel to look at, and whether it must be white; `what` is the text printed when it is not as
// expected.
struct Probe {
    int x, y;
    bool white;
    const char* what;
};

// TwoBoxes in 800 x 600 pixels: the model is fitted, centred, into the picture (x = 5 at column
// 400, about 74 pixels a metre), so these places hold whatever padding the fit keeps.
TEST(DrawingPictures, PlansAndSectionsShowTheBoxesWhereTheyAre)
{
    struct Case {
        const char* name;
        Drawing::View view;
        std::vector<Probe> probes;
    };
    // Worked from 74 pixels a metre around column 400: column 200 is 200 / 74 = 2.7 m left of x =
    // 5, so x is about 2.3, inside A. In the plan the boxes are 2 m deep, so they end about 74
    // pixels from row 300 and row 120 is clear of them. In the section, row 300 is 1.5 m high, so
    // row 226 is 2.5 m and row 385 about 0.35 m.
    const Case cases[] = {
        // Cut below B's top, so that both boxes are cut and filled.
        {"floor plan",
         Drawing::FloorPlanView(0.5),
         {{200, 300, false, "inside A"},
          {600, 300, false, "inside B"},
          {400, 300, true, "the gap between A and B"},
          {400, 120, true, "north of both"},
          {5, 5, true, "a corner"}}},
        {"section",
         Drawing::SectionView(),
         {{180, 226, false, "A at 2.5 m height"},
          {622, 226, true, "above B, which is 1 m high"},
          {622, 385, false, "B at 0.3 m height"},
          {400, 300, true, "the gap between A and B"}}},
    };
    TemporaryFolder folder;
    for (Format format : {Format::Png, Format::Jpeg})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(Name(format)) + " " + c.name);
            // Each round replaces the last round's file. The assertion on the result ends the test
            // before a stale picture could be decoded as the new one.
            const std::string path = folder / "picture";
            const Drawing::DrawResult result = Write(format, TwoBoxes(), c.view, 800, 600, path);
            ASSERT_TRUE(result) << DrawErrorName(result.error) << ": " << result.message;
            const Picture picture = Read(format, path);
            ASSERT_EQ(picture.error, "");
            ASSERT_EQ(picture.width, 800);
            ASSERT_EQ(picture.height, 600);
            // White paper and at least two more colours; a blank picture or one flat fill fails
            // here.
            EXPECT_GE(picture.CountColours(), 3u);
            // JPEG blurs the edges and shifts colours a little.
            const int tolerance = format == Format::Png ? 2 : 20;
            for (const Probe& probe : c.probes)
                EXPECT_EQ(picture.IsWhite(probe.x, probe.y, tolerance), probe.white)
                    << probe.what << " at " << probe.x << ", " << probe.y;
        }
}

TEST(DrawingPictures, DecodeToTheRequestedSize)
{
    // The extremes of shape: a single pixel, a tall strip, an ordinary screen and a picture 3
    // pixels high. Just the size is compared, since in one pixel no box could be recognised.
    const struct {
        int width, height;
    } sizes[] = {{1, 1}, {37, 500}, {1920, 1080}, {4000, 3}};
    TemporaryFolder folder;
    for (Format format : {Format::Png, Format::Jpeg})
        for (const auto& size : sizes) {
            SCOPED_TRACE(std::string(Name(format)) + " " + std::to_string(size.width) + " x " +
                         std::to_string(size.height));
            const std::string path = folder / "picture";
            const Drawing::DrawResult result =
                Write(format, TwoBoxes(), Drawing::FloorPlanView(), size.width, size.height, path);
            ASSERT_TRUE(result) << result.message;
            const Picture picture = Read(format, path);
            ASSERT_EQ(picture.error, "");
            EXPECT_EQ(picture.width, size.width);
            EXPECT_EQ(picture.height, size.height);
        }
}

// Labels come from the project: whatever their bytes, the picture is drawn.
TEST(DrawingPictures, LabelsOfAnyTextAreDrawn)
{
    Drawing::Scene scene = TwoBoxes();
    // Neither C0 AF (an overlong form) nor ED A0 80 (a surrogate) is well-formed UTF-8. The space
    // after \x80 also ends the escape, which would otherwise take in the "b" of "byte".
    scene.shapes[0].label = "bad \xC0\xAF \xED\xA0\x80 byte\x01\n\ttabs";
    // Far wider than its box, and ending in well-formed sequences of four and three bytes.
    scene.shapes[1].label = std::string(10000, 'W') + " \xF0\x9D\x84\x9E \xE2\x98\x83";
    // A label of nothing but blanks, on a box standing among the others.
    scene.shapes.push_back(Box(1, 0.5, 0, 1.5, 1, 1, "   "));
    TemporaryFolder folder;
    for (Format format : {Format::Png, Format::Jpeg}) {
        SCOPED_TRACE(Name(format));
        const Drawing::DrawResult result = Write(format, scene, Drawing::FloorPlanView(), 640, 480, folder / "labels");
        ASSERT_TRUE(result) << result.message;
        const Picture picture = Read(format, folder / "labels");
        ASSERT_EQ(picture.error, "");
        EXPECT_GE(picture.CountColours(), 3u);
    }
    // The page takes the same labels, and its title carries a byte that cannot occur in UTF-8.
    const Drawing::DrawResult pdf =
        Drawing::WritePdf(scene, Drawing::SectionView(), Drawing::PdfPage{595, 842, 20, 20, 20, 20},
                          folder / "labels.pdf", "title \xFF\x01 too");
    EXPECT_TRUE(pdf) << pdf.message;
}

}  // namespace
