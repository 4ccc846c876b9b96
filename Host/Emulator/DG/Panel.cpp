// Panels, their items and palettes: observers, enabling, moving and resizing items in their
// bracket, the item kinds of dialogs (buttons, text fields, labels, list boxes with tab fields and
// a header), showing registered palettes, and the host's live palettes. Main thread only.
#include "DG.hpp"
#include "DG/FrameworkAccess.hpp"
#include "Application/Host.hpp"

#include <algorithm>
#include <atomic>

namespace DG {

namespace {

// Atomic because a panel made on another thread is still constructed, so two constructors may draw
// an id at the same time. The first panel gets 1.
std::atomic<Int32> nextPanelId{1};

Emulator::Host& TheHost()
{
    return Emulator::Host::Get();
}

// The thread rule for calls the log leaves out; false: refuse.
bool OnMainThread(const char* operation)
{
    return TheHost().OnMainThread(operation);
}

// Logs the call; false: refuse it.
bool Enter(const char* operation, const std::string& arguments = std::string())
{
    return TheHost().Enter(operation, arguments) == NoError;
}

}  // namespace

// Defined here although empty, as are the event handlers below, so that an observer overrides only
// the events it wants.
PanelObserver::~PanelObserver() = default;

void PanelObserver::PanelResized(const PanelResizeEvent& /*event*/) {}

// Leaving the flag alone keeps the caller's default, or whatever an earlier observer wrote.
void PanelObserver::PanelCloseRequested(const PanelCloseRequestEvent& /*event*/, bool* /*accepted*/) {}

Panel::Panel(GSResModule resModule, GSResID resId, GSResModule /*dialogIconModule*/)
    : resModule(resModule), resId(resId), id(nextPanelId++)
{
    // A panel made on another thread is recorded; it exists all the same, as C++ wants.
    OnMainThread("DG::Panel::Panel");
}

Panel::~Panel()
{
    OnMainThread("DG::Panel::~Panel");
}

// Attaching twice keeps one entry, so an event arrives once per observer and a single Detach is
// enough. The panel keeps a bare pointer: the observer must detach before it dies.
void Panel::Attach(PanelObserver& observer)
{
    if (!Enter("DG::Panel::Attach"))
        return;
    if (!observers.Contains(&observer))
        observers.Push(&observer);
}

void Panel::Detach(PanelObserver& observer)
{
    if (!Enter("DG::Panel::Detach"))
        return;
    UIndex index = observers.FindFirst(&observer);
    if (index != MaxUIndex)
        observers.Delete(index);
}

// Offers the observer to the items that exist now; an item made later is not attached. What
// happens is up to each item's AttachCompound: a button takes observers of clicks, and the base
// version takes none.
void Panel::AttachToAllItems(CompoundItemObserver& observer)
{
    if (!Enter("DG::Panel::AttachToAllItems", std::to_string(resId)))
        return;
    for (Item* item : items)
        item->AttachCompound(observer);
}

void Panel::DetachFromAllItems(CompoundItemObserver& observer)
{
    if (!Enter("DG::Panel::DetachFromAllItems", std::to_string(resId)))
        return;
    for (Item* item : items)
        item->DetachCompound(observer);
}

// Sets a flag, not a count: one EndEventProcessing stops delivery however often this was called.
// Until it is set, resize events are dropped and close requests answer false.
void Panel::BeginEventProcessing()
{
    if (Enter("DG::Panel::BeginEventProcessing"))
        processing = true;
}

void Panel::EndEventProcessing()
{
    if (Enter("DG::Panel::EndEventProcessing"))
        processing = false;
}

// One flag serves the whole panel, and Item::IsEnabled reads it, so items made later follow it as
// well.
void Panel::EnableItems()
{
    if (Enter("DG::Panel::EnableItems", std::to_string(resId)))
        itemsEnabled = true;
}

void Panel::DisableItems()
{
    if (Enter("DG::Panel::DisableItems", std::to_string(resId)))
        itemsEnabled = false;
}

// Counts depth so that brackets can nest: after two Begins and one End, items may still be moved.
void Panel::BeginMoveResizeItems()
{
    if (Enter("DG::Panel::BeginMoveResizeItems", std::to_string(resId)))
        ++moveResizeDepth;
}

void Panel::EndMoveResizeItems()
{
    if (!Enter("DG::Panel::EndMoveResizeItems", std::to_string(resId)))
        return;
    // Keeps the depth from going below zero, where the next Begin would no longer open a bracket.
    if (moveResizeDepth == 0) {
        TheHost().calls.RecordMisuse("DG::Panel::EndMoveResizeItems", "no move-and-resize bracket is open");
        return;
    }
    --moveResizeDepth;
}

// Called through FrameworkAccess when the host resizes the window. The deltas are passed on as
// they come; the items change size only if an observer resizes them.
void Panel::NotifyResized(Int16 dx, Int16 dy)
{
    if (!processing)
        return;
    const PanelResizeEvent event(this, dx, dy);
    // An observer may detach itself while handling the event.
    const GS::Array<PanelObserver*> receivers = observers;
    for (PanelObserver* observer : receivers)
        observer->PanelResized(event);
}

// The observers share one flag that starts at the caller's default, so the last one to write it
// decides. A modal dialog passes true as the default and so closes unless refused; acceptResponse
// tells observers which way it is closing.
bool Panel::NotifyCloseRequested(bool acceptResponse, bool acceptedByDefault)
{
    if (!processing)
        return false;
    const PanelCloseRequestEvent event(this, acceptResponse);
    bool accepted = acceptedByDefault;
    // Works on a copy of the list, so that a Detach from within a handler does not disturb the
    // loop.
    const GS::Array<PanelObserver*> receivers = observers;
    for (PanelObserver* observer : receivers)
        observer->PanelCloseRequested(event, &accepted);
    return accepted;
}

// Called from the Item constructor, so the list keeps the order of making, which
// FrameworkAccess::GetItems passes on. The derived part of the item does not exist yet, so nothing
// virtual may be called on it here.
void Panel::RegisterItem(Item* item)
{
    if (!items.Contains(item))
        items.Push(item);
}

// An item that is not in the list is ignored.
void Panel::UnregisterItem(Item* item)
{
    UIndex index = items.FindFirst(item);
    if (index != MaxUIndex)
        items.Delete(index);
}

// ---- items

Item::Item(const Panel& panel, Int16 itemIndex) : panel(const_cast<Panel&>(panel)), index(itemIndex)
{
    // As with panels, a wrong thread is recorded but does not stop the construction.
    OnMainThread("DG::Item::Item");
    // An item starts as large as its dialog.
    const auto& resources = TheHost().registrations.dialogResources;
    auto resource = resources.find(panel.GetResourceId());
    // Without a resource the item keeps the size it was declared with.
    if (resource != resources.end()) {
        width = resource->second.width;
        height = resource->second.height;
    }
    // Puts a pointer to this item in the panel's list; the destructor takes it out again.
    this->panel.RegisterItem(this);
}

Item::~Item()
{
    OnMainThread("DG::Item::~Item");
    // Uses the stored panel reference, so a panel must outlive its items.
    panel.UnregisterItem(this);
}

// Changes the size by a difference, where SetSize takes the new size itself. Both need
// BeginMoveResizeItems first; outside the bracket the size stays as it is and a misuse is
// recorded.
void Item::Resize(Int16 dx, Int16 dy)
{
    if (!Enter("DG::Item::Resize", std::to_string(index) + ", " + std::to_string(dx) + ", " + std::to_string(dy)))
        return;
    // The host moves and resizes items only inside the panel's bracket, where it redraws once.
    if (!Emulator::FrameworkAccess::IsMovingOrResizing(panel)) {
        TheHost().calls.RecordMisuse("DG::Item::Resize", "outside the panel's move-and-resize bracket");
        return;
    }
    // The sum is computed as int and cut back to 16 bits: a width of 200 with dx -20 becomes 180.
    width = Int16(width + dx);
    height = Int16(height + dy);
}

void Item::SetSize(Int16 newWidth, Int16 newHeight)
{
    if (!Enter("DG::Item::SetSize",
               std::to_string(index) + ", " + std::to_string(newWidth) + ", " + std::to_string(newHeight)))
        return;
    // The same bracket rule as in Resize, checked after the call is logged, so the log shows the
    // attempt too.
    if (!Emulator::FrameworkAccess::IsMovingOrResizing(panel)) {
        TheHost().calls.RecordMisuse("DG::Item::SetSize", "outside the panel's move-and-resize bracket");
        return;
    }
    width = newWidth;
    height = newHeight;
}

bool Item::IsEnabled() const
{
    return panel.AreItemsEnabled();
}

// By default an item has nothing for a compound observer to hear; Button overrides this pair.
void Item::AttachCompound(CompoundItemObserver& /*observer*/) {}

void Item::DetachCompound(CompoundItemObserver& /*observer*/) {}

// ---- item kinds of dialogs

CompoundItemObserver::~CompoundItemObserver() = default;

ButtonItemObserver::~ButtonItemObserver() = default;

void ButtonItemObserver::ButtonClicked(const ButtonClickEvent& /*event*/) {}

namespace {

// Records the misuse and returns, leaving it to the caller to refuse the call or carry on.
void Misuse(const std::string& operation, const std::string& reason)
{
    TheHost().calls.RecordMisuse(operation, reason);
}

// The resource's title of the item; an item made on a dialog without a resource, or on an index
// of another kind, is a misuse.
GS::UniString ItemResourceText(const Panel& panel, Int16 index, const char* kind, const char* operation)
{
    const auto& resources = TheHost().registrations.dialogResources;
    auto resource = resources.find(panel.GetResourceId());
    if (resource == resources.end()) {
        Misuse(operation, "dialog resource " + std::to_string(panel.GetResourceId()) + " does not exist");
        return GS::UniString();
    }
    const Emulator::DialogResource& dialog = resource->second;
    // Items count from 1. The lower bound is tested first because a negative index would become a
    // huge unsigned number in the cast.
    if (index < 1 || std::size_t(index) > dialog.items.size()) {
        TheHost().calls.RecordMisuse(operation, "dialog " + std::to_string(panel.GetResourceId()) + " has no item " +
                                                    std::to_string(index));
        return GS::UniString();
    }
    // A wrong kind is recorded but does not end the call: the title is still returned and the item
    // still comes into being.
    if (dialog.items[index - 1] != kind) {
        TheHost().calls.RecordMisuse(operation, "item " + std::to_string(index) + " of dialog " +
                                                    std::to_string(panel.GetResourceId()) + " is a " +
                                                    dialog.items[index - 1] + ", not a " + kind);
    }
    // A layout may hold fewer texts than items: with two texts, item 3 gives 2 < 2, which is
    // false, and so an empty title.
    return index - 1 < Int16(dialog.itemTexts.size()) ? dialog.itemTexts[index - 1] : GS::UniString();
}

}  // namespace

// The label starts as the resource's title. The same lookup checks that the layout has a button at
// this index.
Button::Button(const Panel& panel, Int16 itemIndex)
    : Item(panel, itemIndex), text(ItemResourceText(panel, itemIndex, "button", "DG::Button::Button"))
{
}

Button::~Button() = default;

// Attaches to this one button; Panel::AttachToAllItems reaches the same list through
// AttachCompound. An observer that comes both ways is still held once.
void Button::Attach(ButtonItemObserver& observer)
{
    if (!Enter("DG::Button::Attach", std::to_string(GetIndex())))
        return;
    if (!observers.Contains(&observer))
        observers.Push(&observer);
}

void Button::Detach(ButtonItemObserver& observer)
{
    if (!Enter("DG::Button::Detach", std::to_string(GetIndex())))
        return;
    UIndex index = observers.FindFirst(&observer);
    if (index != MaxUIndex)
        observers.Delete(index);
}

void Button::SetText(const GS::UniString& newText)
{
    if (Enter("DG::Button::SetText", std::to_string(GetIndex())))
        text = newText;
}

// The cast goes sideways, from one base of the observer to another: it succeeds only if the object
// also derives from ButtonItemObserver. Other observers are passed over without a record.
// AttachToAllItems has already logged the call, so nothing is logged per button.
void Button::AttachCompound(CompoundItemObserver& observer)
{
    if (auto* buttonObserver = dynamic_cast<ButtonItemObserver*>(&observer)) {
        if (!observers.Contains(buttonObserver))
            observers.Push(buttonObserver);
    }
}

// Uses the same cast as AttachCompound, so it finds the pointer that was stored there.
void Button::DetachCompound(CompoundItemObserver& observer)
{
    if (auto* buttonObserver = dynamic_cast<ButtonItemObserver*>(&observer)) {
        UIndex index = observers.FindFirst(buttonObserver);
        if (index != MaxUIndex)
            observers.Delete(index);
    }
}

// Calls the observers in the order they attached, on the copy made below. In a running modal
// dialog this is where a handler usually reads the fields and posts the close request.
void Button::NotifyClicked()
{
    const ButtonClickEvent event(this);
    // An observer may close the dialog or detach itself while handling the click.
    const GS::Array<ButtonItemObserver*> receivers = observers;
    for (ButtonItemObserver* observer : receivers)
        observer->ButtonClicked(event);
}

TextEdit::TextEdit(const Panel& panel, Int16 itemIndex) : Item(panel, itemIndex)
{
    // Called for its checks alone. The title is dropped, so the field does not start with the
    // layout's text.
    ItemResourceText(panel, itemIndex, "edit", "DG::TextEdit::TextEdit");
}

TextEdit::~TextEdit() = default;

// Checked for the thread but not logged. Off the main thread the answer is empty, which looks the
// same as an empty field.
GS::UniString TextEdit::GetText() const
{
    if (!OnMainThread("DG::TextEdit::GetText"))
        return GS::UniString();
    return text;
}

void TextEdit::SetText(const GS::UniString& newText)
{
    if (Enter("DG::TextEdit::SetText", std::to_string(GetIndex())))
        text = newText;
}

// Like a button, a label starts with its resource title, and SetText replaces it. The dialog
// record reads the current text.
LeftText::LeftText(const Panel& panel, Int16 itemIndex)
    : Item(panel, itemIndex), text(ItemResourceText(panel, itemIndex, "text", "DG::LeftText::LeftText"))
{
}

void LeftText::SetText(const GS::UniString& newText)
{
    if (Enter("DG::LeftText::SetText", std::to_string(GetIndex())))
        text = newText;
}

// ---- list boxes

ListBox::ListBox(const Panel& panel, Int16 itemIndex) : Item(panel, itemIndex) {}

// Tab fields count from 1. On a bad index it records the misuse under the caller's operation name,
// so the callers simply return.
bool ListBox::CheckTab(const char* operation, Int16 tabIndex) const
{
    if (tabIndex >= 1 && std::size_t(tabIndex) <= tabFields.size())
        return true;
    Misuse(operation, "the list has no tab field " + std::to_string(tabIndex));
    return false;
}

// Has to come before the calls that address a tab field, since CheckTab measures against this
// count.
bool ListBox::SetTabFieldCount(Int16 count)
{
    if (!Enter("DG::ListBox::SetTabFieldCount", std::to_string(count)))
        return false;
    if (count < 1) {
        Misuse("DG::ListBox::SetTabFieldCount", "a list needs at least one tab field");
        return false;
    }
    tabFields.resize(std::size_t(count));
    // Existing rows are brought to the new width, so that a valid tab index is valid in each row.
    // Going from 3 fields to 2 drops the third text of each row; going up adds empty ones.
    for (std::vector<GS::UniString>& row : rows)
        row.resize(std::size_t(count));
    return true;
}

void ListBox::SetTabFieldProperties(Int16 tabIndex, Int16 begPos, Int16 endPos, Justification justification,
                                    Truncation truncation, bool hasSeparator, bool status)
{
    if (!Enter("DG::ListBox::SetTabFieldProperties",
               std::to_string(tabIndex) + ", " + std::to_string(begPos) + ", " + std::to_string(endPos)) ||
        !CheckTab("DG::ListBox::SetTabFieldProperties", tabIndex))
        return;
    // The field must have a positive width and end within the list. In a list 200 wide, 0 to 200
    // passes, 50 to 50 and 150 to 201 do not. The list starts as wide as its dialog, so a SetSize
    // belongs before this call.
    if (begPos < 0 || endPos <= begPos || endPos > GetWidth()) {
        Misuse("DG::ListBox::SetTabFieldProperties",
               "tab field " + std::to_string(tabIndex) + " from " + std::to_string(begPos) + " to " +
                   std::to_string(endPos) + " does not lie within the list's width " + std::to_string(GetWidth()));
        return;
    }
    // Replaces the whole field description, so earlier settings of this tab field do not carry
    // over.
    tabFields[std::size_t(tabIndex) - 1] = TabField{begPos, endPos, justification, truncation, hasSeparator, status};
}

void ListBox::SetHeaderSynchron(bool synchron)
{
    if (Enter("DG::ListBox::SetHeaderSynchron", synchron ? "true" : "false"))
        headerSynchron = synchron;
}

// The header has its own count, independent of the tab fields. Zero is allowed and empties it;
// items that remain keep their size and text.
void ListBox::SetHeaderItemCount(Int16 count)
{
    if (!Enter("DG::ListBox::SetHeaderItemCount", std::to_string(count)))
        return;
    if (count < 0) {
        Misuse("DG::ListBox::SetHeaderItemCount", "a negative count");
        return;
    }
    headerItems.resize(std::size_t(count));
}

void ListBox::SetHeaderItemSize(Int16 headerIndex, Int16 size)
{
    if (!Enter("DG::ListBox::SetHeaderItemSize", std::to_string(headerIndex) + ", " + std::to_string(size)))
        return;
    // Header items count from 1, like rows and tab fields. SetHeaderItemCount must have made the
    // item first.
    if (headerIndex < 1 || std::size_t(headerIndex) > headerItems.size()) {
        Misuse("DG::ListBox::SetHeaderItemSize", "the header has no item " + std::to_string(headerIndex));
        return;
    }
    headerItems[std::size_t(headerIndex) - 1].size = size;
}

void ListBox::SetHeaderItemText(Int16 headerIndex, const GS::UniString& text)
{
    if (!Enter("DG::ListBox::SetHeaderItemText", std::to_string(headerIndex) + ", " + text.ToUtf8()))
        return;
    if (headerIndex < 1 || std::size_t(headerIndex) > headerItems.size()) {
        Misuse("DG::ListBox::SetHeaderItemText", "the header has no item " + std::to_string(headerIndex));
        return;
    }
    // DescribeList joins these texts with tabs to form the text a list shows in the dialog record.
    headerItems[std::size_t(headerIndex) - 1].text = text;
}

// Adds an empty row at the end, to be filled with SetTabItemText. The first row has number 1, and
// false means that none was added.
bool ListBox::AppendItem()
{
    if (!Enter("DG::ListBox::AppendItem"))
        return false;
    // Rows are numbered with 16-bit indices.
    if (rows.size() >= 32767)
        return false;
    // A row has at least one cell, even before tab fields are set; SetTabFieldCount later gives it
    // its proper width.
    rows.emplace_back(std::max<std::size_t>(tabFields.size(), 1));
    return true;
}

// Row and tab field must both exist; a bad row is reported first, and then the tab field is not
// checked.
void ListBox::SetTabItemText(Int16 listItem, Int16 tabIndex, const GS::UniString& text)
{
    if (!Enter("DG::ListBox::SetTabItemText",
               std::to_string(listItem) + ", " + std::to_string(tabIndex) + ", " + text.ToUtf8()))
        return;
    if (listItem < 1 || std::size_t(listItem) > rows.size()) {
        Misuse("DG::ListBox::SetTabItemText", "the list has no row " + std::to_string(listItem));
        return;
    }
    // Measures against the tab fields rather than the row's cells, so a list without tab fields
    // takes no text even though its rows have one cell.
    if (!CheckTab("DG::ListBox::SetTabItemText", tabIndex))
        return;
    rows[std::size_t(listItem) - 1][std::size_t(tabIndex) - 1] = text;
}

// Reading is neither logged nor recorded as misuse: a row or column that does not exist reads as
// empty, the same as a cell not yet filled.
GS::UniString ListBox::GetTabItemText(Int16 listItem, Int16 tabIndex) const
{
    if (listItem < 1 || std::size_t(listItem) > rows.size() || tabIndex < 1 ||
        std::size_t(tabIndex) > rows[std::size_t(listItem) - 1].size())
        return GS::UniString();
    return rows[std::size_t(listItem) - 1][std::size_t(tabIndex) - 1];
}

SingleSelListBox::SingleSelListBox(const Panel& panel, Int16 itemIndex) : ListBox(panel, itemIndex)
{
    // Called only to check that the layout has a list at this index; a list shows no title of its
    // own, so the text is dropped.
    ItemResourceText(panel, itemIndex, "list", "DG::SingleSelListBox::SingleSelListBox");
}

// ---- palettes

namespace {

// What the user does to a palette's window frame, delivered to the palette's observers.
class FrameworkPaletteFrame : public Emulator::PaletteFrame {
public:
    // Passes the host's action on to the palette's observers, which hear it only while the palette
    // processes events.
    void Resized(Palette& palette, Int16 dx, Int16 dy) override
    {
        Emulator::FrameworkAccess::NotifyResized(palette, dx, dy);
    }
    bool CloseRequested(Palette& palette) override { return Emulator::FrameworkAccess::NotifyCloseRequested(palette); }
};

}  // namespace

Palette::Palette(GSResModule resModule, GSResID resId, GSResModule dialogIconModule, const GS::Guid& guid)
    : Panel(resModule, resId, dialogIconModule), guid(guid)
{
    // One frame object serves all palettes, since it holds no state and is told which palette is
    // meant. Being static, it outlives them, so the host's pointer to it stays valid after a
    // palette is gone.
    static FrameworkPaletteFrame frame;
    TheHost().ui.palettes.push_back(this);
    TheHost().ui.paletteFrame = &frame;
}

// The host's list holds bare pointers, so the palette has to take itself out here or the host
// would be left with a dangling one.
Palette::~Palette()
{
    auto& palettes = TheHost().ui.palettes;
    palettes.erase(std::remove(palettes.begin(), palettes.end(), this), palettes.end());
}

// Needs the palette's guid to be registered beforehand; otherwise a misuse is recorded and the
// palette stays as it was, with no reference value stored.
void Palette::Show(Int32 refCon)
{
    Emulator::Host& host = TheHost();
    if (!Enter("DG::Palette::Show", std::to_string(refCon)))
        return;
    // The host knows a palette's window only through its modeless-window registration.
    if (host.registrations.FindPalette(GSGuid2APIGuid(guid)) == nullptr) {
        host.calls.RecordMisuse("DG::Palette::Show", "the palette " + guid.ToUniString().ToUtf8() +
                                                         " is not registered as a modeless window");
        return;
    }
    host.ui.lastShowRefCon = refCon;
    visible = true;
    // A browser whose page has gone comes back when its window is shown again.
    Emulator::FrameworkAccess::NotifyBrowsersShown(*this);
}

// Changes the flag and nothing else: observers are not told and the browser items keep their
// engines, which hear of the next Show.
void Palette::Hide()
{
    if (Enter("DG::Palette::Hide"))
        visible = false;
}

}  // namespace DG
