// Script values from and to JSON, and calls into registered script objects of the in-process page.
#include "HostFixture.hpp"

namespace {

using DG::JSValue;

// A null result means the reference holds something other than a scalar, so the tests assert on it
// before use where the type is in question.
GS::Ref<JSValue> AsValue(const DG::JSBaseRef& ref)
{
    return GS::DynamicCast<JSValue>(ref);
}

// The Int32 range and the way a number is written both decide its type: 2147483647 stays INTEGER
// and 2147483648 becomes DOUBLE, while 42.0 and 1e3 are DOUBLE although both are whole.
TEST(ScriptValueFromJSON, KeepsIntegersApartFromDoubles)
{
    struct Case {
        const char* json;
        JSValue::Type type;
        const char* why;
    };
    const Case cases[] = {
        {"42", JSValue::INTEGER, "integer"},
        {"-2147483648", JSValue::INTEGER, "smallest Int32"},
        {"2147483647", JSValue::INTEGER, "largest Int32"},
        {"2147483648", JSValue::DOUBLE, "too large for Int32"},
        {"-2147483649", JSValue::DOUBLE, "too small for Int32"},
        {"42.0", JSValue::DOUBLE, "written with a point"},
        {"1e3", JSValue::DOUBLE, "written with an exponent"},
        {"true", JSValue::BOOL, "boolean"},
        {"\"text\"", JSValue::STRING, "string"},
        {"null", JSValue::NULLTYPE, "null"},
    };
    for (const Case& c : cases) {
        GS::Ref<JSValue> value = AsValue(Emulator::JSValueFromJSON(c.json));
        // This stops the test on a null reference, which the next line would otherwise
        // dereference.
        ASSERT_NE(value, nullptr) << c.why;
        EXPECT_EQ(value->GetType(), c.type) << c.why;
    }
    EXPECT_EQ(AsValue(Emulator::JSValueFromJSON("-7"))->GetInteger(), -7);
    EXPECT_EQ(AsValue(Emulator::JSValueFromJSON("2.5"))->GetDouble(), 2.5);
    EXPECT_EQ(AsValue(Emulator::JSValueFromJSON("\"\\u00e9t\\u00e9\""))->GetString().ToUtf8(), "\xC3\xA9t\xC3\xA9");
}

TEST(ScriptValueFromJSON, BuildsArraysAndObjects)
{
    DG::JSBaseRef value = Emulator::JSValueFromJSON(R"({"list": [1, "two", null], "flag": false})");
    auto object = GS::DynamicCast<DG::JSObject>(value);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetItemTable().GetSize(), 2u);
    auto list = GS::DynamicCast<DG::JSArray>(object->GetItemTable().Get("list"));
    ASSERT_NE(list, nullptr);
    // The size is asserted, not just expected, because the lines below index entries 1 and 2.
    ASSERT_EQ(list->GetItemArray().GetSize(), 3u);
    EXPECT_EQ(AsValue(list->GetItemArray()[1])->GetString().ToUtf8(), "two");
    // A JSON null keeps its place in the array as a value of its own, which is why the list counts
    // three entries and not two.
    EXPECT_EQ(AsValue(list->GetItemArray()[2])->GetType(), JSValue::NULLTYPE);
}

TEST(ScriptValueFromJSON, MalformedTextRaises)
{
    for (const char* bad : {"", "{", "[1,]", "tru", "\"open"})
        EXPECT_ANY_THROW(Emulator::JSValueFromJSON(bad)) << bad;
}

// The comparison is on text, so the samples are written the way the writer writes them, without
// blanks after commas and colons.
TEST(ScriptValueToJSON, RoundTripsAndWritesEmptyAndUndefinedAsNull)
{
    for (const char* json : {"42", "42.5", "\"a\\\"b\"", "true", "null", "[1,2.5,[]]", R"({"a":{"b":[null]}})"})
        EXPECT_EQ(Emulator::JSValueToJSON(Emulator::JSValueFromJSON(json)), json);
    EXPECT_EQ(Emulator::JSValueToJSON(DG::JSBaseRef()), "null");
    EXPECT_EQ(Emulator::JSValueToJSON(GS::NewRef<JSValue>()), "null");
    // Written as "2", the value would be read back as INTEGER; the point keeps its type through a
    // round trip, as with 42.0 above.
    EXPECT_EQ(Emulator::JSValueToJSON(GS::NewRef<JSValue>(2.0)), "2.0") << "a double stays a double";
}

