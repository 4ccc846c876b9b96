// The script bridge through real Chromium: value kinds both ways, raised errors, strings the page
// cannot pass, a page that replaces built-ins, late registration, ExecuteJS from other threads,
// the origin check, screenshots and a browser that dies.
#include "ChromiumTestSupport.hpp"

#include "Browser/Chromium/ChromiumProcess.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <thread>

namespace {

using nlohmann::json;

// Gives the shortest decimal text that reads back as the same double, so that expected values can
// be written naturally. For 2.5, one digit gives "2", which differs, and two digits give "2.5".
std::string DescribeDouble(double value)
{
    // NaN equals nothing, itself included, so the read-back comparison below could never accept
    // it.
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value > 0 ? "inf" : "-inf";
    // -0.0 == 0.0 holds, so only the sign bit tells the two zeros apart.
    if (value == 0.0 && std::signbit(value))
        return "-0";
    char text[64];
    // Seventeen significant digits identify every finite double, so the last round is exact even
    // when no shorter text was.
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(text, sizeof text, "%.*g", precision, value);
        if (std::strtod(text, nullptr) == value)
            break;
    }
    return text;
}

// The kind and value of what the host received, e.g. "int:5", "array[string:a,null]".
std::string Describe(const DG::JSBaseRef& value)
{
    // A null reference means that no argument came at all, as in Kind(), and is kept apart from an
    // explicit undefined, which arrives as a value of type UNDEFINED.
    if (value == nullptr)
        return "absent";
    if (auto single = GS::DynamicCast<DG::JSValue>(value)) {
        switch (single->GetType()) {
        case DG::JSValue::UNDEFINED:
            return "undefined";
        case DG::JSValue::NULLTYPE:
            return "null";
        case DG::JSValue::BOOL:
            return single->GetBool() ? "bool:true" : "bool:false";
        case DG::JSValue::INTEGER:
            return "int:" + std::to_string(single->GetInteger());
        case DG::JSValue::DOUBLE:
            return "double:" + DescribeDouble(single->GetDouble());
        case DG::JSValue::STRING:
            return "string:" + single->GetString().ToUtf8();
        }
    }
    if (auto array = GS::DynamicCast<DG::JSArray>(value)) {
        std::string text = "array[";
        // Items are described recursively, which ends only because the values contain no cycles;
        // the page's side refuses a cyclic array before it gets here.
        for (UIndex i = 0; i < array->GetItemArray().GetSize(); ++i)
            text += (i > 0 ? "," : "") + Describe(array->GetItemArray()[i]);
        return text + "]";
    }
    if (auto object = GS::DynamicCast<DG::JSObject>(value)) {
        // The map sorts the members by name, so the text does not depend on their order: {b: 2.5,
        // a: 'x'} becomes "object{a:string:x,b:double:2.5}".
        std::map<std::string, std::string> members;
        for (const auto& member : object->GetItemTable())
            members[member.first.ToUtf8()] = Describe(member.second);
        std::string text = "object{";
        bool first = true;
        for (const auto& member : members) {
            text += (first ? "" : ",") + member.first + ":" + member.second;
            first = false;
        }
        return text + "}";
    }
    return "other";
}

// The script object "Probe": Kind describes its argument, Give answers a value of the named kind,
// Fail raises the named error.
struct Probe {
    GS::Ref<DG::JSObject> object = GS::NewRef<DG::JSObject>(GS::UniString("Probe"));
    // Counts the Kind calls that reached the host. A call refused in the page or for its origin
    // must leave it unchanged, which several tests check.
    int kindCalls = 0;

