// Unusable scenes, cameras, sizes and places: an error to turn into a host error code, and no
// file written, broken or half-written (an earlier file of that name stays as it was).
#include "DrawingTestSupport.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>

namespace {

using namespace DrawingTesting;
using Drawing::DrawError;

// A NaN makes every ordered comparison false, so a range check that merely asks whether a value is
// too small or too large lets it through. That is why the tables below try it separately from
// infinity.
const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Infinity = std::numeric_limits<double>::infinity();
// Half an inch of margin on each side, at 72 points an inch.
const Drawing::PdfPage A4{595, 842, 36, 36, 36, 36};

using Writer = std::function<Drawing::DrawResult(const std::string& path)>;

// A writer with everything but the path already bound, so ExpectRefused can run any format, size
// or view in the same way.
struct NamedWriter {
    const char* name;
    Writer write;
};

// Every writer with the same scene and view; DXF draws only 2D views.
std::vector<NamedWriter> AllWriters(const Drawing::Scene& scene, const Drawing::View& view)
{
    // Captured by value on purpose: the writers are called after this function has returned, and a
    // caller may pass temporaries such as TwoBoxes(), which are gone by then.
    std::vector<NamedWriter> writers{
        {"PNG", [=](const std::string& path) { return Drawing::WritePng(scene, view, 320, 200, path); }},
        {"JPEG", [=](const std::string& path) { return Drawing::WriteJpeg(scene, view, 320, 200, path); }},
        {"PDF", [=](const std::string& path) { return Drawing::WritePdf(scene, view, A4, path); }},
    };
    // DXF refuses a 3D view for the view itself, which would hide the error a case expects; that
    // refusal has its own check after the table.
    if (view.kind != Drawing::ViewKind::Model3D)
        writers.push_back({"DXF", [=](const std::string& path) { return Drawing::WriteDxf(scene, view, path); }});
    return writers;
}

// The writer refuses with `expected`; the earlier file at the path is untouched and nothing else
// is left in the folder.
void ExpectRefused(const NamedWriter& writer, DrawError expected)
{
    SCOPED_TRACE(writer.name);
    // A new folder for each call, so the listing at the end can be compared exactly.
    TemporaryFolder folder;
    const std::string path = folder / "target";
    WriteFile(path, "earlier file");
    const Drawing::DrawResult result = writer.write(path);
    // The names are compared so that a failure prints words. One side is made a std::string
    // because two char pointers would be compared by address.
    EXPECT_EQ(Drawing::DrawErrorName(result.error), std::string(Drawing::DrawErrorName(expected))) << result.message;
    EXPECT_FALSE(result.message.empty());
    EXPECT_EQ(ReadFile(path), "earlier file");
    // A temporary file that the writer had not removed would appear in this list.
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"target"});
}

// The shape joins two valid boxes, so the tests show that a single bad shape refuses the scene and
// is not just skipped.
Drawing::Scene With(Drawing::Shape shape)
{
    Drawing::Scene scene = TwoBoxes();
    scene.shapes.push_back(shape);
    return scene;
}

