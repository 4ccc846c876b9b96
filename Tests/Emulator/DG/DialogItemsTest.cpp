// Modal dialogs with list boxes: the script of answers reaches the dialog's button and the dialog's
// own handler closes it; what the user saw (labels, the list's header and rows) is recorded; items
// that do not match their resource, list fields out of range, and closes outside a run are misuses.
#include "HostFixture.hpp"

namespace {

using Emulator::DialogAnswer;

// A dialog laid out as resource 32520 of the add-on's resources: button, text, list.
class ReportLikeDialog : public DG::ModalDialog, public DG::ButtonItemObserver, public DG::CompoundItemObserver {
public:
    // The base dialog is constructed first and the three items after it, each tied to the dialog
    // by its one-based number in resource 32520. With closeOnClick false the handler still counts
    // clicks but never asks for a close, which gives the tests a dialog that stays open.
    explicit ReportLikeDialog(bool closeOnClick)
        : DG::ModalDialog(1, 32520, 1), button(*this, 1), text(*this, 2), list(*this, 3), closeOnClick(closeOnClick)
    {
        // Done in the body, when the member items already exist, so that clicks on the button
        // arrive at ButtonClicked.
        AttachToAllItems(*this);
        text.SetText("These could not be published.");
        list.SetTabFieldCount(1);
        // The single tab field runs from 0 to the list's full width. That is the furthest it may
        // reach: the last test ends a field one unit later and gets a misuse.
        list.SetTabFieldProperties(1, 0, list.GetWidth(), DG::ListBox::Left, DG::ListBox::NoTruncate, false);
        list.SetHeaderItemCount(1);
        list.SetHeaderItemText(1, "Name");
        for (const char* row : {"Roof Plan", "Section A-A"}) {
            list.AppendItem();
            // Rows count from one, so the count just after AppendItem is the number of the new
            // row: 1 for "Roof Plan", 2 for "Section A-A".
            list.SetTabItemText(list.GetItemCount(), 1, row);
        }
    }
    // A destructor's body runs before the members are destroyed, so the items still exist while
    // the observer is detached from them.
    ~ReportLikeDialog() override { DetachFromAllItems(*this); }

    void ButtonClicked(const DG::ButtonClickEvent& event) override
    {
        // Counted before the test of closeOnClick, so a click that closes nothing is seen too.
        ++clicks;
        if (closeOnClick && event.GetSource() == &button)
            PostCloseRequest(Accept);
    }

