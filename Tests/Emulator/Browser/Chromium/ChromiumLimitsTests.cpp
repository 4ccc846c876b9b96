// The Chromium engine under load and loss: a browser that stops reading never blocks the host,
// large answers arrive or fail clearly, nesting has one limit, and a page or a browser that dies
// fails what waits at once and comes back when the palette is shown again.
#include "ChromiumTestSupport.hpp"
#include "SanitizerBuild.hpp"

#include "Browser/Chromium/ChromiumProcess.hpp"
#include "Text/NestingLimit.hpp"

#include <nlohmann/json.hpp>

#include <csignal>
#include <thread>

namespace {

using nlohmann::json;

// The script object "Probe": Echo answers its argument, Quotes answers a text of N quotation
// marks (the character every layer of escaping doubles), Raise raises an error with the text given.
struct Probe {
    GS::Ref<DG::JSObject> object = GS::NewRef<DG::JSObject>(GS::UniString("Probe"));

    Probe()
    {
        object->AddItem(
            GS::NewRef<DG::JSFunction>(GS::UniString("Echo"), [](DG::JSBaseRef argument) { return argument; }));
        object->AddItem(GS::NewRef<DG::JSFunction>(GS::UniString("Quotes"), [](DG::JSBaseRef argument) {
            const Int32 count = GS::StaticCast<DG::JSValue>(argument)->GetInteger();
            return DG::JSBaseRef(GS::NewRef<DG::JSValue>(GS::UniString(std::string(std::size_t(count), '"'))));
        }));
        object->AddItem(GS::NewRef<DG::JSFunction>(GS::UniString("Raise"), [](DG::JSBaseRef argument) -> DG::JSBaseRef {
            throw std::runtime_error(GS::StaticCast<DG::JSValue>(argument)->GetString().ToUtf8());
        }));
    }
};

std::shared_ptr<Emulator::ChromiumProcess> StartOwnBrowser(Emulator::ChromiumOptions options)
{
    std::string error;
    std::shared_ptr<Emulator::ChromiumProcess> process = Emulator::ChromiumProcess::Start(options, &error);
    EXPECT_TRUE(process != nullptr) << error;
    return process;
}

class ChromiumLimits : public ChromiumTest {
protected:
    void SetUp() override
    {
        ChromiumTest::SetUp();
        if (HasFatalFailure())
            return;
        server = ChromiumTesting::StartServer();
        server->AddPage("/app.html", "<!DOCTYPE html><p>the web application</p>");
    }

    // A page of `browser` (the program's shared one when null) showing the app with Probe.
    std::unique_ptr<Emulator::ChromiumBrowser> Open(std::shared_ptr<Emulator::ChromiumProcess> browser = nullptr,
                                                    Emulator::ChromiumBrowser::ProcessSource source = {})
    {
        auto page =
            std::make_unique<Emulator::ChromiumBrowser>(browser ? browser : process, std::string(), std::move(source));
        page->LoadURL(GS::UniString(server->GetBaseURL() + "app.html"));
        EXPECT_TRUE(page->RegisterAsynchJSObject(probe.object));
        EXPECT_TRUE(page->WaitForLoad()) << page->GetState();
        return page;
    }

    static json Eval(Emulator::ChromiumBrowser& page, const std::string& expression)
    {
        return ChromiumTesting::Evaluate(page, expression);
    }

