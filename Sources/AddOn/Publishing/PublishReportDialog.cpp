// The report dialog of the items that could not be published.
#include "PublishReportDialog.hpp"

#include "ACAPinc.hpp"
#include "Publishing/PublishingConstants.hpp"

namespace {

constexpr Int16 NameTabField = 1;
constexpr Int16 NameHeaderItem = 1;

}  // namespace

PublishReportDialog::PublishReportDialog(const GS::Array<GS::UniString>& titles, bool german, bool cancelled)
    : DG::ModalDialog(ACAPI_GetOwnResModule(), PublishReportDialogId, ACAPI_GetOwnResModule()),
      okButton(*this, PublishReportOkButtonIndex), messageText(*this, PublishReportMessageTextIndex),
      nameList(*this, PublishReportNameListIndex)
{
    // Registers for panel and item events; without the second call ButtonClicked would not hear
    // the OK button.
    Attach(*this);
    AttachToAllItems(*this);
    InitializeListView(titles, german, cancelled);
}

PublishReportDialog::~PublishReportDialog()
{
    // This body runs before the member controls are destroyed, so the dialog stops observing them
    // while they still exist.
    DetachFromAllItems(*this);
    Detach(*this);
}

// Rows are appended without clearing the list, so a second call would add its titles below the
// earlier ones.
void PublishReportDialog::InitializeListView(const GS::Array<GS::UniString>& titles, bool german, bool cancelled)
{
    if (cancelled)
        messageText.SetText(german ? PublishCancelledMessageGerman : PublishCancelledMessage);
    else
        messageText.SetText(german ? PublishReportMessageGerman : PublishReportMessage);

    // One column as wide as the list, under a header of one field that reads "Name".
    const Int16 width = nameList.GetWidth();
    nameList.SetTabFieldCount(1);
    nameList.SetTabFieldProperties(NameTabField, 0, width, DG::ListBox::Left, DG::ListBox::NoTruncate, false);
    // With the header not tied to the tab fields, its single item is given the same width
    // separately below.
    nameList.SetHeaderSynchron(false);
    nameList.SetHeaderItemCount(1);
    nameList.SetHeaderItemSize(NameHeaderItem, width);
    nameList.SetHeaderItemText(NameHeaderItem, PublishReportNameHeader);

    for (const GS::UniString& title : titles) {
        if (!nameList.AppendItem())
            break;
        // A new row goes to the end and rows count from 1, so the count just after appending is
        // its index: 1 for the first title, 2 for the second.
        nameList.SetTabItemText(nameList.GetItemCount(), NameTabField, title);
    }
}

void PublishReportDialog::ButtonClicked(const DG::ButtonClickEvent& event)
{
    if (event.GetSource() == &okButton)
        PostCloseRequest(Accept);
}