    DG::Button button;
    DG::LeftText text;
    DG::SingleSelListBox list;
    bool closeOnClick;
    int clicks = 0;
};

// Turns the recorded rows into UTF-8 strings, in the same order, so that a whole list can be
// compared with literals in one expectation.
std::vector<std::string> Rows(const Emulator::ShownItem& item)
{
    std::vector<std::string> rows;
    for (const GS::UniString& row : item.rows)
        rows.push_back(row.ToUtf8());
    return rows;
}

class DialogItemsTest : public HostTest {};

TEST_F(DialogItemsTest, EnterClicksTheFirstButtonAndTheDialogClosesItselfShowingItsListRows)
{
    // One accepting answer is one click on the first button. The handler then posts Accept, and
    // this is what makes Invoke return true.
    host.ui.dialogAnswers = {DialogAnswer::Accepted()};
    ReportLikeDialog dialog(true);
    EXPECT_TRUE(dialog.Invoke());
    EXPECT_EQ(dialog.clicks, 1);
    EXPECT_EQ(dialog.GetResult(), DG::ModalDialog::Accept);

    ASSERT_EQ(host.ui.dialogs.size(), 1u);
    const Emulator::ShownDialog& shown = host.ui.dialogs[0];
    EXPECT_EQ(shown.resourceId, 32520);
    EXPECT_EQ(shown.title.ToUtf8(), "Publishing");
    // Asserted because the lines below index the vector. Positions count from zero and resource
    // items from one, so items[2] is the item whose index is 3.
    ASSERT_EQ(shown.items.size(), 3u);
    EXPECT_EQ(shown.items[0].kind, "button");
    EXPECT_EQ(shown.items[0].text.ToUtf8(), "OK") << "the resource's title";
    EXPECT_EQ(shown.items[1].kind, "text");
    EXPECT_EQ(shown.items[1].text.ToUtf8(), "These could not be published.");
    EXPECT_EQ(shown.items[2].index, 3);
    EXPECT_EQ(shown.items[2].kind, "list");
    EXPECT_EQ(shown.items[2].text.ToUtf8(), "Name") << "the header";
    EXPECT_EQ(Rows(shown.items[2]), (std::vector<std::string>{"Roof Plan", "Section A-A"}));
    EXPECT_TRUE(shown.accepted);
    EXPECT_EQ(dialog.list.GetTabFields().at(0).endPos, dialog.list.GetWidth());
}

TEST_F(DialogItemsTest, WithoutAnAnswerTheUserClosesTheDialogWithoutClickingIt)
{
    // closeOnClick is true, yet no answer was set in advance, so no click arrives, the handler
    // never runs and Invoke returns false.
    ReportLikeDialog dialog(true);
    EXPECT_FALSE(dialog.Invoke());
    EXPECT_EQ(dialog.clicks, 0);
    ASSERT_EQ(host.ui.dialogs.size(), 1u);
    EXPECT_FALSE(host.ui.dialogs[0].accepted);
    EXPECT_EQ(host.ui.dialogs[0].items.at(2).rows.size(), 2u) << "seen all the same";
}

TEST_F(DialogItemsTest, ADialogThatStaysOpenIsClosedWithEscapeAndClosesOutsideItsRunAreMisuses)
{
    host.ui.dialogAnswers = {DialogAnswer::Accepted()};
    // The one answer clicks the button once, the handler asks for no close, and the script is then
    // used up. The dialog is therefore closed as refused, with the click still counted.
    ReportLikeDialog stays(false);
    EXPECT_FALSE(stays.Invoke()) << "the user gives up";
    EXPECT_EQ(stays.clicks, 1);
    EXPECT_TRUE(host.calls.TakeMisuses().empty()) << "a dialog may stay open after a click";
    stays.PostCloseRequest(DG::ModalDialog::Accept);
    // The earlier TakeMisuses emptied the record, so the one entry here can only come from the
    // PostCloseRequest made after Invoke had returned.
    const std::vector<Emulator::Misuse> misuses = host.calls.TakeMisuses();
    ASSERT_EQ(misuses.size(), 1u);
    EXPECT_EQ(misuses[0].operation, "DG::ModalDialog::PostCloseRequest");
}

TEST_F(DialogItemsTest, ARowOfSeveralTabFieldsShowsTheirTextsJoinedByTabs)
{
    // A plain dialog without observers is enough here: the rows are recorded even though no answer
    // is set and the run ends unaccepted.
    DG::ModalDialog dialog(1, 32520, 1);
    DG::SingleSelListBox list(dialog, 3);
    list.SetTabFieldCount(2);
    list.SetHeaderItemCount(2);
    list.SetHeaderItemText(1, "Name");
    list.SetHeaderItemText(2, "Reason");
    list.AppendItem();
    list.SetTabItemText(1, 1, "Roof Plan");
    list.SetTabItemText(1, 2, "not drawn");
    // Only field 2 of this row gets a text. Field 1 stays empty but keeps its place, so the row is
    // shown as "\tno name" with a leading tab.
    list.AppendItem();
    list.SetTabItemText(2, 2, "no name");
    EXPECT_FALSE(dialog.Invoke());
    ASSERT_EQ(host.ui.dialogs.size(), 1u);
    const Emulator::ShownItem& shown = host.ui.dialogs[0].items.at(2);
    EXPECT_EQ(shown.text.ToUtf8(), "Name\tReason");
    EXPECT_EQ(Rows(shown), (std::vector<std::string>{"Roof Plan\tnot drawn", "\tno name"}));
    EXPECT_EQ(list.GetTabItemText(1, 2).ToUtf8(), "not drawn");
    EXPECT_TRUE(list.GetTabItemText(3, 1).IsEmpty()) << "no such row";
}

TEST_F(DialogItemsTest, ItemsMustMatchTheirResourceAndListsTheirFields)
{
    // The reasons are compared as an ordered list, so the statements below must keep their order:
    // each misuse is expected where its statement stands.
    DG::ModalDialog dialog(1, 32520, 1);
    DG::LeftText textOnButton(dialog, 1);
    DG::Button buttonOnList(dialog, 3);
    DG::SingleSelListBox missing(dialog, 4);
    DG::SingleSelListBox list(dialog, 3);
    list.SetTabFieldCount(1);
    // The sum is an int, hence the cast back to Int16. With a list 360 wide the field would end at
    // 361, one past the edge.
    list.SetTabFieldProperties(1, 0, Int16(list.GetWidth() + 1), DG::ListBox::Left, DG::ListBox::NoTruncate);
    // Made before AppendItem, so row 1 is missing. After the append the row exists, and the next
    // call fails only for its tab field 2.
    list.SetTabItemText(1, 1, "no such row");
    list.AppendItem();
    list.SetTabItemText(1, 2, "no such tab field");
    DG::ModalDialog unknown(1, 32599, 1);
    // The missing resource is reported once for the dialog and its item together: the expected
    // list has a single entry for 32599.
    DG::SingleSelListBox withoutResource(unknown, 1);
    std::vector<std::string> reasons;
    for (const Emulator::Misuse& misuse : host.calls.TakeMisuses())
        reasons.push_back(misuse.reason);
    EXPECT_EQ(reasons, (std::vector<std::string>{
                           "item 1 of dialog 32520 is a button, not a text",
                           "item 3 of dialog 32520 is a list, not a button",
                           "dialog 32520 has no item 4",
                           "tab field 1 from 0 to 361 does not lie within the list's width 360",
                           "the list has no row 1",
                           "the list has no tab field 2",
                           "dialog resource 32599 does not exist",
                       }));
}

}  // namespace
