// The property-name dialog behind "SetNewPropertyName": a new name, never one of the existing.
#include "AddOnFixture.hpp"

namespace {

using namespace AddOnTesting;
using Emulator::DialogAnswer;
using Emulator::DialogStep;

// Each test scripts the dialog answers before the call, because the dialog is run and answered
// while the API call is still in progress.
class PropertyNameDialogTest : public AddOnTest {};

TEST_F(PropertyNameDialogTest, TheUserTypesANameThatIsNotTaken)
{
    // One dialog run: the scripted steps, the string the call must return and how many alerts it
    // must raise on the way.
    struct Case {
        const char* description;
        DialogAnswer answer;
        const char* result;
        std::size_t alerts;
    };
    // Names are typed into item 3; a click on item 1 submits and one on item 2 cancels. Giving up
    // after a taken name returns the empty string, just as cancelling does.
    const Case cases[] = {
        {"a new name", DialogAnswer::Text("Depth"), "Depth", 0},
        {"another letter case is another name", DialogAnswer::Text("width"), "width", 0},
        {"cancelled", {{{DialogStep::Type, 3, "Depth"}, {DialogStep::Click, 2, ""}}}, "", 0},
        {"closed with Escape", DialogAnswer::Cancelled(), "", 0},
        {"an empty name", DialogAnswer::Accepted(), "", 0},
        // The taken name is told and the dialog stays open for the next one.
        {"a taken name, then a new one",
         {{{DialogStep::Type, 3, "Width"},
           {DialogStep::Click, 1, ""},
           {DialogStep::Type, 3, "Height2"},
           {DialogStep::Click, 1, ""}}},
         "Height2",
         1},
        {"a taken name, then given up", DialogAnswer::Text("Height"), "", 1},
    };
    for (const Case& c : cases) {
        // Alerts and dialogs are counted per case, so those of the previous case have to go first.
        host.ui.Reset();
        host.ui.dialogAnswers.push_back(c.answer);
        // Empty texts and non-texts are left out of the existing names.
        const CallResult result = CallApi("SetNewPropertyName", Js(R"(["Width", "", 3, "Height"])"));
        // The type prefix stays even when the name is empty: a cancelled dialog must give exactly
        // "string:", not a missing value.
        EXPECT_EQ(Describe(result), std::string("string:") + c.result) << c.description;
        ASSERT_EQ(host.ui.alerts.size(), c.alerts) << c.description;
        if (c.alerts > 0) {
            EXPECT_EQ(host.ui.alerts[0].largeText.ToUtf8(), "The property name exists.") << c.description;
            EXPECT_TRUE(host.ui.alerts[0].smallText.IsEmpty()) << c.description;
            EXPECT_EQ(host.ui.alerts[0].buttons, GS::Array<GS::UniString>{"Ok"}) << c.description;
        }
        // A taken name must not open a second dialog: the retry case types two names and still
        // counts one.
        ASSERT_EQ(host.ui.dialogs.size(), 1u) << c.description;
        EXPECT_EQ(host.ui.dialogs[0].resourceId, 32510) << c.description;
    }
    EXPECT_TRUE(host.calls.GetMisuses().empty());
}

TEST_F(PropertyNameDialogTest, TheGermanHostGetsTheSameEnglishMessage)
{
    host.environment.SetLanguage("GER");
    // The typed name is the only existing one, so the alert is certain to appear; the call's
    // result is not looked at here.
    host.ui.dialogAnswers.push_back(DialogAnswer::Text("Width"));
    CallApi("SetNewPropertyName", Js(R"(["Width"])"));
    EXPECT_EQ(AlertTexts(), std::vector<std::string>{"The property name exists."});
}

}  // namespace
