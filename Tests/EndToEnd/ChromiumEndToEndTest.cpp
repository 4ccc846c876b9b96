// The add-on module with the reference web app in real Chromium: the page calls the host, follows
// the host's selection, and a page of another origin is refused.
#include "EndToEndSupport.hpp"

#include "Browser/Chromium/ChromiumProcess.hpp"

#include <csignal>

namespace {

using nlohmann::json;

// The component text the add-on gives for an element.
json Component(const Emulator::Element& element)
{
    return json{{"ifcGuid", Emulator::IfcGuidFromGuid(element.guid)}, {"name", element.id.ToUtf8()}};
}

json Components(const json& texts)
{
    json parsed = json::array();
    for (const json& text : texts)
        parsed.push_back(json::parse(text.get<std::string>()));
    return parsed;
}

TEST_F(EndToEndTest, WebAppDrivesTheHostThroughTheAddOn)
{
    AddElements(3);
    const Emulator::Element first = host.model.GetProject().elements[0];
    const Emulator::Element second = host.model.GetProject().elements[1];
    OpenPalette();
    ASSERT_FALSE(HasFatalFailure());

    EXPECT_EQ(Eval("DORNAPI.GetApplicationInfo()"), json("en," + serviceURL + "/,0.44.0.58128,23"));

    // Highlighting makes the elements the host's selection, which the page reads back.
    const std::string firstIfc = Emulator::IfcGuidFromGuid(first.guid);
    EXPECT_EQ(Eval("DORNAPI.HighlightElements(['" + firstIfc + "', '', 7])"), json(true));
    EXPECT_EQ(host.model.GetSelection(), std::vector<API_Guid>{first.guid});
    EXPECT_EQ(Components(Eval("DORNAPI.GetSelectedElements()")), json::array({Component(first)}));

    // Following the selection: the user selects in the host, the page hears of it and fetches it.
    EXPECT_EQ(Eval("DORNAPI.AddComponent(true)"), json(true));
    ASSERT_EQ(Eval("window.selectionSeen = DornavelApp.nextSelection(); 0"), json(0));
    host.UserSelect({second.guid});
    EXPECT_EQ(Components(Eval("selectionSeen")), json::array({Component(second)}));
    const std::string updates = "calledBack.filter(name => name === 'UpdateSelectedElements').length";
    const json updatesSoFar = Eval(updates);
    EXPECT_EQ(updatesSoFar, json(1));

    // Not following: a selection change sends nothing (call-backs reach the page in order, so the
    // count read after the change would include one).
    EXPECT_EQ(Eval("DORNAPI.AddComponent(false)"), json(true));
    host.UserSelect({first.guid});
    EXPECT_EQ(Eval(updates), updatesSoFar);
}

TEST_F(EndToEndTest, PageOfAnotherOriginIsRefused)
{
    OpenPalette();
    ASSERT_FALSE(HasFatalFailure());
    OtherOrigin().AddPage("/caller.html", R"(<!DOCTYPE html><script>
DORNAPI.AlertAPI('from elsewhere').then(v => parent.postMessage(['resolved', v], '*'),
                                         e => parent.postMessage(['rejected', e.message], '*'));
</script>)");
    const json answer = Eval(R"(new Promise(resolve => {
        addEventListener('message', event => resolve(event.data), {once: true});
        const frame = document.createElement('iframe');
        frame.src = ')" + OtherOrigin().GetBaseURL() +
                             R"(caller.html';
        document.body.appendChild(frame);
    }))");
    EXPECT_EQ(answer, json::array({"rejected", "Calls are accepted only from the web application's origin."}));
    EXPECT_TRUE(host.ui.alerts.empty()) << "the refused call must not reach the host";
    EXPECT_EQ(page->GetRefusedCallCount(), 1);
}

TEST_F(EndToEndTest, ThePaletteShownAfterItsPageCrashedShowsTheWebAppAgain)
{
    OpenPalette();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Eval("DORNAPI.AddComponent(true)"), json(true));
    // Only this program's browser: its renderers.
    const std::vector<pid_t> renderers = ChromiumTesting::RendererProcesses(page->GetProcess()->GetPid());
    for (pid_t renderer : renderers)
        ::kill(renderer, SIGKILL);
    ASSERT_TRUE(page->GetProcess()->WaitUntil([&] { return !page->IsUsable(); }, std::chrono::seconds(20)));
    ASSERT_TRUE(ChromiumTesting::WaitUntilGone(renderers, std::chrono::seconds(20)));
    const Emulator::ChromiumBrowser::Evaluation call = page->Evaluate("DORNAPI.GetApplicationInfo()");
    EXPECT_FALSE(call.ok);
    EXPECT_EQ(call.error, "the browser is not usable: the page crashed");

    // Hiding and showing the palette as the user would: the menu command, twice.
    ASSERT_EQ(host.ChooseMenuItem(32500, 1), NoError);
    ASSERT_EQ(host.ChooseMenuItem(32500, 1), NoError);
    ASSERT_TRUE(page->WaitForLoad()) << page->GetState();
    EXPECT_EQ(Eval("DORNAPI.GetApplicationInfo()"), json("en," + serviceURL + "/,0.44.0.58128,23"));
    EXPECT_EQ(Eval("typeof calledBack"), json("object")) << "the web application itself";
    // The add-on's own state lives on: the selection is still followed, in the fresh page.
    ASSERT_EQ(Eval("window.selectionSeen = DornavelApp.nextSelection(); 0"), json(0));
    host.UserSelect({});
    EXPECT_EQ(Eval("selectionSeen"), json::array());
}

}  // namespace