// Provides a palette with one browser item and a script object "API". Echo returns its argument;
// the other four functions fail in different ways, so that the page's translation of exceptions
// into error texts can be checked.
class InProcessBrowserTest : public HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        palette = std::make_unique<DG::Palette>(1, 32500, 1, GS::Guid("3D5C3A2B-4E6F-4A7B-8C9D-0E1F2A3B4C5D"));
        browser = std::make_unique<DG::Browser>(*palette, 1);
        auto object = GS::NewRef<DG::JSObject>("API");
        object->AddItem(GS::NewRef<DG::JSFunction>("Echo", [](DG::JSBaseRef argument) { return argument; }));
        // Given the scalar 1, the cast to an array fails inside the host's own cast, which is the
        // source of "Bad cast."
        object->AddItem(GS::NewRef<DG::JSFunction>(
            "Cast", [](DG::JSBaseRef argument) -> DG::JSBaseRef { return GS::StaticCast<DG::JSArray>(argument); }));
        // Given an array, the cast to JSValue yields a null reference and the call through it
        // raises "Null reference."
        object->AddItem(GS::NewRef<DG::JSFunction>("Deref", [](DG::JSBaseRef argument) -> DG::JSBaseRef {
            (void)GS::DynamicCast<JSValue>(argument)->GetType();
            return argument;
        }));
        object->AddItem(GS::NewRef<DG::JSFunction>(
            "Std", [](DG::JSBaseRef) -> DG::JSBaseRef { throw std::runtime_error("plain failure"); }));
        // An int is no std::exception and carries no message, so it can only end in the general
        // "Unknown error."
        object->AddItem(GS::NewRef<DG::JSFunction>("Odd", [](DG::JSBaseRef) -> DG::JSBaseRef { throw 7; }));
        // A fatal failure in SetUp keeps the test body from running, so no test calls into a page
        // without its object.
        ASSERT_TRUE(browser->RegisterAsynchJSObject(object));
    }

    // Goes through SetUp backwards: the browser was built on the palette and goes first, and the
    // base ends last. Resetting a browser that a test has already destroyed does nothing.
    void TearDown() override
    {
        browser.reset();
        palette.reset();
        HostTest::TearDown();
    }

    // Looks the page up anew on each call, because which page the host reports changes as browsers
    // come and go. Without one it throws, so a caller never holds a null page.
    Emulator::InProcessBrowser& Page()
    {
        Emulator::InProcessBrowser* page = host.browsers.GetInProcessBrowser();
        if (page == nullptr)
            throw std::runtime_error("no in-process page");
        return *page;
    }

    std::unique_ptr<DG::Palette> palette;
    std::unique_ptr<DG::Browser> browser;
};

TEST_F(InProcessBrowserTest, CallsReturnTheValueOrTheRaisedErrorText)
{
    struct Case {
        const char* description;
        const char* object;
        const char* function;
        const char* argument;
        bool ok;
        std::string error;
    };
    const Case cases[] = {
        {"plain call", "API", "Echo", "[1]", true, ""},
        {"unknown object", "Other", "Echo", "1", false, "Unknown object Other."},
        {"unknown function", "API", "Missing", "1", false, "Unknown function API.Missing."},
        {"host cast error", "API", "Cast", "1", false, "Bad cast."},
        {"host null reference", "API", "Deref", "[]", false, "Null reference."},
        {"standard exception", "API", "Std", "1", false, "plain failure"},
        {"anything else", "API", "Odd", "1", false, "Unknown error."},
    };
    // Echo hands its argument back, so the argument column doubles as the expected value. For
    // failing rows just the flag and the text are compared.
    for (const Case& c : cases) {
        Emulator::InProcessBrowser::CallResult result =
            Page().Call(c.object, c.function, Emulator::JSValueFromJSON(c.argument));
        EXPECT_EQ(result.ok, c.ok) << c.description;
        EXPECT_EQ(result.error, c.error) << c.description;
        if (c.ok) {
            EXPECT_EQ(Emulator::JSValueToJSON(result.value), c.argument) << c.description;
        }
    }
}

