// JSON framework: parsing into the value tree, writing it back, number and string fidelity.
#include "JSON.hpp"
#include "Text/NestingLimit.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Tests the JSON framework mostly by round trips: text is parsed into a tree of reference-counted
// values, the tree is written back, and the result is compared byte for byte. Other tests build
// the tree in code and check the text the writer gives for it. WriteCompact and ParseOrFail carry
// most of this; both record a failed call without ending the test, so the caller goes on with
// whatever text or value came out. That is why parsed values are cast and checked for null before
// their content is read.
std::string WriteCompact(const JSON::ValueRef& value, Int32 maxDepth = 10)
{
    GS::UniString text;
    EXPECT_EQ(JSON::JDOMStringWriter(false, maxDepth).Write(value, &text), NoError);
    return text.ToUtf8();
}

JSON::ValueRef ParseOrFail(const std::string& text)
{
    JSON::ValueRef value;
    EXPECT_EQ(JSON::JDOMStringParser().Parse(text, &value), NoError) << text;
    return value;
}

TEST(Json, MemberOrderSurvivesParseAndWrite)
{
    // The keys are out of alphabetical order at both levels (zeta, alpha, mid and m, b, a), so a
    // tree that sorted its members would fail the comparison.
    const std::string text = R"({"zeta":1,"alpha":{"m":true,"b":null,"a":[3,2,1]},"mid":"x"})";
    EXPECT_EQ(WriteCompact(ParseOrFail(text)), text);
}

TEST(Json, ObjectBuiltInCodeKeepsAddOrderAndReplacesInPlace)
{
    auto object = GS::NewRef<JSON::ObjectValue>();
    object->Add("ifcGuid", "3cUkl32yn9qRSPvBJVyWYp");
    object->Add("name", "W\xC3\xA4nd");
    object->Add("count", Int32(3));
    // Adding under an existing key swaps the value but keeps the member's first position, so three
    // members are written and "ifcGuid" still leads.
    object->Add("ifcGuid", "replaced");
    EXPECT_EQ(WriteCompact(object), "{\"ifcGuid\":\"replaced\",\"name\":\"W\xC3\xA4nd\",\"count\":3}");
    EXPECT_TRUE(object->Contains("name"));
    EXPECT_FALSE(object->Contains("missing"));
    // A missing key gives a null reference, which differs from a member whose value is JSON null.
    EXPECT_TRUE(object->Get("missing").IsNull());
}

TEST(Json, StringsAreEscapedAndUtf8Encoded)
{
    const struct {
        const char* description;
        GS::UniString value;
        std::string written;
    } cases[] = {
        {"quote", GS::UniString("a\"b"), R"("a\"b")"},
        {"backslash", GS::UniString("C:\\dir"), R"("C:\\dir")"},
        {"newline, tab, carriage return", GS::UniString("1\n2\t3\r"), R"("1\n2\t3\r")"},
        {"other control characters", GS::UniString(std::u16string{u'a', char16_t(0x01), char16_t(0x1F)}),
         R"("a\u0001\u001f")"},
        {"slash stays as it is", GS::UniString("a/b"), R"("a/b")"},
        {"umlaut as UTF-8", GS::UniString(u"\u00FC"), "\"\xC3\xBC\""},
        {"emoji as UTF-8", GS::UniString(u"\U0001F3E0"), "\"\xF0\x9F\x8F\xA0\""},
    };
    for (const auto& c : cases) {
        // The string travels as the only element of an array, hence the brackets put around the
        // expected text.
        auto array = GS::NewRef<JSON::ArrayValue>();
        array->AddValue(GS::NewRef<JSON::StringValue>(c.value));
        std::string written = WriteCompact(array);
        EXPECT_EQ(written, "[" + c.written + "]") << c.description;
        auto parsed = GS::DynamicCast<JSON::ArrayValue>(ParseOrFail(written));
        ASSERT_FALSE(parsed.IsNull()) << c.description;
        auto string = GS::DynamicCast<JSON::StringValue>(parsed->GetValue(0));
        ASSERT_FALSE(string.IsNull()) << c.description;
        EXPECT_EQ(string->Get(), c.value) << c.description;
    }
}

