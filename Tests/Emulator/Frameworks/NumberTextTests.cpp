// GS::valuetostr and ValueToUniString.
#include "GSRoot.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

// Checks the conversion of numbers to text, both into a caller's buffer of a given size and into a
// GS::UniString. A double's text must lead strtod back to the same value, with signbit compared as
// well because -0.0 equals 0.0. A conversion that fails must leave an empty text.
TEST(ValueToStr, DoublesReadBackAsTheSameDouble)
{
    const double values[] = {0.1, 1.0 / 3.0, 1e-300, 5e-324, 1.7976931348623157e308, -0.0, 123456789.125, 2.0};
    for (double value : values) {
        char buffer[256];
        ASSERT_TRUE(GS::valuetostr(value, buffer, sizeof(buffer))) << value;
        EXPECT_EQ(std::strtod(buffer, nullptr), value) << buffer;
        EXPECT_EQ(std::signbit(std::strtod(buffer, nullptr)), std::signbit(value)) << buffer;
    }
}

TEST(ValueToStr, FailsWithEmptyBufferForNonFiniteValuesAndSmallBuffers)
{
    // "0.125" has five characters and needs a sixth for the terminating zero, so a size of 5 must
    // fail.
    const struct {
        const char* description;
        double value;
        USize size;
    } cases[] = {
        {"positive infinity", std::numeric_limits<double>::infinity(), 256},
        {"negative infinity", -std::numeric_limits<double>::infinity(), 256},
        {"NaN", std::nan(""), 256},
        {"buffer without room for the zero", 0.125, 5},
        {"tiny buffer", 1.0 / 3.0, 4},
    };
    for (const auto& c : cases) {
        // The old content shows that a failure empties the buffer instead of leaving it alone.
        char buffer[256] = "previous";
        EXPECT_FALSE(GS::valuetostr(c.value, buffer, c.size)) << c.description;
        EXPECT_STREQ(buffer, "") << c.description;
    }
    char buffer[8] = "x";
    EXPECT_FALSE(GS::valuetostr(Int64(123456789), buffer, 8));
    EXPECT_STREQ(buffer, "");
}

TEST(ValueToStr, IntegersInDecimal)
{
    char buffer[32];
    // The smallest Int64 is spelled as a subtraction because 9223372036854775808 does not fit a
    // signed 64-bit literal.
    ASSERT_TRUE(GS::valuetostr(Int64(-9223372036854775807 - 1), buffer, sizeof(buffer)));
    EXPECT_STREQ(buffer, "-9223372036854775808");
    EXPECT_EQ(GS::ValueToUniString(Int64(42)), GS::UniString("42"));
    EXPECT_EQ(GS::ValueToUniString(0.5), GS::UniString("0.5"));
    EXPECT_EQ(GS::ValueToUniString(std::nan("")), GS::UniString());
}

}  // namespace
