// Time stamps for file names and the pieces of hand-built JSON.
#include "AddOnFixture.hpp"
#include "Palette/TextHelpers.hpp"

#include <nlohmann/json.hpp>

#include <limits>

namespace {

using AddOnTesting::AddOnTest;
using nlohmann::json;

TEST(TextHelpers, JoinStringsPutsTheSeparatorOnlyBetweenNeighbours)
{
    struct Case {
        const char* description;
        GS::Array<GS::UniString> items;
        const char* separator;
        const char* expected;
    };
    // The number of separators depends on the number of items, not on their text: three items
    // always give two separators, so {"", "b", ""} becomes ",b,". Leaving out empty items would
    // shift the places of the others.
    const Case cases[] = {
        {"no items", {}, ",", ""},
        {"one item", {"a"}, ",", "a"},
        {"three items", {"a", "b", "c"}, ",", "a,b,c"},
        {"empty items keep their places", {"", "b", ""}, ",", ",b,"},
        {"longer separator", {"x", "y"}, ", ", "x, y"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JoinStrings(c.items, c.separator).ToUtf8(), c.expected) << c.description;
}

TEST(TextHelpers, WrapStringPutsTheTextBetweenLeftAndRight)
{
    EXPECT_EQ(WrapString("a,b", "{", "}").ToUtf8(), "{a,b}");
    // Empty text still gets both ends, which turns an empty list into a valid empty JSON array.
    EXPECT_EQ(WrapString("", "[", "]").ToUtf8(), "[]");
}

TEST(TextHelpers, JSONElementStringQuotesAndEscapesOnlyTextValues)
{
    struct Case {
        const char* description;
        const char* value;
        bool rawValue;
        const char* expected;
    };
    const Case cases[] = {
        {"plain text is quoted", "abc", false, R"("model":"abc")"},
        {"empty text is an empty string", "", false, R"("model":"")"},
        {"quotation mark escaped", "say \"hi\"", false, R"("model":"say \"hi\"")"},
        {"reverse solidus escaped", "C:\\dir", false, R"("model":"C:\\dir")"},
        {"control characters escaped", "a\nb\tc\x01", false, R"("model":"a\nb\tc\u0001")"},
        {"non-ASCII text stays as it is", "Grüße", false, "\"model\":\"Grüße\""},
        {"raw number unchanged", "12.5", true, R"("model":12.5)"},
        {"raw object unchanged", R"({"a":[1,2]})", true, R"("model":{"a":[1,2]})"},
        {"raw text is copied even when it is not JSON", "a\"b", true, "\"model\":a\"b"},
    };
    for (const Case& c : cases) {
        const std::string member = GetJSONElementString("model", c.value, c.rawValue).ToUtf8();
        EXPECT_EQ(member, c.expected) << c.description;
        // Raw values are left out of the read-back, because the last row deliberately yields text
        // that does not parse.
        if (!c.rawValue) {
            // The member always reads back as the very same text.
            json parsed = json::parse("{" + member + "}", nullptr, false);
            // Parsing runs with exceptions turned off, so bad text gives a discarded value. The
            // test has to stop here then, as looking up a member in such a value would throw.
            ASSERT_FALSE(parsed.is_discarded()) << c.description;
            EXPECT_EQ(parsed["model"], c.value) << c.description;
        }
    }
}

TEST(TextHelpers, VectorIsAnObjectOfThreeNumbersWithoutSpaces)
{
    struct Case {
        const char* description;
        API_Coord3D point;
        const char* expected;
    };
    const double infinity = std::numeric_limits<double>::infinity();
    // Whole numbers carry no decimal point, so 3.0 is written as 3, and the exponent has two
    // digits, so 1e-7 becomes 1e-07. Both forms are valid JSON numbers.
    const Case cases[] = {
        {"origin", {0.0, 0.0, 0.0}, R"({"x":0,"y":0,"z":0})"},
        {"fractions and signs", {1.5, -2.25, 1e-7}, R"({"x":1.5,"y":-2.25,"z":1e-07})"},
        // A number without a JSON form is written as null, so that the text stays JSON.
        {"infinity and NaN", {infinity, std::numeric_limits<double>::quiet_NaN(), 3.0}, R"({"x":null,"y":null,"z":3})"},
    };
    for (const Case& c : cases) {
        const std::string text = GetUniStringFromVector(c.point).ToUtf8();
        EXPECT_EQ(text, c.expected) << c.description;
        EXPECT_FALSE(json::parse(text, nullptr, false).is_discarded()) << c.description;
    }
}

TEST(TextHelpers, VectorNumbersReadBackExactly)
{
    // Neither 0.1 nor 1/3 has an exact binary form, and it can take up to 17 significant digits to
    // get the same double back. Output cut to six digits would fail the exact comparisons below.
    const API_Coord3D point{0.1, 1.0 / 3.0, -123456.789};
    const json parsed = json::parse(GetUniStringFromVector(point).ToUtf8());
    EXPECT_EQ(parsed["x"].get<double>(), point.x);
    EXPECT_EQ(parsed["y"].get<double>(), point.y);
    EXPECT_EQ(parsed["z"].get<double>(), point.z);
}

TEST(TextHelpers, TimeStringIsTheHostTimeWithoutColons)
{
    const std::string text = GetTimeString().ToUtf8();
    EXPECT_EQ(text.find(':'), std::string::npos) << text;
    // The date and the time are both there: YYYY-MM-DDThh_mm_ss.
    ASSERT_GE(text.size(), 19u) << text;
    EXPECT_EQ(text[10], 'T') << text;
    EXPECT_EQ(text[13], '_') << text;
    EXPECT_EQ(text[16], '_') << text;
}

}  // namespace
