// What only the host does to the framework's objects.
#include "DG/FrameworkAccess.hpp"

namespace Emulator {

void FrameworkAccess::NotifyResized(DG::Panel& panel, Int16 dx, Int16 dy)
{
    panel.NotifyResized(dx, dy);
}

bool FrameworkAccess::NotifyCloseRequested(DG::Panel& panel)
{
    return panel.NotifyCloseRequested();
}

bool FrameworkAccess::NotifyDialogCloseRequested(DG::Panel& panel, bool acceptResponse)
{
    return panel.NotifyCloseRequested(acceptResponse, true);
}

bool FrameworkAccess::IsMovingOrResizing(const DG::Panel& panel)
{
    return panel.moveResizeDepth > 0;
}

DG::BrowserEngine& FrameworkAccess::GetEngine(const DG::BrowserBase& browser)
{
    return *browser.engine;
}

void FrameworkAccess::NotifyBrowsersShown(const DG::Panel& panel)
{
    // An engine may be replaced meanwhile, never an item: a copy of the list serves.
    const GS::Array<DG::Item*> items = panel.items;
    for (DG::Item* item : items) {
        if (auto* browser = dynamic_cast<DG::BrowserBase*>(item))
            browser->engine->PanelShown();
    }
}

const GS::Array<DG::Item*>& FrameworkAccess::GetItems(const DG::Panel& panel)
{
    return panel.items;
}

void FrameworkAccess::Click(DG::Button& button)
{
    button.NotifyClicked();
}

void FrameworkAccess::Type(DG::TextEdit& edit, const GS::UniString& text)
{
    edit.text = text;
}

void FrameworkAccess::SetEventProcessing(DG::Panel& panel, bool processing)
{
    panel.processing = processing;
}

namespace {

// A list shows its header as its text and one row per list item; the texts of a header or row's
// tab fields are joined by tab characters.
GS::UniString JoinTabFields(const std::vector<GS::UniString>& fields)
{
    GS::UniString joined;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            joined += "\t";
        joined += fields[i];
    }
    return joined;
}

void DescribeList(const DG::ListBox& list, ShownItem* shown)
{
    std::vector<GS::UniString> header;
    for (const DG::ListBox::HeaderItem& item : list.GetHeaderItems())
        header.push_back(item.text);
    shown->text = JoinTabFields(header);
    for (const std::vector<GS::UniString>& row : list.GetRows())
        shown->rows.push_back(JoinTabFields(row));
}

}  // namespace

ShownItem FrameworkAccess::DescribeItem(const DG::Item& item, const std::string& kind)
{
    ShownItem shown;
    shown.index = item.GetIndex();
    shown.kind = kind;
    // One case per item class that shows a text or rows.
    if (auto* button = dynamic_cast<const DG::Button*>(&item))
        shown.text = button->text;
    else if (auto* edit = dynamic_cast<const DG::TextEdit*>(&item))
        shown.text = edit->text;
    else if (auto* label = dynamic_cast<const DG::LeftText*>(&item))
        shown.text = label->GetText();
    else if (auto* list = dynamic_cast<const DG::ListBox*>(&item))
        DescribeList(*list, &shown);
    return shown;
}

}  // namespace Emulator