TEST(Json, ParserDecodesEscapes)
{
    // The raw literal hands the backslashes to the parser. The pair d83c, dfe0 joins to 0x10000 +
    // 0x3C * 0x400 + 0x3E0 = U+1F3E0. The escaped slash needs its own check because the writer
    // leaves slashes bare.
    auto value = GS::DynamicCast<JSON::StringValue>(ParseOrFail(R"("\u00fc\ud83c\udfe0\"\\\/")"));
    ASSERT_FALSE(value.IsNull());
    EXPECT_EQ(value->Get(), GS::UniString(u"\u00FC\U0001F3E0\"\\/"));
}

TEST(Json, DoublesReadBackExactly)
{
    const struct {
        const char* description;
        double value;
    } cases[] = {
        {"one tenth", 0.1},
        {"one third", 1.0 / 3.0},
        {"tiny", 1e-300},
        {"smallest subnormal", 5e-324},
        {"largest double", 1.7976931348623157e308},
        {"negative zero", -0.0},
        {"exact binary fraction", 123456789.125},
        {"negative", -2.5},
        {"integral double", 42.0},
    };
    for (const auto& c : cases) {
        auto array = GS::NewRef<JSON::ArrayValue>();
        array->AddValue(GS::NewRef<JSON::NumberValue>(c.value));
        std::string written = WriteCompact(array);
        auto parsed = GS::DynamicCast<JSON::ArrayValue>(ParseOrFail(written));
        ASSERT_FALSE(parsed.IsNull()) << c.description;
        auto number = GS::DynamicCast<JSON::NumberValue>(parsed->GetValue(0));
        ASSERT_FALSE(number.IsNull()) << c.description << ": " << written;
        // A double with a whole value must be written so that it is still read as a double: 42.0
        // may not come out as 42, which would parse as an integer.
        EXPECT_FALSE(number->IsInteger()) << c.description << ": " << written;
        double back = number->Get();
        // The bytes are compared because == holds between -0.0 and 0.0 and would miss a lost sign.
        EXPECT_EQ(std::memcmp(&back, &c.value, sizeof(double)), 0)
            << c.description << ": " << written << " read back as " << back;
    }
}

TEST(Json, IntegersStayIntegers)
{
    // "big" is 2^53 + 1; a double would round it to 9007199254740992.
    auto object = GS::DynamicCast<JSON::ObjectValue>(
        ParseOrFail(R"({"small":7,"negative":-12,"big":9007199254740993,"fraction":7.5,"exponent":1e2})"));
    ASSERT_FALSE(object.IsNull());
    auto number = [&](const char* key) { return GS::DynamicCast<JSON::NumberValue>(object->Get(key)); };
    EXPECT_TRUE(number("small")->IsInteger());
    EXPECT_EQ(number("small")->GetInteger(), 7);
    EXPECT_EQ(number("negative")->GetInteger(), -12);
    // Beyond 2^53 an integer survives only if it is kept as one.
    EXPECT_EQ(number("big")->GetInteger(), 9007199254740993);
    // The spelling decides the kind, not the value: 1e2 is a whole number, but its exponent makes
    // it a double, so it is written as 100.0.
    EXPECT_FALSE(number("fraction")->IsInteger());
    EXPECT_FALSE(number("exponent")->IsInteger());
    EXPECT_EQ(WriteCompact(object),
              R"({"small":7,"negative":-12,"big":9007199254740993,"fraction":7.5,"exponent":100.0})");
}

TEST(Json, NonFiniteNumbersAreWrittenAsNull)
{
    // JSON has no notation for infinity or NaN. The writer still reports success, and each such
    // element keeps its place in the array as null.
    auto array = GS::NewRef<JSON::ArrayValue>();
    array->AddValue(GS::NewRef<JSON::NumberValue>(std::numeric_limits<double>::infinity()));
    array->AddValue(GS::NewRef<JSON::NumberValue>(std::nan("")));
    EXPECT_EQ(WriteCompact(array), "[null,null]");
}

TEST(Json, MalformedTextFailsWithEmptyResult)
{
    const struct {
        const char* description;
        const char* text;
    } cases[] = {
        {"empty", ""},
        {"unclosed object", R"({"a":1)"},
        {"trailing comma", "[1,2,]"},
        {"single quotes", "{'a':1}"},
        {"garbage after the value", "{} x"},
        {"bare word", "hello"},
        {"unescaped control character", "\"a\x01\""},
        {"a number beyond a double's range", "[1e400]"},
    };
    for (const auto& c : cases) {
        // The reference starts out non-null, so finding it null afterwards proves that a failed
        // parse clears the result.
        JSON::ValueRef value = GS::NewRef<JSON::NullValue>();
        EXPECT_NE(JSON::JDOMStringParser().Parse(std::string(c.text), &value), NoError) << c.description;
        EXPECT_TRUE(value.IsNull()) << c.description;
    }
}

TEST(Json, ParserTakesTheDeepestNestingAndRefusesOneLevelMore)
{
    // nested(3) gives "[[[]]]", so the innermost array is empty and counts as a level.
    const auto nested = [](int depth) {
        return std::string(std::size_t(depth), '[') + std::string(std::size_t(depth), ']');
    };
    JSON::ValueRef value;
    ASSERT_EQ(JSON::JDOMStringParser().Parse(nested(Emulator::MaxNestingDepth), &value), NoError);
    int depth = 0;
    // Walks down through the first elements. For "[[]]" the outer array makes depth 1; the empty
    // inner one makes it 2 and yields a null reference, which ends the loop.
    for (JSON::ValueRef inner = value; inner != nullptr && inner->GetType() == JSON::Value::ArrayType; ++depth) {
        // The raw pointer stays valid while inner moves on, because value holds the whole tree.
        const auto* array = static_cast<const JSON::ArrayValue*>(inner.Get());
        inner = array->GetSize() > 0 ? array->GetValue(0) : JSON::ValueRef();
    }
    EXPECT_EQ(depth, Emulator::MaxNestingDepth);
    // On the first round value still holds the tree parsed above, so null shows that it was
    // cleared. The second depth checks that nesting far past the limit also ends in an error code.
    for (int deeper : {Emulator::MaxNestingDepth + 1, 100000}) {
        EXPECT_NE(JSON::JDOMStringParser().Parse(nested(deeper), &value), NoError) << deeper;
        EXPECT_TRUE(value.IsNull()) << deeper;
    }
    // Brackets inside texts are no nesting.
    EXPECT_EQ(JSON::JDOMStringParser().Parse("[\"" + nested(500) + "\\\"[\"]", &value), NoError);
}

TEST(Json, WriterLimitsNestingDepth)
{
    // An array of objects of objects is three levels.
    auto inner = GS::NewRef<JSON::ObjectValue>();
    inner->Add("x", 1.5);
    auto middle = GS::NewRef<JSON::ObjectValue>();
    middle->AddValue("location", inner);
    auto array = GS::NewRef<JSON::ArrayValue>();
    array->AddValue(middle);
    EXPECT_EQ(WriteCompact(array, 10), R"([{"location":{"x":1.5}}])");
    // The limit is inclusive: three levels pass with a maximum of 3 and fail with 2. The number
    // inside the innermost object adds no level.
    EXPECT_EQ(WriteCompact(array, 3), R"([{"location":{"x":1.5}}])");

    // A refused write leaves the caller's text as it was, whereas a failed parse clears its
    // result.
    GS::UniString text("unchanged");
    EXPECT_NE(JSON::JDOMStringWriter(false, 2).Write(array, &text), NoError);
    EXPECT_EQ(text, GS::UniString("unchanged"));

    JSON::ValueRef deep = GS::NewRef<JSON::ArrayValue>();
    // Ten rounds each wrap the first array once more, which makes eleven levels, one past the
    // limit of 10.
    for (int level = 1; level < 11; ++level) {
        auto outer = GS::NewRef<JSON::ArrayValue>();
        outer->AddValue(deep);
        deep = outer;
    }
    EXPECT_NE(JSON::JDOMStringWriter(false, 10).Write(deep, &text), NoError) << "eleven levels";
}

TEST(Json, IndentedTextUsesFourSpaces)
{
    auto value = ParseOrFail(R"({"a":[1,{}],"b":"x"})");
    GS::UniString text;
    ASSERT_EQ(JSON::JDOMStringWriter(true, 10).Write(value, &text), NoError);
    // An empty object stays on one line as {} even in indented text, and no line break follows the
    // last brace.
    EXPECT_EQ(text.ToUtf8(), "{\n    \"a\": [\n        1,\n        {}\n    ],\n    \"b\": \"x\"\n}");
    EXPECT_EQ(WriteCompact(ParseOrFail(text.ToUtf8())), R"({"a":[1,{}],"b":"x"})");
}

}  // namespace
