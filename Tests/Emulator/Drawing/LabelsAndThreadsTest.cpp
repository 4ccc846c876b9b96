// Label texts as the writers take them, and writers running on several threads at once.
#include "Drawing/Labels.hpp"
#include "DrawingTestSupport.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace DrawingTesting;

TEST(DrawingLabels, TextIsCleanUtf8WithoutControlCharacters)
{
    // In each malformed sample every bad byte gets its own replacement character: the three bytes
    // of the surrogate give three, the cut-off pair gives two.
    const struct {
        const char* label;
        const char* drawn;
        const char* why;
    } cases[] = {
        {"W-001", "W-001", "plain text stays"},
        {"Wänd ☃ 𝄞", "Wänd ☃ 𝄞", "valid UTF-8 of every length stays"},
        {"  padded\t", "padded", "spaces at the ends go"},
        {"two\nlines\r\x7F", "two lines", "control characters become spaces"},
        {"\xC2\x85next", "next", "C1 control characters too (here NEL, then trimmed)"},
        {"a\xFFz", "a\uFFFDz", "a byte that starts nothing"},
        {"a\xC0\xAFz", "a\uFFFD\uFFFDz", "an overlong form of '/'"},
        {"a\xED\xA0\x80z", "a\uFFFD\uFFFD\uFFFDz", "a surrogate"},
        {"a\xF4\x90\x80\x80z", "a\uFFFD\uFFFD\uFFFD\uFFFDz", "beyond U+10FFFF"},
        {"cut \xE2\x98", "cut \uFFFD\uFFFD", "a sequence cut off at the end"},
        {"", "", "nothing"},
    };
    // Control characters turn into spaces before the ends are trimmed, so a trailing "\r\x7F"
    // disappears while the newline between two words stays as a space.
    for (const auto& c : cases)
        EXPECT_EQ(Drawing::Detail::CleanLabel(c.label), c.drawn) << c.why;
}

// The engine shares no state between calls: a snapshot, a plan and a publisher's documents may be
// drawn at the same time (the thread sanitizer build checks it).
TEST(DrawingThreads, WritersRunOnSeveralThreadsAtOnce)
{
    TemporaryFolder folder;
    std::vector<std::thread> threads;
    // One counter per thread, sized in advance, so that no two threads write to the same element
    // and the vector never moves.
    std::vector<int> failures(4, 0);
    // The thread number is captured by value because the loop goes on changing it. Everything else
    // is captured by reference and outlives the threads, which are joined below.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            const std::string base = folder / ("thread" + std::to_string(t));
            // Each round writes over the files of the round before, under a base name no other
            // thread uses.
            for (int round = 0; round < 3; ++round) {
                // A failed write counts as 1, so three rounds of four writers could add up to 12
                // for one thread.
                failures[t] +=
                    !Drawing::WritePng(TwoBoxes(), Drawing::ModelView(Drawing::Camera()), 320, 240, base + ".png");
                failures[t] += !Drawing::WriteJpeg(TwoBoxes(), Drawing::SectionView(), 320, 240, base + ".jpg");
                failures[t] += !Drawing::WritePdf(TwoBoxes(), Drawing::FloorPlanView(),
                                                  Drawing::PdfPage{595, 842, 36, 36, 36, 36}, base + ".pdf");
                failures[t] += !Drawing::WriteDxf(TwoBoxes(), Drawing::FloorPlanView(), base + ".dxf");
            }
        });
    // All threads must have ended before the counters and the files are read.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures, std::vector<int>(4, 0));
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(ReadPng(folder / ("thread" + std::to_string(t) + ".png")).width, 320);
}

}  // namespace
