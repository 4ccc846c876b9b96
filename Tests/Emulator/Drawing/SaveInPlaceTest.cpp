// Every writer saves its target in place, as the host's saves do: a reader that opened the file
// before the save (an upload still streaming it) reads the new bytes, not the old ones.
#include "DrawingTestSupport.hpp"
#include "HeldReader.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace DrawingTesting;
using HostTesting::HeldReader;

// One format's writer cut down to a scene and a path. The view, size and page are captured by
// reference in the lambdas, so they must outlive the cases.
struct InPlaceCase {
    const char* writer;
    std::function<Drawing::DrawResult(const Drawing::Scene&, const std::string&)> write;
};

TEST(DrawingSaves, AReaderHoldingTheTargetSeesTheNewBytes)
{
    const Drawing::PdfPage page{595, 842, 36, 36, 36, 36};
    const Drawing::View plan = Drawing::FloorPlanView();
    const InPlaceCase cases[] = {
        {"PNG", [&](const Drawing::Scene& s, const std::string& p) { return Drawing::WritePng(s, plan, 320, 200, p); }},
        {"JPEG",
         [&](const Drawing::Scene& s, const std::string& p) { return Drawing::WriteJpeg(s, plan, 320, 200, p); }},
        {"PDF", [&](const Drawing::Scene& s, const std::string& p) { return Drawing::WritePdf(s, plan, page, p); }},
        {"DXF", [&](const Drawing::Scene& s, const std::string& p) { return Drawing::WriteDxf(s, plan, p); }},
    };
    Drawing::Scene other = TwoBoxes();
    // The third box makes the second save's bytes differ from the first; with equal bytes the held
    // reader could not show which file it reads.
    other.shapes.push_back(Box(12, 0, 0, 14, 3, 2, "C", "Column"));
    for (const InPlaceCase& c : cases) {
        SCOPED_TRACE(c.writer);
        TemporaryFolder folder;
        const std::string target = folder / "plan";
        ASSERT_TRUE(c.write(TwoBoxes(), target));
        const std::string first = ReadFile(target);
        // The reader has to open between the two saves. A writer that put a new file in the old
        // one's place would leave it on the old bytes, and ReadAll would return first instead of
        // second.
        HeldReader reader(target);
        ASSERT_TRUE(reader.IsOpen());

        const Drawing::DrawResult again = c.write(other, target);
        ASSERT_TRUE(again) << again.message;
        const std::string second = ReadFile(target);
        EXPECT_NE(second, first) << "another scene, another file";
        EXPECT_EQ(reader.ReadAll(), second) << "the held file is the target, rewritten";
        EXPECT_EQ(folder.Names(), std::vector<std::string>{"plan"}) << "nothing written beside it";
    }
}

}  // namespace