    Probe()
    {
        // The function keeps a pointer to this Probe, so the Probe must stay at its address for as
        // long as the page can call it. The order of the AddItem calls is the order in which the
        // page lists the functions.
        object->AddItem(GS::NewRef<DG::JSFunction>(GS::UniString("Kind"), [this](DG::JSBaseRef argument) {
            ++kindCalls;
            return DG::JSBaseRef(GS::NewRef<DG::JSValue>(GS::UniString(Describe(argument))));
        }));
        object->AddItem(GS::NewRef<DG::JSFunction>(GS::UniString("Give"), [](DG::JSBaseRef argument) {
            // An argument that is not a single value, such as the array [1], makes this cast
            // raise, and the page sees its promise rejected with "Bad cast.".
            return Give(GS::StaticCast<DG::JSValue>(argument)->GetString().ToUtf8());
        }));
        object->AddItem(GS::NewRef<DG::JSFunction>(GS::UniString("Fail"), [](DG::JSBaseRef argument) -> DG::JSBaseRef {
            const std::string kind = GS::StaticCast<DG::JSValue>(argument)->GetString().ToUtf8();
            if (kind == "cast")
                throw GS::ClassCastException();
            if (kind == "null")
                throw GS::NullReferenceException();
            if (kind == "illegal")
                throw GS::IllegalReferenceException();
            if (kind == "std")
                throw std::runtime_error("disk on fire");
            // Reached for any other name, "int" in the tests. An int carries no message, so it
            // exercises the host's fallback text "Unknown error.".
            throw 42;
        }));
    }

    static DG::JSBaseRef Give(const std::string& kind)
    {
        if (kind == "string")
            return GS::NewRef<DG::JSValue>(GS::UniString("Grüße, 日本, 😀 \"q\" \\ \n"));
        if (kind == "integer")
            return GS::NewRef<DG::JSValue>(Int32(-7));
        if (kind == "double")
            return GS::NewRef<DG::JSValue>(2.5);
        if (kind == "nan")
            return GS::NewRef<DG::JSValue>(std::numeric_limits<double>::quiet_NaN());
        if (kind == "bool")
            return GS::NewRef<DG::JSValue>(true);
        if (kind == "null")
            return DG::JSValue::Null();
        // A value built without content is undefined. The page cannot tell it from the null
        // reference returned at the end, but the two take different paths through the host.
        if (kind == "undefined")
            return GS::NewRef<DG::JSValue>();
        if (kind == "strings") {
            auto array = GS::NewRef<DG::JSArray>();
            array->AddItem(GS::NewRef<DG::JSValue>(GS::UniString("a")));
            array->AddItem(GS::NewRef<DG::JSValue>(GS::UniString("")));
            array->AddItem(GS::NewRef<DG::JSValue>(GS::UniString("ü")));
            return array;
        }
        if (kind == "proto") {
            auto object = GS::NewRef<DG::JSObject>();
            object->AddItem(GS::UniString("__proto__"), GS::NewRef<DG::JSValue>(Int32(1)));
            return object;
        }
        // Built from the inside out: the array [1] becomes member k of an object, and that object
        // the only item of the outer array, giving [{"k": [1]}].
        if (kind == "nested") {
            auto inner = GS::NewRef<DG::JSArray>();
            inner->AddItem(GS::NewRef<DG::JSValue>(Int32(1)));
            auto object = GS::NewRef<DG::JSObject>();
            object->AddItem(GS::UniString("k"), inner);
            auto outer = GS::NewRef<DG::JSArray>();
            outer->AddItem(object);
            return outer;
        }
        return DG::JSBaseRef();  // nothing at all
    }
};

// The script in the head runs while the page is being parsed, so the flag records whether Probe
// was there before the page's own code, not merely by the end of the load.
const char* const ProbePage = R"(<!DOCTYPE html><html><head><meta charset="utf-8"><script>
window.sawProbeAtLoad = typeof window.Probe === 'object';
</script></head><body>probe page</body></html>)";

// Every test gets its own server and Probe. The page is opened by the test and not in SetUp, so
// that a test can first add pages to the server or register Probe late.
class ChromiumBridge : public ChromiumTest {
protected:
    void SetUp() override
    {
        ChromiumTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so without this check
        // the code would go on with a setup that is incomplete.
        if (HasFatalFailure())
            return;
        server = ChromiumTesting::StartServer();
        server->AddPage("/page.html", ProbePage);
    }

