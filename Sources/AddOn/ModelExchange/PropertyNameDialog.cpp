// The property-name dialog: OK takes a name that is not among the existing ones (compared exactly,
// letter case included), or tells the user that it exists and stays open; Cancel closes it.
#include "PropertyNameDialog.hpp"

#include "ACAPinc.hpp"
#include "ModelExchange/ModelExchangeConstants.hpp"
#include "Palette/DornavelPalette.hpp"
#include "Palette/MainThread.hpp"

PropertyNameDialog::PropertyNameDialog(const GS::Array<GS::UniString>& existingNames)
    : DG::ModalDialog(ACAPI_GetOwnResModule(), PropertyNameDialogId, ACAPI_GetOwnResModule()),
      existingNames(existingNames), okButton(*this, PropertyNameOkButtonItem),
      cancelButton(*this, PropertyNameCancelButtonItem), nameField(*this, PropertyNameTextItem)
{
    Attach(*this);
    AttachToAllItems(*this);
}

PropertyNameDialog::~PropertyNameDialog()
{
    DetachFromAllItems(*this);
    Detach(*this);
}

void PropertyNameDialog::PanelCloseRequested(const DG::PanelCloseRequestEvent& event, bool* /*accepted*/)
{
    if (event.IsAccepted())
        newName = nameField.GetText();
}

void PropertyNameDialog::ButtonClicked(const DG::ButtonClickEvent& event)
{
    if (event.GetSource() == &okButton) {
        if (existingNames.Contains(nameField.GetText())) {
            // English only; the dialog stays open for another name.
            DG::InformationAlert(PropertyNameExistsMessage, GS::UniString(), PropertyNameExistsButton);
            return;
        }
        PostCloseRequest(Accept);
    } else if (event.GetSource() == &cancelButton) {
        PostCloseRequest(Cancel);
    }
}

GS::UniString DornavelPalette::GetNewPropertyName(const GS::Array<GS::UniString>& existingNames)
{
    DORNAVEL_ASSERT_MAIN_THREAD();
    PropertyNameDialog dialog(existingNames);
    if (!dialog.Invoke())
        return GS::UniString();
    return dialog.GetNewPropertyName();
}