TEST_F(InProcessBrowserTest, CallsFromAnotherThreadAreRefused)
{
    Emulator::InProcessBrowser::CallResult result;
    std::thread worker([&] { result = Page().Call("API", "Echo", Emulator::JSValueFromJSON("1")); });
    // Joining before the checks makes the worker's write to result visible here and keeps the two
    // threads from touching it at once.
    worker.join();
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.empty());
}

TEST_F(InProcessBrowserTest, BrowserRecordsUrlsAndScriptsOfTheMainThreadOnly)
{
    browser->LoadURL("https://app.example/");
    browser->SetContextMenuEnabled(false);
    EXPECT_EQ(browser->GetURL().ToUtf8(), "https://app.example/");
    EXPECT_EQ(Page().GetURL().ToUtf8(), "https://app.example/");
    EXPECT_FALSE(Page().IsContextMenuEnabled());
    ASSERT_EQ(host.browsers.GetLoadedURLs().size(), 1u);

    // Starts as true, so the false expected below can only come from the refused call.
    bool workerAnswer = true;
    std::thread worker([&] { workerAnswer = browser->ExecuteJS("FromWorker()"); });
    // The worker finishes before the main thread's script runs, which leaves FromMain() as the one
    // recorded script and the worker's call as the one violation.
    worker.join();
    EXPECT_TRUE(browser->ExecuteJS("FromMain()"));
    EXPECT_FALSE(workerAnswer) << "the browser item is the main thread's";
    EXPECT_EQ(host.browsers.GetExecutedJS(), std::vector<GS::UniString>{"FromMain()"});
    const std::vector<Emulator::ThreadViolation> violations = host.calls.TakeThreadViolations();
    ASSERT_EQ(violations.size(), 1u);
    EXPECT_EQ(violations[0].operation, "DG::Browser::ExecuteJS");
    host.browsers.ClearExecutedJS();
    EXPECT_TRUE(host.browsers.GetExecutedJS().empty());
}

TEST_F(InProcessBrowserTest, TheInProcessPageIsForgottenWithItsBrowser)
{
    EXPECT_NE(host.browsers.GetInProcessBrowser(), nullptr);
    browser.reset();
    EXPECT_EQ(host.browsers.GetInProcessBrowser(), nullptr);
}

TEST_F(InProcessBrowserTest, AFactoryDecidesTheEngineOfNewBrowsers)
{
    // Refuses scripts and objects and counts loads, which tells its answers apart from those of
    // the in-process page.
    struct SilentEngine : DG::BrowserEngine {
        int loads = 0;
        void LoadURL(const GS::UniString&) override { ++loads; }
        void SetContextMenuEnabled(bool) override {}
        bool RegisterAsynchJSObject(const GS::Ref<DG::JSObject>&) override { return false; }
        bool ExecuteJS(const GS::UniString&) override { return false; }
    };
    auto engine = std::make_shared<SilentEngine>();
    // The lambda holds a shared copy of the pointer, so the test and the new browser use one
    // engine and the addresses can be compared. The fixture's browser was built earlier and keeps
    // its own engine.
    host.browsers.SetBrowserEngineFactory([engine](DG::BrowserBase&) { return engine; });
    DG::Browser other(*palette, 2);
    EXPECT_EQ(&Emulator::FrameworkAccess::GetEngine(other), engine.get());
    EXPECT_EQ(host.browsers.GetInProcessBrowser(), nullptr) << "the newest browser has another engine";
    other.LoadURL("https://other.example/");
    EXPECT_EQ(engine->loads, 1);
    EXPECT_FALSE(other.ExecuteJS("X()"));
    EXPECT_EQ(host.browsers.GetExecutedJS().size(), 1u) << "recorded whatever the engine answers";
}

}  // namespace