    // A page of the app's origin with Probe registered after the URL, as the add-on does.
    void Open(const std::string& path = "/page.html")
    {
        page = OpenPage();
        // The base URL already ends in a slash, so the leading one of the path is dropped:
        // "/page.html" is appended as "page.html".
        page->LoadURL(GS::UniString(server->GetBaseURL() + path.substr(1)));
        ASSERT_TRUE(page->RegisterAsynchJSObject(probe.object));
        ASSERT_TRUE(page->WaitForLoad()) << page->GetState();
    }

    // The expression's JSON value, or "error: TEXT".
    json Eval(const std::string& expression) { return ChromiumTesting::Evaluate(*page, expression); }

    std::unique_ptr<Emulator::StaticFileServer> server;
    std::unique_ptr<Emulator::ChromiumBrowser> page;
    Probe probe;
};

TEST_F(ChromiumBridge, ArgumentsArriveWithTheirKinds)
{
    struct Case {
        const char* description;
        const char* arguments;  // the text between the parentheses of the page's call
        const char* received;
    };
    // The number cases mark the border between the two kinds: a whole number within 32 bits is an
    // integer, while 2147483648, one above the largest, is a double. Negative zero is whole too,
    // but an integer would lose its sign.
    const Case cases[] = {
        {"no argument is absent", "", "absent"},
        {"undefined is an argument", "undefined", "undefined"},
        {"null", "null", "null"},
        {"true", "true", "bool:true"},
        {"false", "false", "bool:false"},
        {"integer", "42", "int:42"},
        {"lowest 32-bit integer", "-2147483648", "int:-2147483648"},
        {"integral number is an integer", "1.0", "int:1"},
        {"beyond 32 bits is a double", "2147483648", "double:2147483648"},
        {"fraction", "1.5", "double:1.5"},
        {"negative zero stays a double", "-0", "double:-0"},
        {"not a number", "NaN", "double:nan"},
        {"infinity", "-Infinity", "double:-inf"},
        {"empty string", "''", "string:"},
        {"unicode string", "'Grüße, 日本, 😀'", "string:Grüße, 日本, 😀"},
        {"quotes and escapes", R"('q " b \\ n \n')", "string:q \" b \\ n \n"},
        {"array of mixed kinds", "[1, 'a', null, [true]]", "array[int:1,string:a,null,array[bool:true]]"},
        {"hole in an array is undefined", "[ , 1]", "array[undefined,int:1]"},
        {"object", "{b: 2.5, a: 'x', c: {}}", "object{a:string:x,b:double:2.5,c:object{}}"},
        {"__proto__ key is a plain member", R"(JSON.parse('{"__proto__": 1}'))", "object{__proto__:int:1}"},
        {"function has no value", "function () {}", "undefined"},
        {"only the first argument counts", "1, 2", "int:1"},
    };
    Open();
    // Kind answers with a promise, and Eval delivers the value it settles to, which is why the
    // result can be compared with plain text.
    for (const Case& c : cases)
        EXPECT_EQ(Eval(std::string("Probe.Kind(") + c.arguments + ")"), json(c.received)) << c.description;
    // Every case must have reached the host exactly once, so a call that was sent twice shows up
    // here.
    EXPECT_EQ(probe.kindCalls, int(std::size(cases)));
}

TEST_F(ChromiumBridge, ResultsArriveWithTheirKinds)
{
    struct Case {
        const char* kind;        // what Give answers
        const char* expression;  // about the resolved value `v`
        const char* expected;    // JSON
    };
    // JSON has no NaN, so that case has the page test the value and return a boolean. Undefined
    // and null are likewise compared in the page, where they can still be told apart.
    const Case cases[] = {
        {"string", "[typeof v, v]", R"(["string", "Grüße, 日本, 😀 \"q\" \\ \n"])"},
        {"integer", "[typeof v, v]", R"(["number", -7])"},
        {"double", "[typeof v, v]", R"(["number", 2.5])"},
        {"nan", "[typeof v, Number.isNaN(v)]", R"(["number", true])"},
        {"bool", "[typeof v, v]", R"(["boolean", true])"},
        {"null", "[v === null]", "[true]"},
        {"undefined", "[v === undefined]", "[true]"},
        {"nothing", "[v === undefined]", "[true]"},
        {"strings", "[Array.isArray(v), v]", R"([true, ["a", "", "ü"]])"},
        // A member named __proto__ must not become the object's prototype.
        {"proto", "[Object.getPrototypeOf(v) === Object.prototype, Object.keys(v), v['__proto__']]",
         R"([true, ["__proto__"], 1])"},
        {"nested", "v", R"([{"k": [1]}])"},
    };
    Open();
    for (const Case& c : cases)
        EXPECT_EQ(Eval(std::string("Probe.Give('") + c.kind + "').then(v => " + c.expression + ")"),
                  json::parse(c.expected))
            << c.kind;
}

