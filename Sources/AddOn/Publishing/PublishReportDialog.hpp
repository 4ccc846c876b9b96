// The report of the publisher items that could not be published: a line of text above a list of
// their names, closed with its button. A modal dialog of the add-on's resource 32520; main thread.
#pragma once

#include "DG.hpp"

class PublishReportDialog : public DG::ModalDialog,
                            public DG::PanelObserver,
                            public DG::ButtonItemObserver,
                            public DG::CompoundItemObserver {
public:
    PublishReportDialog(const GS::Array<GS::UniString>& titles, bool german);
    ~PublishReportDialog() override;

    void InitializeListView(const GS::Array<GS::UniString>& titles, bool german);

protected:
    void ButtonClicked(const DG::ButtonClickEvent& event) override;

private:
    DG::Button okButton;
    DG::LeftText messageText;
    DG::SingleSelListBox nameList;
};
