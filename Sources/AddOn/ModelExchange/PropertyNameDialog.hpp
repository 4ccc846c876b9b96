// The small modal dialog in which the user types a new property name that must not be one of the
// existing names (dialog 32510 of the add-on's resources). Main thread.
#pragma once

#include "DG.hpp"

class PropertyNameDialog : public DG::ModalDialog,
                           public DG::PanelObserver,
                           public DG::ButtonItemObserver,
                           public DG::CompoundItemObserver {
public:
    explicit PropertyNameDialog(const GS::Array<GS::UniString>& existingNames);
    ~PropertyNameDialog() override;

    // The name confirmed with OK; empty before that.
    GS::UniString GetNewPropertyName() const { return newName; }

    void PanelCloseRequested(const DG::PanelCloseRequestEvent& event, bool* accepted) override;
    void ButtonClicked(const DG::ButtonClickEvent& event) override;

private:
    GS::Array<GS::UniString> existingNames;
    GS::UniString newName;
    DG::Button okButton;
    DG::Button cancelButton;
    DG::TextEdit nameField;
};