TEST_F(ChromiumBridge, RaisedErrorsRejectThePromiseWithTheirText)
{
    struct Case {
        const char* kind;
        const char* message;
    };
    // The three GS exceptions arrive with fixed texts, a standard exception with its own what()
    // text, and a thrown int with the fallback.
    const Case cases[] = {
        {"cast", "Bad cast."},   {"null", "Null reference."}, {"illegal", "Illegal reference."},
        {"std", "disk on fire"}, {"int", "Unknown error."},
    };
    Open();
    for (const Case& c : cases)
        EXPECT_EQ(Eval(std::string("Probe.Fail('") + c.kind +
                       "').then(() => 'resolved', e => [e instanceof Error, e.message])"),
                  json::array({true, c.message}))
            << c.kind;
    // A conversion error inside the handler is the same: an array where a string is expected.
    EXPECT_EQ(Eval("Probe.Give([1]).then(() => 'resolved', e => e.message)"), json("Bad cast."));
    // The host carries on.
    EXPECT_EQ(Eval("Probe.Kind(1)"), json("int:1"));
}

TEST_F(ChromiumBridge, ValuesThePageCannotPassAreRefusedBeforeTheHost)
{
    struct Case {
        const char* description;
        const char* arguments;
        const char* messagePart;
    };
    // The doubled backslash leaves the escape for the page's script to resolve, so the lone
    // surrogate comes into being there and the C++ source stays valid text.
    const Case cases[] = {
        {"lone high surrogate", "'a\\uD800'", "surrogate"},
        {"lone low surrogate in an array", "['ok', '\\uDC00b']", "surrogate"},
        {"lone surrogate in a key", "{['\\uDBFF']: 1}", "surrogate"},
        {"cyclic array", "(() => { const a = []; a.push(a); return a; })()", "cyclic"},
    };
    Open();
    for (const Case& c : cases) {
        // If the call were accepted, the answer would be 'resolved', which contains neither
        // expected word, so the search below would fail.
        const json answer = Eval(std::string("Probe.Kind(") + c.arguments + ").then(() => 'resolved', e => e.message)");
        ASSERT_TRUE(answer.is_string()) << c.description;
        EXPECT_NE(answer.get<std::string>().find(c.messagePart), std::string::npos) << c.description << ": " << answer;
    }
    EXPECT_EQ(probe.kindCalls, 0);
    // A proper pair is fine.
    EXPECT_EQ(Eval("Probe.Kind('\\uD83D\\uDE00')"), json("string:😀"));
}

