// Who may call the host through Chromium, and who hears back: replies go to the very document that
// called, call-backs only to the web application's page, and the application's origin is the one
// the browser computes (a file: application is its one file).
#include "ChromiumTestSupport.hpp"

#include <nlohmann/json.hpp>

#include <atomic>
#include <fstream>
#include <thread>

namespace {

using nlohmann::json;

const char* const RefusedText = "Calls are accepted only from the web application's origin.";

// The script object "Probe": Echo answers its argument; Slow answers "secret-" and its argument
// once `slowUntil` holds (at most ten seconds), keeping the host busy as a long operation would.
struct Probe {
    GS::Ref<DG::JSObject> object = GS::NewRef<DG::JSObject>(GS::UniString("Probe"));
    std::function<bool()> slowUntil = [] { return true; };
    int slowCalls = 0;

    Probe()
    {
        object->AddItem(
            GS::NewRef<DG::JSFunction>(GS::UniString("Echo"), [](DG::JSBaseRef argument) { return argument; }));
        object->AddItem(GS::NewRef<DG::JSFunction>(GS::UniString("Slow"), [this](DG::JSBaseRef argument) {
            ++slowCalls;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!slowUntil() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            const GS::UniString text = GS::StaticCast<DG::JSValue>(argument)->GetString();
            return DG::JSBaseRef(GS::NewRef<DG::JSValue>(GS::UniString("secret-") + text));
        }));
    }
};

class ChromiumCallers : public ChromiumTest {
protected:
    void SetUp() override
    {
        ChromiumTest::SetUp();
        if (HasFatalFailure())
            return;
        server = ChromiumTesting::StartServer();
        server->AddPage("/app.html", R"(<!DOCTYPE html><script>
window.callBacks = 0;
function UpdateSelectedElements() { ++window.callBacks; }
</script><p>the web application</p>)");
    }

    // Loads `url` with Probe registered after it, as the add-on does.
    void Open(const std::string& url)
    {
        page = OpenPage();
        page->LoadURL(GS::UniString(url));
        ASSERT_TRUE(page->RegisterAsynchJSObject(probe.object));
        ASSERT_TRUE(page->WaitForLoad()) << page->GetState();
    }

    json Eval(const std::string& expression) { return ChromiumTesting::Evaluate(*page, expression); }

    // Navigates the page's main frame itself, as a page would, and waits for the new document.
    void NavigatePageTo(const std::string& url)
    {
        const int loads = page->GetLoadCount();
        Eval("location.href = " + json(url).dump() + "; 0");
        ASSERT_TRUE(page->WaitForLoadCount(loads + 1)) << url;
    }

    std::unique_ptr<Emulator::StaticFileServer> server;
    std::unique_ptr<Emulator::ChromiumBrowser> page;
    Probe probe;
};

TEST_F(ChromiumCallers, RepliesInFlightDoNotFollowThePageToAnotherSite)
{
    // Another site, so another renderer process, whose contexts may reuse the numeric ids.
    auto foreign = ChromiumTesting::StartServer();
    constexpr int calls = 4;
    foreign->AddPage("/foreign.html", R"(<!DOCTYPE html><script>
window.outcomes = Promise.all([1, 2, 3, 4].map(i => Probe.Echo('foreign').then(
    v => 'resolved: ' + JSON.stringify(v), e => 'rejected: ' + e.message)));
</script>)");
    const std::string foreignURL = "http://localhost:" + std::to_string(foreign->GetPort()) + "/foreign.html";
    Open(server->GetBaseURL() + "app.html");
    // The host answers the slow calls only once the foreign page has made calls of its own, which
    // a reply sent by the context's number would settle. A thread of the test looks, as the main
    // thread is busy in the slow calls.
    std::atomic<bool> foreignCalled{false};
    std::thread watcher([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!foreignCalled && std::chrono::steady_clock::now() < deadline) {
            const Emulator::ChromiumBrowser::Evaluation seen = page->Evaluate("typeof outcomes");
            foreignCalled = seen.ok && seen.value == "\"object\"";
        }
    });
    probe.slowUntil = [&] { return foreignCalled.load(); };
    const int loads = page->GetLoadCount();
    ASSERT_EQ(Eval("for (let i = 1; i <= 4; ++i) Probe.Slow('' + i);"
                   "location.href = " +
                   json(foreignURL).dump() + "; 0"),
              json(0));
    ASSERT_TRUE(page->WaitForLoadCount(loads + 1));
    watcher.join();
    ASSERT_TRUE(foreignCalled) << "the foreign page did not call";