    std::unique_ptr<Emulator::StaticFileServer> server;
    Probe probe;
};

TEST_F(ChromiumLimits, ABrowserThatStopsReadingNeverBlocksTheHost)
{
    std::shared_ptr<Emulator::ChromiumProcess> own = StartOwnBrowser(ChromiumTesting::TestOptions());
    ASSERT_TRUE(own != nullptr);
    auto page = Open(own);
    constexpr std::size_t length = 16u << 20;  // far more than any pipe holds
    ASSERT_EQ(::kill(own->GetPid(), SIGSTOP), 0);
    // The host hands the message over and goes on while the browser reads nothing.
    const bool handedOver = page->ExecuteJS(GS::UniString("window.big = '" + std::string(length, 'x') + "'.length"));
    const std::size_t waiting = own->GetQueuedBytes();
    ASSERT_EQ(::kill(own->GetPid(), SIGCONT), 0);
    EXPECT_TRUE(handedOver);
    EXPECT_GT(waiting, 0u) << "the message was still waiting for the browser when the host went on";
    EXPECT_EQ(Eval(*page, "window.big"), json(length));
    EXPECT_EQ(own->GetQueuedBytes(), 0u);
}

TEST_F(ChromiumLimits, AFiftyMegabyteAnswerArrivesWhole)
{
    auto page = Open();
    // Sanitizer builds take their time over fifty million characters; the thread sanitizer's
    // takes eight million.
    const int length = HostTesting::UnderThreadSanitizer ? 8000000 : 50000000;
    const Emulator::ChromiumBrowser::Evaluation answer = page->Evaluate(
        "Probe.Quotes(" + std::to_string(length) + ").then(v => [v.length, /^\"*$/.test(v)])", std::chrono::minutes(3));
    ASSERT_TRUE(answer.ok) << answer.error;
    EXPECT_EQ(json::parse(answer.value), json::array({length, true}));
}

TEST_F(ChromiumLimits, ALongTextArrivesExactlyAlsoWhereItIsCutIntoParts)
{
    auto page = Open();
    // Texts of a few hundred thousand units go to the page in parts: a surrogate pair that would
    // straddle the end of a part, escapes, and text beyond ASCII come back as they went, and so do
    // the values that follow and the ASCII texts of the same length.
    const char* const texts[] = {
        // One text on two lines.
        ("'a'.repeat((1 << 18) - 1) + '\\u{1F600}' + '\"\\\\\\n\\u0001'.repeat(70000) + '\\u00e9'.repeat(300000) + "
         "'\\u{1F601}'"),
        "'a' + '\\u{1F600}'.repeat(1 << 18)",
        "'x'.repeat(1 << 18)",
        "'x'.repeat((1 << 18) + 1)",
        "'\\u00fc'.repeat((1 << 19) + 3)",
    };
    for (const char* text : texts) {
        const std::string expression =
            "(() => { const s = " + std::string(text) + "; return Probe.Echo(s).then(v => [v === s, v.length]); })()";
        const json answer = Eval(*page, expression);
        ASSERT_TRUE(answer.is_array()) << text << ": " << answer;
        EXPECT_EQ(answer[0], true) << text << ": " << answer;
        EXPECT_EQ(Eval(*page, "Probe.Echo([1, 'after']).then(v => v[1])"), json("after")) << text;
    }
}

TEST_F(ChromiumLimits, AnswersOfEverySizeArriveExactly)
{
    // A short answer travels inside the source of the function that settles the call, a longer one
    // as a protocol value: texts, arrays and errors of every length from nothing to well beyond a
    // few kilobytes arrive as they were, with every character that source or escaping could take
    // for something else.
    auto page = Open();
    const std::string expression = R"((async () => {
  const piece = '"\\\'\n\r\t\u0000\u0001\u2028\u2029*/</script>${x}`\u00e9\u{1F600}';
  const failed = [];
  for (const n of [0, 1, 10, 40, 50, 100, 150, 200, 400, 1000, 5000]) {
    const s = piece.repeat(n);
    if (await Probe.Echo(s) !== s) failed.push('text ' + n);
    const a = [s, n, [s], null, true, -0, 1.5, 'x'];
    const b = await Probe.Echo([...a, {k: s, [s]: n}]);
    if (JSON.stringify(b.slice(0, 8)) !== JSON.stringify(a) || !Object.is(b[5], -0)) failed.push('array ' + n);
    const o = b[8];
    if (Object.keys(o).length !== 2 || o.k !== s || o[s] !== n) failed.push('object ' + n);
    // An error's text ends at a NUL character in the host.
    const t = s.split('\u0000').join('');
    if (await Probe.Raise(t).then(() => 'resolved', e => e.message) !== t) failed.push('error ' + n);
  }
  return failed;
})())";
    EXPECT_EQ(Eval(*page, expression), json::array());
}

TEST_F(ChromiumLimits, AnAnswerTooLargeForThePageRejectsItsPromise)
{
    Emulator::ChromiumOptions options = ChromiumTesting::TestOptions();
    options.maxMessageBytes = 1u << 20;
    std::shared_ptr<Emulator::ChromiumProcess> own = StartOwnBrowser(options);
    ASSERT_TRUE(own != nullptr);
    auto page = Open(own);
    EXPECT_EQ(Eval(*page, "Probe.Quotes(2000000).then(v => 'resolved', e => e.message)"),
              json("The answer is too large for the page (more than 1048576 bytes)."));
    EXPECT_EQ(Eval(*page, "Probe.Quotes(3).then(v => v)"), json("\"\"\"")) << "the page goes on";
}