TEST_F(ChromiumBridge, EveryCallGetsItsOwnAnswerWhileCallNumbersAreUsedAgain)
{
    // Calls awaited one after another, then many at once that resolve, reject in the host or are
    // refused in the page before they are sent, then many at once again: a call number is given
    // out again once its call is settled, and every answer still reaches its own call.
    Open();
    // All calls of a Promise.all batch start before any is awaited, so many are open together. In
    // the mixed batch each third of the 30 ends differently: i = 0 is rejected by the host, i = 1
    // refused in the page, i = 2 resolved.
    const json outcome = Eval(R"((async () => {
  const sequential = [];
  for (let i = 0; i < 5; ++i) sequential.push(await Probe.Kind(i));
  const mixed = await Promise.all([...Array(30).keys()].map(i =>
      i % 3 === 0 ? Probe.Fail('std').then(() => 'resolved', e => 'rejected: ' + e.message)
    : i % 3 === 1 ? Probe.Kind('\uD800').then(() => 'resolved', () => 'refused')
    : Probe.Kind(i)));
  const again = await Promise.all([...Array(30).keys()].map(i => Probe.Kind(1000 + i)));
  return [sequential, mixed, again];
})())");
    json sequential = json::array();
    for (int i = 0; i < 5; ++i)
        sequential.push_back("int:" + std::to_string(i));
    json mixed = json::array();
    json again = json::array();
    for (int i = 0; i < 30; ++i) {
        mixed.push_back(i % 3 == 0   ? json("rejected: disk on fire")
                        : i % 3 == 1 ? json("refused")
                                     : json("int:" + std::to_string(i)));
        // Starting at 1000 keeps these answers distinct from the earlier ones, so a late answer
        // from the mixed batch that reached a reused number would show.
        again.push_back("int:" + std::to_string(1000 + i));
    }
    EXPECT_EQ(outcome, json::array({sequential, mixed, again}));
    // Five sequential calls, the ten of the mixed batch with i % 3 == 2, and thirty more make 45.
    // Fail does not count, and the surrogate calls never reach the host.
    EXPECT_EQ(probe.kindCalls, 5 + 10 + 30);
}

TEST_F(ChromiumBridge, ObjectIsInPlaceBeforeThePageScriptsWithFunctionsInOrder)
{
    Open();
    // Object.keys lists names in the order they were added, so this also checks that the order of
    // the Probe constructor survives the transfer.
    EXPECT_EQ(Eval("[sawProbeAtLoad, Object.keys(Probe), Probe.Kind() instanceof Promise]"),
              json::parse(R"([true, ["Kind", "Give", "Fail"], true])"));
    // The binding itself is not left in the page's view.
    EXPECT_EQ(Eval("Object.keys(window).filter(k => k.startsWith('__dornavel'))"), json::array());
}

TEST_F(ChromiumBridge, CallsSurviveAPageThatReplacesBuiltIns)
{
    Open();
    // The replacements and the call stand in one script, so the bridge has to work with references
    // to the built-ins taken before the page could change them.
    EXPECT_EQ(Eval("JSON.parse = () => { throw new Error('page parse'); };"
                   "JSON.stringify = () => 'page';"
                   "Object.defineProperty = null; Object.keys = null; Array.isArray = null;"
                   "Number.isInteger = null; String.prototype.isWellFormed = () => false;"
                   "Reflect.apply = null; Error = null; window.Promise = null;"
                   "Probe.Kind([1, {a: 'x'}])"),
              json("array[int:1,object{a:string:x}]"));
    // The page has not been reloaded, so the replacements still hold. This checks the way back,
    // with a result object whose member name needs special care.
    EXPECT_EQ(Eval("Probe.Give('proto').then(v => v['__proto__'])"), json(1));
}

TEST_F(ChromiumBridge, ObjectRegisteredAfterTheLoadReloadsThePage)
{
    page = OpenPage();
    page->LoadURL(GS::UniString(server->GetBaseURL() + "page.html"));
    ASSERT_TRUE(page->WaitForLoad());
    ASSERT_EQ(Eval("sawProbeAtLoad"), json(false));
    // The count is read before the registration, so a reload that finishes quickly is still
    // noticed by the wait below.
    const int loads = page->GetLoadCount();
    ASSERT_TRUE(page->RegisterAsynchJSObject(probe.object));
    ASSERT_TRUE(page->WaitForLoadCount(loads + 1));
    // The flag was false above and is true now, because the reload ran the page's script again,
    // this time with Probe in place.
    EXPECT_EQ(Eval("Probe.Kind(null).then(v => [sawProbeAtLoad, v])"), json::parse(R"([true, "null"])"));
}