    const json outcomes = Eval("outcomes");
    ASSERT_TRUE(outcomes.is_array()) << outcomes;
    for (const json& outcome : outcomes)
        EXPECT_EQ(outcome, std::string("rejected: ") + RefusedText) << "the foreign page got: " << outcomes;
    EXPECT_EQ(probe.slowCalls, calls);
    EXPECT_EQ(page->GetDroppedReplyCount(), calls) << "every answer of the old page was dropped";
    EXPECT_EQ(page->GetRefusedCallCount(), calls);
}

TEST_F(ChromiumCallers, CallBacksReachOnlyTheWebApplicationsPage)
{
    auto foreign = ChromiumTesting::StartServer();
    foreign->AddPage("/foreign.html", R"(<!DOCTYPE html><script>
window.callBacks = 0;
function UpdateSelectedElements() { ++window.callBacks; }
</script>)");
    Open(server->GetBaseURL() + "app.html");
    EXPECT_TRUE(page->ExecuteJS(GS::UniString("UpdateSelectedElements()")));
    EXPECT_EQ(Eval("callBacks"), json(1));

    NavigatePageTo(foreign->GetBaseURL() + "foreign.html");
    EXPECT_FALSE(page->ExecuteJS(GS::UniString("UpdateSelectedElements()")));
    EXPECT_EQ(Eval("callBacks"), json(0)) << "a foreign page defining the function hears nothing";
    EXPECT_EQ(page->GetDroppedCallBackCount(), 1);

    NavigatePageTo(server->GetBaseURL() + "app.html");
    EXPECT_TRUE(page->ExecuteJS(GS::UniString("UpdateSelectedElements()")));
    EXPECT_EQ(Eval("callBacks"), json(1)) << "the web application's page hears again";
    EXPECT_EQ(page->GetDroppedCallBackCount(), 1);
}

TEST_F(ChromiumCallers, TheApplicationsOriginIsTheOneTheBrowserComputes)
{
    struct Case {
        const char* url;
        const char* origin;  // what the engine honours; empty: nobody
    };
    const Case cases[] = {
        {"HTTP://LocalHost:8080/a?b#c", "http://localhost:8080"},
        {"http://127.1:08080/", "http://127.0.0.1:8080"},  // short address, port with a leading zero
        {"http://127.0.0.1:80/", "http://127.0.0.1"},      // the default port is not written
        {"https://app.example.com:443/x", "https://app.example.com"},
        {"http://user:secret@127.0.0.1:81/", "http://127.0.0.1:81"},
        {"http://[0:0::1]:8000/", "http://[::1]:8000"},
        {R"(http://evil.test\@127.0.0.1:81/)", "http://evil.test"},  // the host ends at the backslash
        {"file:///srv/webapp/../webapp/index.html?x#y", "file:///srv/webapp/index.html"},
        {"about:blank", ""},
        {"data:text/html,<p>x</p>", ""},
        {"no url", ""},
    };
    page = OpenPage();
    for (const Case& c : cases) {
        page->LoadURL(GS::UniString(c.url));
        EXPECT_EQ(page->GetAppOrigin(), c.origin) << c.url;
    }
}

TEST_F(ChromiumCallers, ANonCanonicalApplicationURLIsHonoured)
{
    // The same server, spelt as nobody writes it.
    Open("http://127.1:0" + std::to_string(server->GetPort()) + "/app.html");
    EXPECT_EQ(Eval("Probe.Echo('hi')"), json("hi"));
    EXPECT_EQ(page->GetRefusedCallCount(), 0);
    EXPECT_TRUE(page->ExecuteJS(GS::UniString("UpdateSelectedElements()")));
    EXPECT_EQ(Eval("callBacks"), json(1));
}

TEST_F(ChromiumCallers, AFileApplicationIsLockedToItsOneFile)
{
    HostTesting::TemporaryFolder folder;
    std::ofstream(folder / "app.html") << R"(<!DOCTYPE html><script>
window.frameAnswer = new Promise(resolve => addEventListener('message', e => resolve(e.data)));
</script><iframe src="other.html"></iframe>)";
    std::ofstream(folder / "other.html") << R"(<!DOCTYPE html><script>
Probe.Echo('other').then(v => parent.postMessage('resolved', '*'),
                         e => parent.postMessage(e.message, '*'));
</script>)";
    Open("file://" + folder.Path() + "/app.html?x=1");
    EXPECT_EQ(Eval("frameAnswer"), json(RefusedText)) << "another local file in a frame is refused";
    EXPECT_EQ(Eval("Probe.Echo('app')"), json("app")) << "the application's own file is honoured";

    NavigatePageTo("file://" + folder.Path() + "/other.html");
    EXPECT_EQ(Eval("Probe.Echo('top').then(v => v, e => e.message)"), json(RefusedText))
        << "another local file at the top is refused too";
    EXPECT_EQ(page->GetRefusedCallCount(), 3) << "the frame, the other file's own call at the top, and ours";
}

}  // namespace