TEST_F(ChromiumLimits, TheDeepestValuePassesAndOneLevelMoreIsAClearError)
{
    auto page = Open();
    const std::string nest = "(n => { let v = 0; for (let i = 0; i < n; ++i) v = [v]; return v; })";
    const std::string depthOf = "(v => { let d = 0; while (Array.isArray(v)) { v = v[0]; ++d; } return d; })";
    const int limit = Emulator::MaxNestingDepth;
    EXPECT_EQ(Eval(*page, "Probe.Echo(" + nest + "(" + std::to_string(limit) + ")).then(" + depthOf + ")"),
              json(limit));
    for (int depth : {limit + 1, 100000})
        EXPECT_EQ(Eval(*page, "Probe.Echo(" + nest + "(" + std::to_string(depth) + ")).then(v => 'resolved', e => " +
                                  "e.message)"),
                  json("The value is nested too deeply (more than 100 levels)."))
            << depth;
}

TEST_F(ChromiumLimits, AKilledRendererFailsWhatWaitsAtOnceAndShowingOpensAFreshPage)
{
    // A browser of its own: its renderers are killed.
    std::shared_ptr<Emulator::ChromiumProcess> own = StartOwnBrowser(ChromiumTesting::TestOptions());
    ASSERT_TRUE(own != nullptr);
    auto page = Open(own);
    ASSERT_EQ(Eval(*page, "window.startedHere = 1"), json(1));

    // The renderer dies while the host waits for a Promise that would never settle.
    ASSERT_FALSE(ChromiumTesting::RendererProcesses(own->GetPid()).empty());
    std::vector<pid_t> killed;
    std::thread killer([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (page->Evaluate("window.waiting === true").value != "true" && std::chrono::steady_clock::now() < deadline)
            continue;
        killed = ChromiumTesting::RendererProcesses(own->GetPid());
        for (pid_t renderer : killed)
            ::kill(renderer, SIGKILL);
    });
    const Emulator::ChromiumBrowser::Evaluation waited =
        page->Evaluate("window.waiting = true, new Promise(() => {})", std::chrono::seconds(60));
    killer.join();
    EXPECT_FALSE(waited.ok);
    EXPECT_EQ(waited.error, "the page crashed");
    const Emulator::ChromiumBrowser::Evaluation later = page->Evaluate("1", std::chrono::seconds(60));
    EXPECT_FALSE(later.ok);
    EXPECT_EQ(later.error, "the browser is not usable: the page crashed") << "not a time-out";
    EXPECT_FALSE(page->ExecuteJS(GS::UniString("1")));

    // Every killed process is gone, so the browser knows it: a spare renderer killed with the
    // page's would otherwise be handed the fresh page.
    ASSERT_TRUE(ChromiumTesting::WaitUntilGone(killed, std::chrono::seconds(20)));
    page->PanelShown();
    ASSERT_TRUE(page->WaitForLoad()) << page->GetState();
    EXPECT_EQ(page->GetRevivalCount(), 1);
    EXPECT_EQ(page->GetURL(), server->GetBaseURL() + "app.html") << "the web application is loaded again";
    EXPECT_EQ(Eval(*page, "Probe.Echo('back').then(v => [typeof window.startedHere, v])"),
              json::array({"undefined", "back"}));
}

TEST_F(ChromiumLimits, ABrowserThatDiedIsReplacedByAFreshOneWhenShown)
{
    std::vector<std::shared_ptr<Emulator::ChromiumProcess>> started;
    auto source = [&started](std::string* error) {
        started.push_back(Emulator::ChromiumProcess::Start(ChromiumTesting::TestOptions(), error));
        return started.back();
    };
    std::shared_ptr<Emulator::ChromiumProcess> doomed = StartOwnBrowser(ChromiumTesting::TestOptions());
    ASSERT_TRUE(doomed != nullptr);
    auto page = Open(doomed, source);
    ::kill(doomed->GetPid(), SIGKILL);
    ASSERT_TRUE(doomed->WaitUntil([&] { return !doomed->IsAlive(); }, std::chrono::seconds(10)));
    EXPECT_FALSE(page->Evaluate("1").ok);

    page->PanelShown();
    ASSERT_EQ(started.size(), 1u) << "a fresh browser was started";
    ASSERT_TRUE(page->WaitForLoad()) << page->GetState();
    EXPECT_EQ(page->GetProcess(), started.front());
    EXPECT_EQ(Eval(*page, "Probe.Echo([1, 'a'])"), json::parse(R"([1, "a"])"));
    page->PanelShown();
    EXPECT_EQ(started.size(), 1u) << "a living page is kept";
    EXPECT_EQ(page->GetRevivalCount(), 1);
}

}  // namespace