TEST_F(ChromiumBridge, ExecuteJSFromOtherThreadsRunsEveryScriptOnce)
{
    Open();
    ASSERT_EQ(Eval("window.count = 0"), json(0));
    constexpr int threads = 4;
    // A constexpr constant can be read in the lambda below without being captured, so `this` is
    // all it needs to take.
    constexpr int scriptsPerThread = 25;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([this] {
            // A page runs its scripts one at a time, so the increments cannot overwrite each
            // other, and a total below 4 * 25 = 100 would mean a lost script.
            for (int i = 0; i < scriptsPerThread; ++i)
                EXPECT_TRUE(page->ExecuteJS(GS::UniString("window.count += 1")));
        });
    for (std::thread& worker : workers)
        worker.join();
    // Scripts run in the order they were written, so this one comes after all of them.
    EXPECT_EQ(Eval("window.count"), json(threads * scriptsPerThread));
}

TEST_F(ChromiumBridge, CallsFromAnotherOriginAreRefused)
{
    // Another loopback port is another origin.
    auto other = ChromiumTesting::StartServer();
    // Probe exists in this foreign page as well; it is the call that must be rejected. The outcome
    // is posted to the parent because script in one origin cannot read the variables of a page in
    // another.
    other->AddPage("/caller.html", R"(<!DOCTYPE html><script>
Probe.Kind(1).then(v => parent.postMessage(['resolved', v], '*'),
                   e => parent.postMessage(['rejected', e.message], '*'));
</script>)");
    other->AddPage("/top.html", "<!DOCTYPE html><p>another app</p>");
    // The listener is installed before the iframe element is parsed, so the frame's message cannot
    // arrive too early and be lost.
    server->AddPage("/framed.html", R"(<!DOCTYPE html><script>
window.frameAnswer = new Promise(resolve => addEventListener('message', e => resolve(e.data)));
</script><iframe src=")" + other->GetBaseURL() +
                                        R"(caller.html"></iframe>)");
    Open("/framed.html");
    const json refused = json::parse(R"(["rejected", "Calls are accepted only from the web application's origin."])");
    EXPECT_EQ(Eval("frameAnswer"), refused);
    EXPECT_EQ(Eval("Probe.Kind(1)"), json("int:1")) << "the app's own frame is honoured";

    // The page itself navigates away to the other origin.
    const int loads = page->GetLoadCount();
    // The final 0 gives the evaluation a plain result of its own, and the wait for the next load
    // count then covers the navigation.
    Eval("location.href = '" + other->GetBaseURL() + "top.html'; 0");
    ASSERT_TRUE(page->WaitForLoadCount(loads + 1));
    // The port proves that the page really moved to the other server, and the type shows that
    // Probe is present there too, so the rejection below concerns the caller's origin and not a
    // missing object.
    EXPECT_EQ(Eval("[location.port, typeof Probe]"), json::array({std::to_string(other->GetPort()), "object"}));
    EXPECT_EQ(Eval("Probe.Kind(1).then(v => ['resolved', v], e => ['rejected', e.message])"), refused);

    EXPECT_EQ(probe.kindCalls, 1);
    // One refusal came from the embedded frame and one from the page after it moved away. The
    // accepted call in between is the single one Probe counted.
    EXPECT_EQ(page->GetRefusedCallCount(), 2);
}

TEST_F(ChromiumBridge, ScreenshotIsAPngPicture)
{
    Open();
    HostTesting::TemporaryFolder folder;
    std::string error;
    ASSERT_TRUE(page->Screenshot(folder / "page.png", &error)) << error;
    std::ifstream file(folder / "page.png", std::ios::binary);
    std::string signature(8, '\0');
    file.read(&signature[0], 8);
    // These eight bytes open every PNG file. If fewer could be read, the rest of the buffer stays
    // zero and the comparison fails.
    EXPECT_EQ(signature, std::string("\x89PNG\r\n\x1a\n", 8));
}

TEST_F(ChromiumBridge, ABrowserThatDiesIsReportedAndNothingHangs)
{
    // A process of its own: this one is killed.
    std::string error;
    std::shared_ptr<Emulator::ChromiumProcess> doomed =
        Emulator::ChromiumProcess::Start(ChromiumTesting::TestOptions(), &error);
    ASSERT_TRUE(doomed != nullptr) << error;
    Emulator::ChromiumBrowser victim(doomed);
    victim.LoadURL(GS::UniString(server->GetBaseURL() + "page.html"));
    ASSERT_TRUE(victim.RegisterAsynchJSObject(probe.object));
    ASSERT_TRUE(victim.WaitForLoad());

    ::kill(doomed->GetPid(), SIGKILL);
    // The signal takes effect asynchronously, so the test waits up to ten seconds for the host to
    // notice the end before it looks at the state.
    EXPECT_TRUE(doomed->WaitUntil([&] { return !doomed->IsAlive(); }, std::chrono::milliseconds(10000)));
    EXPECT_NE(victim.GetState().find("stopped"), std::string::npos) << victim.GetState();
    EXPECT_NE(victim.GetState().find("killed by signal 9"), std::string::npos) << victim.GetState();
    EXPECT_FALSE(victim.ExecuteJS(GS::UniString("1")));
    // With the process gone no reply can come, so the evaluation has to return as failed instead
    // of waiting for one.
    const Emulator::ChromiumBrowser::Evaluation evaluation = victim.Evaluate("1");
    EXPECT_FALSE(evaluation.ok);
}

TEST_F(ChromiumBridge, StoppingEndsTheWholeProcessGroupAndRemovesTheProfile)
{
    std::string error;
    std::shared_ptr<Emulator::ChromiumProcess> own =
        Emulator::ChromiumProcess::Start(ChromiumTesting::TestOptions(), &error);
    ASSERT_TRUE(own != nullptr) << error;
    // The browser leads its own process group, so its process id also names the group. Both this
    // and the profile path are copied now because `own` is empty after the reset.
    const pid_t group = own->GetPid();
    const std::string profile = own->GetProfileDir();
    {
        // A page makes the browser start its helper processes (renderer and the like).
        Emulator::ChromiumBrowser user(own);
        // The block ends this browser object before the reset below, so it cannot keep the process
        // alive through a shared reference of its own.
        user.LoadURL(GS::UniString(server->GetBaseURL() + "page.html"));
        ASSERT_TRUE(user.WaitForLoad());
    }
    // The group and the folder are checked while the browser runs; otherwise the checks after the
    // reset could pass without anything having been there.
    ASSERT_TRUE(Emulator::ProcessGroupHasLiveMembers(group)) << "the browser runs in a process group of its own";
    ASSERT_TRUE(std::filesystem::is_directory(profile));
    // Stopping is complete when the last reference is gone: the checks follow at once, without a
    // wait.
    own.reset();
    EXPECT_FALSE(Emulator::ProcessGroupHasLiveMembers(group)) << "no process of the browser's group is left";
    EXPECT_FALSE(std::filesystem::exists(profile));
}

// Needs neither a page nor a server, so it does without the fixture.
TEST(ChromiumStart, ABrowserThatCannotStartIsReportedAtOnce)
{
    struct Case {
        const char* description;
        const char* binary;
        const char* messagePart;
    };
    const Case cases[] = {
        {"no such binary", "/nonexistent/chromium", "no executable browser"},
        // Starts, but never answers on the pipe: the exit is noticed, not waited out.
        {"exits at once", "/bin/false", "exit status 1"},
    };
    for (const Case& c : cases) {
        Emulator::ChromiumOptions options = ChromiumTesting::TestOptions();
        options.binary = c.binary;
        const auto start = std::chrono::steady_clock::now();
        std::string error;
        EXPECT_EQ(Emulator::ChromiumProcess::Start(options, &error), nullptr) << c.description;
        EXPECT_NE(error.find(c.messagePart), std::string::npos) << c.description << ": " << error;
        // Staying under half of the start timeout shows that the failure was detected and not
        // merely found when the time ran out.
        EXPECT_LT(std::chrono::steady_clock::now() - start, options.startTimeout / 2) << c.description;
        // A browser object built without a process must still be usable for questions: it reports
        // the start error as its state and turns scripts down.
        Emulator::ChromiumBrowser engine(nullptr, error);
        EXPECT_FALSE(engine.IsUsable()) << c.description;
        EXPECT_EQ(engine.GetState(), "failed: " + error) << c.description;
        EXPECT_FALSE(engine.ExecuteJS(GS::UniString("1"))) << c.description;
    }
}

}  // namespace
