// The tagged form of script values that the page sends: what it decodes to, and what it refuses.
#include "HostFixture.hpp"

#include "Browser/ScriptValueCoding.hpp"
#include "Frameworks/NestingLimit.hpp"

#include <nlohmann/json.hpp>

namespace {

TEST(ScriptValueCoding, TaggedValuesDecodeToTheirKinds)
{
    struct Case {
        const char* tagged;
        DG::JSValue::Type type;
    };
    const Case cases[] = {
        {R"(["i",2147483647])", DG::JSValue::INTEGER}, {R"(["i",-2147483648])", DG::JSValue::INTEGER},
        {R"(["d",1])", DG::JSValue::DOUBLE},           {R"(["d","-0"])", DG::JSValue::DOUBLE},
        {R"(["s","x"])", DG::JSValue::STRING},         {R"(["b",false])", DG::JSValue::BOOL},
        {R"(["n"])", DG::JSValue::NULLTYPE},           {R"(["u"])", DG::JSValue::UNDEFINED},
    };
    for (const Case& c : cases) {
        auto value = GS::DynamicCast<DG::JSValue>(Emulator::DecodeScriptValue(nlohmann::json::parse(c.tagged)));
        ASSERT_NE(value, nullptr) << c.tagged;
        EXPECT_EQ(value->GetType(), c.type) << c.tagged;
    }
}

TEST(ScriptValueCoding, MalformedTaggedValuesAreRefused)
{
    const char* const cases[] = {
        R"(["i",2147483648])",            // above Int32
        R"(["i",-2147483649])",           // below Int32
        R"(["i",4294967295])",            // an unsigned number above Int32
        R"(["i",18446744073709551615])",  // an unsigned number that wraps to -1 as Int64
        R"(["i",1.5])",                   // not integral
        R"(["d","nan"])",                 // only the page's own spellings
        R"(["s"])",                       // no payload
        R"(["s","a","b"])",               // too much payload
        R"(["o",[["key"]]])",             // a member without a value
        R"(["x",1])",                     // unknown kind
        R"([])",
        R"("s")",
    };
    for (const char* tagged : cases)
        EXPECT_THROW(Emulator::DecodeScriptValue(nlohmann::json::parse(tagged)), std::runtime_error) << tagged;
}

// `depth` arrays inside one another around a null, in the tagged form.
std::string NestedArrays(int depth)
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += R"(["a",[)";
    text += R"(["n"])";
    for (int i = 0; i < depth; ++i)
        text += "]]";
    return text;
}

TEST(ScriptValueCoding, NestingHasOneLimitBothWays)
{
    const int limit = Emulator::MaxNestingDepth;
    const DG::JSBaseRef deepest = Emulator::DecodeScriptValue(nlohmann::json::parse(NestedArrays(limit)));
    ASSERT_NE(deepest, nullptr);
    EXPECT_EQ(Emulator::EncodeScriptValue(deepest).dump(), NestedArrays(limit)) << "the deepest value goes back too";
    for (int depth : {limit + 1, 100000}) {
        try {
            Emulator::DecodeScriptValue(nlohmann::json::parse(NestedArrays(depth)));
            ADD_FAILURE() << depth << " levels were taken";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), "The argument is nested too deeply (more than 100 levels).") << depth;
        }
    }
    // A result the host builds one level too deep is refused the same way.
    auto deeper = GS::NewRef<DG::JSArray>();
    deeper->AddItem(deepest);
    EXPECT_THROW(Emulator::EncodeScriptValue(deeper), std::runtime_error);
}

}  // namespace
