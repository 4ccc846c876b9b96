// The tagged form of script values that the page sends: what it decodes to, and what it refuses.
#include "HostFixture.hpp"

#include "Browser/Chromium/ScriptValueCoding.hpp"
#include "Text/NestingLimit.hpp"

#include <nlohmann/json.hpp>

#include <limits>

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

DG::JSBaseRef Text(const std::u16string& units)
{
    return GS::NewRef<DG::JSValue>(GS::UniString(units));
}

// The text written at once is the tagged tree's own text, escapes and all: what the page receives
// does not depend on which writer made it.
TEST(ScriptValueCoding, TheWrittenTextIsTheTaggedValuesJSON)
{
    auto array = GS::NewRef<DG::JSArray>();
    array->AddItem(GS::NewRef<DG::JSValue>(Int32(1)));
    array->AddItem(DG::JSBaseRef());
    auto inner = GS::NewRef<DG::JSArray>();
    inner->AddItem(Text(u"x"));
    array->AddItem(inner);
    auto object = GS::NewRef<DG::JSObject>();
    object->AddItem(GS::UniString("key \"quoted\""), Text(u"value"));
    object->AddItem(GS::UniString(u"\u00e9"), DG::JSValue::Null());
    object->AddItem(GS::UniString("array"), array);
    struct Case {
        const char* what;
        DG::JSBaseRef value;
    };
    const Case cases[] = {
        {"absent", DG::JSBaseRef()},
        {"undefined", GS::NewRef<DG::JSValue>()},
        {"null", DG::JSValue::Null()},
        {"true", GS::NewRef<DG::JSValue>(true)},
        {"smallest integer", GS::NewRef<DG::JSValue>(std::numeric_limits<Int32>::min())},
        {"largest integer", GS::NewRef<DG::JSValue>(std::numeric_limits<Int32>::max())},
        {"double", GS::NewRef<DG::JSValue>(0.1)},
        {"large double", GS::NewRef<DG::JSValue>(1e300)},
        {"negative zero", GS::NewRef<DG::JSValue>(-0.0)},
        {"not a number", GS::NewRef<DG::JSValue>(std::numeric_limits<double>::quiet_NaN())},
        {"infinity", GS::NewRef<DG::JSValue>(-std::numeric_limits<double>::infinity())},
        {"empty string", Text(u"")},
        {"quotes and backslashes", Text(u"say \"\\hi\\\"")},
        {"every control character", Text(u"\x01\b\t\n\v\f\r\x1f and \x7f")},
        {"text beyond ASCII", Text(u"Stra\u00dfe \u4e2d \U0001F600")},
        {"a lone high surrogate in the middle", Text(std::u16string(u"a") + char16_t(0xD800) + u"b")},
        {"a lone low surrogate", Text(u"\xDC00")},
        {"a high surrogate at the end", Text(u"z\xDBFF")},
        {"nested arrays and an object", object},
        {"a function has no value", GS::NewRef<DG::JSFunction>(GS::UniString("f"), [](DG::JSBaseRef v) { return v; })},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Emulator::ScriptValueText(c.value),
                  Emulator::EncodeScriptValue(c.value).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace))
            << c.what;
}

// The shim's own messages are read by a short way, everything else by the full reader: both give
// the same calls.
TEST(ScriptValueCoding, PageCallsAreReadTheSameWhateverTheirSpelling)
{
    struct Case {
        const char* what;
        std::string payload;
        bool isCall;
        long long id;
        const char* function;
        const char* argument;  // the argument's tagged form; "" none
        const char* error;
    };
    const std::string deep = NestedArrays(Emulator::MaxNestingDepth + 1);
    const Case cases[] = {
        {"the shim's message without an argument", R"({"c":7,"o":"DORNAPI","f":"GetApplicationInfo","a":[]})", true, 7,
         "GetApplicationInfo", "", ""},
        {"the shim's message with an argument", R"({"c":8,"o":"DORNAPI","f":"AlertAPI","a":[["s","hi \"x\""]]})", true,
         8, "AlertAPI", R"(["s","hi \"x\""])", ""},
        {"a name with an escape", R"({"c":9,"o":"DORNAPI","f":"A\"B","a":[]})", true, 9, "A\"B", "", ""},
        {"spaces between the members", R"({ "c": 10, "o": "DORNAPI", "f": "F", "a": [ ["i", 1] ] })", true, 10, "F",
         R"(["i",1])", ""},
        {"members in another order", R"({"a":[["b",true]],"f":"F","o":"DORNAPI","c":11})", true, 11, "F",
         R"(["b",true])", ""},
        {"two arguments: the first counts", R"({"c":12,"o":"DORNAPI","f":"F","a":[["i",1],["i",2]]})", true, 12, "F",
         R"(["i",1])", ""},
        {"an argument of no kind", R"({"c":13,"o":"DORNAPI","f":"F","a":[["x",1]]})", true, 13, "F", "",
         "Malformed script value."},
        {"an argument nested too deeply", R"({"c":14,"o":"DORNAPI","f":"F","a":[)" + deep + "]}", true, 14, "F", "",
         "The argument is nested too deeply (more than 100 levels)."},
        // Bad rows: no call at all, nobody waits for an answer.
        {"malformed JSON in the argument", R"({"c":15,"o":"DORNAPI","f":"F","a":[["i",1],]})", false, 0, "", "", ""},
        {"no call number", R"({"o":"DORNAPI","f":"F","a":[]})", false, 0, "", "", ""},
        {"not an object", R"([1])", false, 0, "", "", ""},
    };
    for (const Case& c : cases) {
        Emulator::PageCall call;
        ASSERT_EQ(Emulator::DecodePageCall(c.payload, &call), c.isCall) << c.what;
        if (!c.isCall)
            continue;
        EXPECT_EQ(call.id, c.id) << c.what;
        EXPECT_EQ(call.objectName, "DORNAPI") << c.what;
        EXPECT_EQ(call.functionName, c.function) << c.what;
        EXPECT_EQ(call.error, c.error) << c.what;
        EXPECT_EQ(call.argument == nullptr ? std::string() : Emulator::EncodeScriptValue(call.argument).dump(),
                  c.argument)
            << c.what;
    }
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
    EXPECT_EQ(Emulator::ScriptValueText(deepest), NestedArrays(limit));
    EXPECT_THROW(Emulator::ScriptValueText(deeper), std::runtime_error);
}

}  // namespace
