// Host time texts and memory handles.
#include "Emulator.hpp"

#include <gtest/gtest.h>

#include <chrono>

namespace {

// Checks the host's clock and time texts, then its memory handles. A GSTime is a signed count of
// milliseconds since 1970 in UTC, and the text drops or shows the milliseconds on request. Handles
// are checked for size, content and release against a running count of live ones.
TEST(Time, IsoTextInUtcWithOptionalMilliseconds)
{
    // A time before the epoch rounds down to its second: -1 lies in 23:59:59 of the day before,
    // with 999 milliseconds, not in second 0.
    const struct {
        const char* description;
        GSTime time;
        bool withFraction;
        const char* text;
    } cases[] = {
        {"epoch", 0, false, "1970-01-01T00:00:00Z"},
        {"a winter morning", 1797585236123, false, "2026-12-18T09:13:56Z"},
        {"with milliseconds", 1797585236123, true, "2026-12-18T09:13:56.123Z"},
        {"leading zeros in the fraction", 1797585236007, true, "2026-12-18T09:13:56.007Z"},
        {"leap day", 951782400000, false, "2000-02-29T00:00:00Z"},
        {"before the epoch", -1, true, "1969-12-31T23:59:59.999Z"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TIGetISO8601TimeString(c.time, c.withFraction).ToUtf8(), c.text) << c.description;
}

TEST(Time, NowIsMillisecondsSinceTheEpoch)
{
    using namespace std::chrono;
    // The host's time must lie between two readings of the same clock; equality is allowed because
    // all three can fall into one millisecond.
    GSTime before = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    GSTime now = TIGetTime();
    GSTime after = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    EXPECT_LE(before, now);
    EXPECT_LE(now, after);
}

TEST(MemoryHandle, AllocatesClearedBlocksAndCountsLiveHandles)
{
    // Later counts are compared with this one, so handles already alive do not matter.
    Int32 liveBefore = Emulator::LiveHandleCount();
    GSHandle handle = BMAllocateHandle(100, ALLOCATE_CLEAR, 0);
    ASSERT_NE(handle, nullptr);
    ASSERT_NE(*handle, nullptr);
    EXPECT_EQ(BMGetHandleSize(handle), 100);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ((*handle)[i], 0) << "byte " << i;
    (*handle)[99] = 'x';
    // A block of size 0 still gets a real handle, which counts as live and has to be killed.
    GSHandle empty = BMAllocateHandle(0, 0, 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(BMGetHandleSize(empty), 0);
    EXPECT_EQ(Emulator::LiveHandleCount(), liveBefore + 2);

    // The call takes the handle's address and sets it to null, so the repeated call below finds
    // null and does not lower the count again.
    EXPECT_EQ(BMKillHandle(&handle), NoError);
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(BMKillHandle(&handle), NoError) << "a null handle is fine";
    EXPECT_EQ(BMKillHandle(&empty), NoError);
    EXPECT_EQ(Emulator::LiveHandleCount(), liveBefore);
    EXPECT_EQ(BMGetHandleSize(nullptr), 0);
}

}  // namespace