TEST(DrawingRefusals, UnusableScenesAndCameras)
{
    using Drawing::Point3;
    Drawing::Scene points;  // boxes without length or width seen from above
    // Both boxes stand at (1, 1) and differ just in height, so from above they fall on one point
    // and there is no extent to fit into the picture.
    points.shapes.push_back(Box(1, 1, 0, 1, 1, 3));
    points.shapes.push_back(Box(1, 1, 5, 1, 1, 6));
    // A usable camera at x = -10 looking along x. withCone copies it and changes the cone alone,
    // so nothing else can cause the refusal.
    const Drawing::Camera ahead = Drawing::PerspectiveCamera(Point3{-10, 1, 1}, Point3{0, 1, 1}, 60);
    const auto withCone = [&](double cone) {
        Drawing::Camera camera = ahead;
        camera.viewConeDegrees = cone;
        return Drawing::ModelView(camera);
    };
    // Close cases with different errors: NaN or infinity in a box is BadShape, but 1e10 is a
    // proper number and gives OutOfRange. In the matrices, 1e308 is finite yet its square exceeds
    // the range of a double, hence BadCamera; all zeros stay finite but flatten the model to a
    // point, hence NoExtent.
    const struct Case {
        const char* why;
        Drawing::Scene scene;
        Drawing::View view;
        DrawError expected;
    } cases[] = {
        {"no shapes", Drawing::Scene(), Drawing::FloorPlanView(), DrawError::EmptyScene},
        {"no shapes, 3D", Drawing::Scene(), Drawing::ModelView(ahead), DrawError::EmptyScene},
        {"a coordinate not a number", With(Box(0, 0, 0, NaN, 1, 1)), Drawing::FloorPlanView(), DrawError::BadShape},
        {"an infinite coordinate", With(Box(-Infinity, 0, 0, 1, 1, 1)), Drawing::SectionView(), DrawError::BadShape},
        {"a minimum above its maximum", With(Box(0, 2, 0, 1, 1, 1)), Drawing::FloorPlanView(), DrawError::BadShape},
        {"the empty box of an empty model", With(Box(Infinity, Infinity, Infinity, -Infinity, -Infinity, -Infinity)),
         Drawing::FloorPlanView(), DrawError::BadShape},
        {"a coordinate too large to draw", With(Box(0, 0, 0, 1e10, 1, 1)), Drawing::FloorPlanView(),
         DrawError::OutOfRange},
        {"only points seen from above", points, Drawing::FloorPlanView(), DrawError::NoExtent},
        {"a camera standing on its target", TwoBoxes(),
         Drawing::ModelView(Drawing::PerspectiveCamera(Point3{1, 2, 3}, Point3{1, 2, 3}, 60)), DrawError::BadCamera},
        {"a view cone of 0 degrees", TwoBoxes(), withCone(0), DrawError::BadCamera},
        {"a view cone of 180 degrees", TwoBoxes(), withCone(180), DrawError::BadCamera},
        {"a view cone not a number", TwoBoxes(), withCone(NaN), DrawError::BadCamera},
        {"a camera position not a number", TwoBoxes(),
         Drawing::ModelView(Drawing::PerspectiveCamera(Point3{NaN, 0, 0}, Point3{1, 2, 3}, 60)), DrawError::BadCamera},
        {"a parallel matrix not a number", TwoBoxes(),
         Drawing::ModelView(Drawing::ParallelCamera({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, NaN, 0})), DrawError::BadCamera},
        {"a parallel matrix whose products overflow", TwoBoxes(),
         Drawing::ModelView(Drawing::ParallelCamera({1e308, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0})), DrawError::BadCamera},
        {"a parallel matrix of zeros (a viewpoint without up and side)", TwoBoxes(),
         Drawing::ModelView(Drawing::ParallelCamera({})), DrawError::NoExtent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Each case goes through every format that can draw its view, so the formats cannot drift
        // apart in what they refuse.
        for (const NamedWriter& writer : AllWriters(c.scene, c.view))
            ExpectRefused(writer, c.expected);
    }
    ExpectRefused({"DXF of a 3D view",
                   [](const std::string& path) {
                       return Drawing::WriteDxf(TwoBoxes(), Drawing::ModelView(Drawing::Camera()), path);
                   }},
                  DrawError::BadView);
}

TEST(DrawingRefusals, UnusablePictureAndPageSizes)
{
    const Drawing::Scene scene = TwoBoxes();
    const Drawing::View plan = Drawing::FloorPlanView();
    // The outer lambda may refer to the test's locals, but the writer it returns copies them:
    // width and height are parameters that end with the call.
    const auto png = [&](int width, int height) {
        return NamedWriter{
            "PNG", [=](const std::string& path) { return Drawing::WritePng(scene, plan, width, height, path); }};
    };
    const auto jpeg = [&](int width, int height, int quality) {
        return NamedWriter{"JPEG", [=](const std::string& path) {
                               return Drawing::WriteJpeg(scene, plan, width, height, path, quality);
                           }};
    };
    const auto pdf = [&](Drawing::PdfPage page) {
        return NamedWriter{"PDF", [=](const std::string& path) { return Drawing::WritePdf(scene, plan, page, path); }};
    };
    // Many sizes sit right at a limit. 8192 x 8193 is one row more than 8192 squared, 67,108,864
    // pixels. Margins of 300 left and 295 right add up to exactly 595, the page width, so a page
    // with no room left is refused as well. Qualities 0 and 101 lie just outside 1 to 100.
    const struct Case {
        const char* why;
        NamedWriter writer;
    } cases[] = {
        {"no width", png(0, 100)},
        {"a negative height", png(100, -1)},
        {"wider than cairo's pictures", png(40000, 10)},
        {"more pixels than a picture may have", png(8192, 8193)},
        {"a JPEG without height", jpeg(100, 0, 90)},
        {"JPEG quality 0", jpeg(100, 100, 0)},
        {"JPEG quality 101", jpeg(100, 100, 101)},
        {"a page without width", pdf({0, 842, 0, 0, 0, 0})},
        {"a page of negative height", pdf({595, -842, 0, 0, 0, 0})},
        {"a page width not a number", pdf({NaN, 842, 0, 0, 0, 0})},
        {"an infinite margin", pdf({595, 842, 0, Infinity, 0, 0})},
        {"a negative margin", pdf({595, 842, -1, 0, 0, 0})},
        {"margins wider than the page", pdf({595, 842, 300, 0, 295, 0})},
        {"margins higher than the page", pdf({595, 842, 0, 400, 0, 500})},
        {"a page beyond cairo's coordinates", pdf({4.5e6, 842, 10, 10, 10, 10})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ExpectRefused(c.writer, DrawError::BadSize);
    }
}

TEST(DrawingRefusals, PlacesThatCannotBeWrittenAndFilesReplaced)
{
    TemporaryFolder folder;
    const std::string missingFolder = folder / "no such folder/file";
    const std::string aFolder = folder / "a folder";
    ASSERT_TRUE(std::filesystem::create_directory(aFolder));
    // For each format the failures come first, while the folder holds nothing but "a folder", and
    // then a successful write over an earlier file.
    for (const NamedWriter& writer : AllWriters(TwoBoxes(), Drawing::FloorPlanView())) {
        SCOPED_TRACE(writer.name);
        EXPECT_EQ(writer.write(missingFolder).error, DrawError::CannotWrite);
        // The target is an existing folder, which must be neither replaced nor removed; the
        // listing below would show it.
        EXPECT_EQ(writer.write(aFolder).error, DrawError::CannotWrite);
        EXPECT_EQ(writer.write("").error, DrawError::CannotWrite);
        EXPECT_EQ(folder.Names(), std::vector<std::string>{"a folder"}) << "nothing left behind";

        const std::string target = folder / "target";
        WriteFile(target, "earlier file");
        const Drawing::DrawResult result = writer.write(target);
        EXPECT_TRUE(result) << result.message;
        EXPECT_NE(ReadFile(target), "earlier file");
        // A rough guard against an empty or cut-off file; the contents are not decoded here.
        EXPECT_GT(ReadFile(target).size(), 100u);
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        EXPECT_EQ(folder.Names(), (std::vector<std::string>{"a folder", "target"}));
        // Without this the next format would find "target" in the folder and fail its check that
        // nothing was left behind.
        std::remove(target.c_str());
    }
}

}  // namespace
