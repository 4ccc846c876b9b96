// Modal dialogs, alerts and file dialogs answered from the script of answers set in advance, and
// what each of them showed.
#include "HostFixture.hpp"

namespace {

using Emulator::DialogAnswer;
using Emulator::DialogStep;

// The item numbers given here are the ones the constructor binds, the scripted steps name and the
// recorded clicks contain.
constexpr GSResID NameDialogId = 32510;  // OK 1, Cancel 2, edit 3, label 4 (Resources/Dornavel.rsrc)

// A dialog as add-ons write them: OK closes it accepted unless the name is taken (then an alert,
// and it stays open), Cancel closes it cancelled; the name is kept on an accepted close.
class NameDialog : public DG::ModalDialog,
                   public DG::PanelObserver,
                   public DG::ButtonItemObserver,
                   public DG::CompoundItemObserver {
public:
    // Binds items 1 to 3 only. The label, item 4, gets no object, and a later test relies on it
    // being recorded all the same.
    NameDialog() : DG::ModalDialog(1, NameDialogId, 1), ok(*this, 1), cancel(*this, 2), name(*this, 3)
    {
        // Two separate attachments: the dialog observes itself for close requests and its items
        // for clicks. The destructor undoes both in reverse order, while the items still exist.
        Attach(*this);
        AttachToAllItems(*this);
    }
    ~NameDialog() override
    {
        DetachFromAllItems(*this);
        Detach(*this);
    }

    void ButtonClicked(const DG::ButtonClickEvent& event) override
    {
        // Recorded by resource number before anything is decided, so a refused OK also leaves a 1
        // in the list.
        clicks.push_back(event.GetSource()->GetIndex());
        if (event.GetSource() == &ok) {
            // The alert closes nothing. Without a PostCloseRequest the dialog goes on running, and
            // the following scripted steps reach it.
            if (name.GetText() == "taken")
                DG::InformationAlert("The name is taken.", "", "OK");
            else
                PostCloseRequest(Accept);
        } else if (event.GetSource() == &cancel) {
            PostCloseRequest(Cancel);
        }
    }
    // Asked before a close takes effect. The flag is written only to refuse; otherwise it keeps
    // the value it came with.
    void PanelCloseRequested(const DG::PanelCloseRequestEvent& event, bool* accepted) override
    {
        if (refuseCloses) {
            *accepted = false;
            // Returning here also skips the copy below, so a refused close leaves result empty.
            return;
        }
        // The name is copied only for an accepted close, which is why the cancelled cases expect
        // an empty result even after "Width" was typed.
        if (event.IsAccepted())
            result = name.GetText();
    }

    DG::Button ok;
    DG::Button cancel;
    DG::TextEdit name;
    std::vector<Int16> clicks;
    GS::UniString result;
    bool refuseCloses = false;
};

class DialogScriptTest : public HostTest {};

TEST_F(DialogScriptTest, ScriptedStepsReachTheDialogsObserversInTurn)
{
    // One script and what it must leave behind: the return value of Invoke, the kept name, the
    // buttons clicked in order and the number of alerts.
    struct Case {
        const char* description;
        DialogAnswer answer;
        bool accepted;
        const char* name;
        std::vector<Int16> clicks;
        std::size_t alerts;
    };
    // A step holds its kind, an item number and a text. In "a refused name, then another", the
    // first Accept clicks OK on "taken" and raises one alert; "Depth" is typed over it and the
    // second Accept closes, giving clicks {1, 1} and the name "Depth". Steps that type with item 0
    // reach the dialog's edit as well.
    const Case cases[] = {
        {"text and Enter", DialogAnswer::Text("Width"), true, "Width", {1}, 0},
        {"Escape", DialogAnswer::Cancelled(), false, "", {}, 0},
        {"the Cancel button", {{{DialogStep::Type, 3, "Width"}, {DialogStep::Click, 2, ""}}}, false, "", {2}, 0},
        // The dialog refuses the taken name and stays open; the next steps still reach it.
        {"a refused name, then another",
         {{{DialogStep::Type, 0, "taken"},
           {DialogStep::Accept, 0, ""},
           {DialogStep::Type, 0, "Depth"},
           {DialogStep::Accept, 0, ""}}},
         true,
         "Depth",
         {1, 1},
         1},
        // Steps run out while the dialog is open: the user gives up with Escape.
        {"a refused name and nothing more", DialogAnswer::Text("taken"), false, "", {1}, 1},
    };
    for (const Case& c : cases) {
        // The alerts are counted per case, so the records of the case before must go first, and
        // the answer can be added only after that.
        host.ui.Reset();
        host.ui.dialogAnswers.push_back(c.answer);
        NameDialog dialog;
        EXPECT_EQ(dialog.Invoke(), c.accepted) << c.description;
        EXPECT_EQ(dialog.GetResult(), c.accepted ? DG::ModalDialog::Accept : DG::ModalDialog::Cancel) << c.description;
        EXPECT_EQ(dialog.result.ToUtf8(), c.name) << c.description;
        EXPECT_EQ(dialog.clicks, c.clicks) << c.description;
        EXPECT_EQ(host.ui.alerts.size(), c.alerts) << c.description;
        // One dialog takes one whole answer, including an answer whose steps ran out before the
        // dialog was closed.
        EXPECT_TRUE(host.ui.dialogAnswers.empty()) << c.description << ": the answer is taken";
    }
}

TEST_F(DialogScriptTest, WithoutAnAnswerTheDialogIsCancelledAndWhatItShowedIsRecorded)
{
    {
        // Run before any answer is queued, so this dialog is cancelled. The inner scopes destroy
        // both dialogs before the records are read, so the records cannot depend on living
        // dialogs.
        NameDialog dialog;
        dialog.name.SetText("prefilled");
        EXPECT_FALSE(dialog.Invoke());
    }
    host.ui.dialogAnswers.push_back(DialogAnswer::Text("Width"));
    {
        NameDialog dialog;
        EXPECT_TRUE(dialog.Invoke());
    }
    ASSERT_EQ(host.ui.dialogs.size(), 2u);
    const Emulator::ShownDialog& first = host.ui.dialogs[0];
    EXPECT_EQ(first.resourceId, NameDialogId);
    EXPECT_EQ(first.title.ToUtf8(), "New Property Name");
    EXPECT_FALSE(first.accepted);
    ASSERT_EQ(first.items.size(), 4u) << "every item of the layout";
    EXPECT_EQ(first.items[0].kind, "button");
    EXPECT_EQ(first.items[0].text.ToUtf8(), "OK");
    EXPECT_EQ(first.items[1].text.ToUtf8(), "Cancel");
    EXPECT_EQ(first.items[2].kind, "edit");
    EXPECT_EQ(first.items[2].text.ToUtf8(), "prefilled");
    EXPECT_EQ(first.items[3].kind, "text");
    EXPECT_EQ(first.items[3].text.ToUtf8(), "Name of the new property:") << "a label the dialog made no item for";
    EXPECT_TRUE(host.ui.dialogs[1].accepted);
    // The text is the one typed during the run, so the record shows the state at the end and not
    // at the opening.
    EXPECT_EQ(host.ui.dialogs[1].items[2].text.ToUtf8(), "Width");
}

TEST_F(DialogScriptTest, EscapeClosesADialogThatRefusesToClose)
{
    host.ui.dialogAnswers.push_back(DialogAnswer::Text("Width"));
    NameDialog dialog;
    // OK is clicked and a close is posted, but the observer refuses it. The script has no more
    // steps, and the final Escape ends the run despite the refusal, so Invoke returns false
    // instead of hanging.
    dialog.refuseCloses = true;
    EXPECT_FALSE(dialog.Invoke());
    EXPECT_EQ(dialog.clicks, std::vector<Int16>{1});
}

TEST_F(DialogScriptTest, MisusedDialogsAndItemsAreRecorded)
{
    NameDialog dialog;
    dialog.PostCloseRequest(DG::ModalDialog::Accept);
    // Item 3 is the edit, so binding a button to it is the second misuse. The first is the close
    // request posted to a dialog that is not running.
    DG::Button notAButton(dialog, 3);
    const std::vector<Emulator::Misuse> misuses = host.calls.TakeMisuses();
    ASSERT_EQ(misuses.size(), 2u);
    EXPECT_EQ(misuses[0].operation, "DG::ModalDialog::PostCloseRequest");
    EXPECT_EQ(misuses[1].operation, "DG::Button::Button");
    EXPECT_NE(misuses[1].reason.find("is a edit, not a button"), std::string::npos) << misuses[1].reason;
}

TEST_F(DialogScriptTest, AlertsAnswerOnlyWithTheirOwnButtons)
{
    // The answers are used in turn. The 2 fits the alert with two buttons; the 3 is beyond the
    // single button of the next and becomes 1; the third alert finds none left and also gets 1.
    host.ui.alertAnswers = {2, 3};
    EXPECT_EQ(DG::InformationAlert("Two buttons", "", "OK", "Cancel"), 2);
    EXPECT_EQ(DG::InformationAlert("One button", "", "OK"), 1) << "an answer beyond its buttons";
    EXPECT_EQ(DG::InformationAlert("Default", "", "OK"), 1);
}

TEST_F(DialogScriptTest, FileDialogsShowTheirFiltersAndTakeTheScriptedChoice)
{
    FTM::FileTypeManager manager("MapFileManager");
    const FTM::FileType xml(nullptr, "xml", 0, 0);
    // Looked up before it is added, to show that the type found further down is there because of
    // AddType.
    EXPECT_EQ(manager.FindMatchingTypeInGroup(xml, FTM::FileTypeManager::GetRootGroup()), FTM::UnknownType);
    const FTM::TypeID type = manager.AddType(xml, FTM::FileTypeManager::GetRootGroup());
    ASSERT_NE(type, FTM::UnknownType);
    // Another manager, with the extension in capitals, finds the same ID, so what counts is
    // neither the manager's name nor the letter case.
    EXPECT_EQ(FTM::FileTypeManager("Other").FindMatchingTypeInGroup(FTM::FileType("XML", "XML", 0, 0),
                                                                    FTM::FileTypeManager::GetRootGroup()),
              type)
        << "types are the host's, extensions compared without case";

    // A path is a chosen file and nullopt a dialog the user cancels. The third pass of the loop
    // finds no answer left and ends like a cancelled one.
    host.ui.fileDialogAnswers = {std::string("/data/map.xml"), std::nullopt};
    for (const bool expectChosen : {true, false, false}) {
        DG::FileDialog dialog(DG::FileDialog::OpenFile);
        // A rejected type takes up no place: the filter added next has index 0, index 1 does not
        // exist, and one filter is recorded.
        EXPECT_FALSE(dialog.AddFilter(type + 100)) << "an unknown type";
        ASSERT_TRUE(dialog.AddFilter(type));
        EXPECT_TRUE(dialog.SetFilterText(0, "Property Mapping File"));
        EXPECT_FALSE(dialog.SetFilterText(1, "no such filter"));
        EXPECT_EQ(dialog.Invoke(), expectChosen);
        // Asserted, so that the selection is read only if its count is as expected. With no
        // selection even index 0 is out of range and throws.
        ASSERT_EQ(dialog.GetSelectionCount(), expectChosen ? 1u : 0u);
        if (expectChosen)
            EXPECT_EQ(dialog.GetSelectedFile(0).ToDisplayText().ToUtf8(), "/data/map.xml");
        else
            EXPECT_THROW(dialog.GetSelectedFile(0), GS::IndexOutOfRangeException);
    }
    // Cancelled dialogs are recorded as well, with their filters but no chosen file.
    ASSERT_EQ(host.ui.fileDialogs.size(), 3u);
    const Emulator::ShownFileDialog& shown = host.ui.fileDialogs[0];
    EXPECT_EQ(shown.kind, "open");
    ASSERT_EQ(shown.filters.size(), 1u);
    EXPECT_EQ(shown.filters[0].text.ToUtf8(), "Property Mapping File");
    EXPECT_EQ(shown.filters[0].extensions.ToUtf8(), "xml");
    EXPECT_EQ(shown.chosen, std::optional<std::string>("/data/map.xml"));
    EXPECT_FALSE(host.ui.fileDialogs[1].chosen.has_value());
}

}  // namespace
