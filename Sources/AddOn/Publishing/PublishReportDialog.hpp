// The report of the publisher items that could not be published (or, after the user cancelled,
// were not): a line of text above a list of their names, closed with its button. A modal dialog of the add-on's
// resource 32520; main thread.
#pragma once

#include "DG.hpp"

class PublishReportDialog : public DG::ModalDialog,
                            public DG::PanelObserver,
                            public DG::ButtonItemObserver,
                            public DG::CompoundItemObserver {
public:
    // `cancelled`: the user cancelled the preparation, and `titles` are every item not prepared.
    PublishReportDialog(const GS::Array<GS::UniString>& titles, bool german, bool cancelled = false);
    ~PublishReportDialog() override;

    void InitializeListView(const GS::Array<GS::UniString>& titles, bool german, bool cancelled = false);

protected:
    void ButtonClicked(const DG::ButtonClickEvent& event) override;

private:
    DG::Button okButton;
    DG::LeftText messageText;
    DG::SingleSelListBox nameList;
};
