// The tagged form of script values that the page sends: what it decodes to, and what it refuses.
#include "HostFixture.hpp"

#include "Browser/ScriptValueCoding.hpp"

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

    std::string deep;
    for (int i = 0; i < 500; ++i)
        deep += R"(["a",[)";
    deep += R"(["n"])";
    for (int i = 0; i < 500; ++i)
        deep += "]]";
    EXPECT_THROW(Emulator::DecodeScriptValue(nlohmann::json::parse(deep)), std::runtime_error) << "nested too deeply";
}

}  // namespace
