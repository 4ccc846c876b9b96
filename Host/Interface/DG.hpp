// The host's dialog framework: palettes and their panel events, the embedded browser with script
// objects and script execution, information alerts and modal dialogs. Implemented by the host.
#pragma once

#include "GSRoot.hpp"
#include "InputOutput.hpp"

namespace Emulator {
class FrameworkAccess;  // the host's own side of the framework
}  // namespace Emulator

// Every operation of the framework runs on the host's main thread; the host refuses calls from
// other threads.
namespace DG {

class Panel;

class GS_EXPORT PanelResizeEvent {
public:
    PanelResizeEvent(Panel* source, Int16 horizontalChange, Int16 verticalChange)
        : source(source), horizontalChange(horizontalChange), verticalChange(verticalChange)
    {
    }
    Panel* GetSource() const { return source; }
    Int16 GetHorizontalChange() const { return horizontalChange; }
    Int16 GetVerticalChange() const { return verticalChange; }

private:
    Panel* source;
    Int16 horizontalChange;
    Int16 verticalChange;
};

// A request to close a panel: the close box of a palette (not accepted), or a modal dialog closing
// with its accept or cancel response.
class GS_EXPORT PanelCloseRequestEvent {
public:
    explicit PanelCloseRequestEvent(Panel* source, bool accepted = false) : source(source), accepted(accepted) {}
    Panel* GetSource() const { return source; }
    // True when a modal dialog closes with its accept response.
    bool IsAccepted() const { return accepted; }

private:
    Panel* source;
    bool accepted;
};

class GS_EXPORT PanelObserver {
public:
    virtual ~PanelObserver();
    virtual void PanelResized(const PanelResizeEvent& event);
    virtual void PanelCloseRequested(const PanelCloseRequestEvent& event, bool* accepted);
};

class Item;
class CompoundItemObserver;

// A window built from a dialog resource. The host delivers its events only between
// BeginEventProcessing and EndEventProcessing.
class GS_EXPORT Panel {
public:
    Panel(GSResModule resModule, GSResID resId, GSResModule dialogIconModule);
    virtual ~Panel();
    Panel(const Panel&) = delete;
    Panel& operator=(const Panel&) = delete;

    void Attach(PanelObserver& observer);
    void Detach(PanelObserver& observer);
    // Attaches the observer to every item of the panel that exists now, as an observer of that
    // item's kind (a button's clicks reach it when it is also a ButtonItemObserver).
    void AttachToAllItems(CompoundItemObserver& observer);
    void DetachFromAllItems(CompoundItemObserver& observer);
    void BeginEventProcessing();
    void EndEventProcessing();
    bool IsEventProcessing() const { return processing; }

    void EnableItems();
    void DisableItems();
    bool AreItemsEnabled() const { return itemsEnabled; }
    void BeginMoveResizeItems();
    void EndMoveResizeItems();

    GSResID GetResourceId() const { return resId; }
    Int32 GetId() const { return id; }

protected:
    void RegisterItem(Item* item);
    void UnregisterItem(Item* item);
    friend class Item;

private:
    friend class Emulator::FrameworkAccess;
    void NotifyResized(Int16 dx, Int16 dy);
    // `acceptResponse`: a modal dialog closing with its accept response; `acceptedByDefault`: the
    // flag the observers start from (a dialog's own request closes it unless they refuse).
    bool NotifyCloseRequested(bool acceptResponse = false, bool acceptedByDefault = false);

    GSResModule resModule;
    GSResID resId;
    Int32 id;
    bool processing = false;
    bool itemsEnabled = true;
    Int32 moveResizeDepth = 0;
    GS::Array<PanelObserver*> observers;
    GS::Array<Item*> items;
};

class GS_EXPORT Item {
public:
    Item(const Panel& panel, Int16 itemIndex);
    virtual ~Item();
    Item(const Item&) = delete;
    Item& operator=(const Item&) = delete;

    Int16 GetIndex() const { return index; }
    // Only between the panel's BeginMoveResizeItems and EndMoveResizeItems.
    void Resize(Int16 dx, Int16 dy);
    Int16 GetWidth() const { return width; }
    Int16 GetHeight() const { return height; }
    void SetSize(Int16 newWidth, Int16 newHeight);
    bool IsEnabled() const;

protected:
    friend class Panel;
    // Panel::AttachToAllItems: items of a kind with observers take `observer` when it is one.
    virtual void AttachCompound(CompoundItemObserver& observer);
    virtual void DetachCompound(CompoundItemObserver& observer);

    Panel& panel;

private:
    Int16 index;
    Int16 width = 0;
    Int16 height = 0;
};

// Observes every kind of item of a panel it is attached to with Panel::AttachToAllItems; a
// dialog derives from it and from the observer classes of the item kinds it handles.
class GS_EXPORT CompoundItemObserver {
public:
    virtual ~CompoundItemObserver();
};

class Button;

class GS_EXPORT ButtonClickEvent {
public:
    explicit ButtonClickEvent(Button* source) : source(source) {}
    Button* GetSource() const { return source; }

private:
    Button* source;
};

class GS_EXPORT ButtonItemObserver {
public:
    virtual ~ButtonItemObserver();
    virtual void ButtonClicked(const ButtonClickEvent& event);
};

// A push button of a dialog; its title comes from the dialog resource.
class GS_EXPORT Button : public Item {
public:
    Button(const Panel& panel, Int16 itemIndex);
    ~Button() override;

    void Attach(ButtonItemObserver& observer);
    void Detach(ButtonItemObserver& observer);
    GS::UniString GetText() const { return text; }
    void SetText(const GS::UniString& newText);

protected:
    void AttachCompound(CompoundItemObserver& observer) override;
    void DetachCompound(CompoundItemObserver& observer) override;

private:
    friend class Emulator::FrameworkAccess;
    void NotifyClicked();

    GS::UniString text;
    GS::Array<ButtonItemObserver*> observers;
};

// A one-line text field the user types into.
class GS_EXPORT TextEdit : public Item {
public:
    TextEdit(const Panel& panel, Int16 itemIndex);
    ~TextEdit() override;

    GS::UniString GetText() const;
    void SetText(const GS::UniString& newText);

private:
    friend class Emulator::FrameworkAccess;
    GS::UniString text;
};

// A text label of a dialog; its text comes from the dialog resource.
class GS_EXPORT LeftText : public Item {
public:
    LeftText(const Panel& panel, Int16 itemIndex);
    GS::UniString GetText() const { return text; }
    void SetText(const GS::UniString& newText);

private:
    GS::UniString text;
};

// A list of rows, each row of one text per tab field, under an optional header. Rows, tab fields
// and header items are numbered from 1.
class GS_EXPORT ListBox : public Item {
public:
    enum Justification { Left, Center, Right };
    enum Truncation { NoTruncate, EndTruncate, MiddleTruncate };

    ListBox(const Panel& panel, Int16 itemIndex);

    bool SetTabFieldCount(Int16 count);
    Int16 GetTabFieldCount() const { return Int16(tabFields.size()); }
    // Positions in pixels from the list's left edge; begPos < endPos within the list's width.
    void SetTabFieldProperties(Int16 tabIndex, Int16 begPos, Int16 endPos, Justification justification,
                               Truncation truncation, bool hasSeparator = false, bool status = true);
    void SetHeaderSynchron(bool synchron);
    void SetHeaderItemCount(Int16 count);
    void SetHeaderItemSize(Int16 headerIndex, Int16 size);
    void SetHeaderItemText(Int16 headerIndex, const GS::UniString& text);

    // Appends an empty row; false when the list cannot take more.
    bool AppendItem();
    Int16 GetItemCount() const { return Int16(rows.size()); }
    void SetTabItemText(Int16 listItem, Int16 tabIndex, const GS::UniString& text);
    GS::UniString GetTabItemText(Int16 listItem, Int16 tabIndex) const;

    struct TabField {
        Int16 begPos = 0;
        Int16 endPos = 0;
        Justification justification = Left;
        Truncation truncation = NoTruncate;
        bool hasSeparator = false;
        bool status = true;
    };
    struct HeaderItem {
        Int16 size = 0;
        GS::UniString text;
    };
    const std::vector<TabField>& GetTabFields() const { return tabFields; }
    const std::vector<HeaderItem>& GetHeaderItems() const { return headerItems; }
    bool IsHeaderSynchron() const { return headerSynchron; }
    const std::vector<std::vector<GS::UniString>>& GetRows() const { return rows; }

private:
    bool CheckTab(const char* operation, Int16 tabIndex) const;
    std::vector<TabField> tabFields;
    std::vector<HeaderItem> headerItems;
    bool headerSynchron = true;
    std::vector<std::vector<GS::UniString>> rows;
};

class GS_EXPORT SingleSelListBox : public ListBox {
public:
    SingleSelListBox(const Panel& panel, Int16 itemIndex);
};

// A dockable palette window with a fixed identity.
class GS_EXPORT Palette : public Panel {
public:
    Palette(GSResModule resModule, GSResID resId, GSResModule dialogIconModule, const GS::Guid& guid);
    ~Palette() override;

    // The host's modeless-window show; refCon is handed to the host as it is. The host shows only
    // palettes registered as modeless windows (ACAPI_RegisterModelessWindow with this identity).
    void Show(Int32 refCon);
    void Hide();
    bool IsVisible() const { return visible; }
    const GS::Guid& GetGuid() const { return guid; }

private:
    GS::Guid guid;
    bool visible = false;
};

// ---------------------------------------------------------------------------------------------
// Script values that cross between the page and the host.

class GS_EXPORT JSBase {
public:
    virtual ~JSBase();
};

using JSBaseRef = GS::Ref<JSBase, GS::Counter>;

// A single value. Undefined and null are single values of no usable kind.
class GS_EXPORT JSValue : public JSBase {
public:
    enum Type { UNDEFINED, NULLTYPE, BOOL, INTEGER, DOUBLE, STRING };

    JSValue() : type(UNDEFINED) {}
    static GS::Ref<JSValue> Null();
    explicit JSValue(bool value) : type(BOOL), boolValue(value) {}
    explicit JSValue(Int32 value) : type(INTEGER), intValue(value) {}
    explicit JSValue(double value) : type(DOUBLE), doubleValue(value) {}
    explicit JSValue(const GS::UniString& value) : type(STRING), stringValue(value) {}
    explicit JSValue(GS::UniString&& value) : type(STRING), stringValue(std::move(value)) {}
    explicit JSValue(const char* value) : type(STRING), stringValue(value) {}

    Type GetType() const { return type; }
    bool GetBool() const { return boolValue; }
    Int32 GetInteger() const { return intValue; }
    double GetDouble() const { return doubleValue; }
    const GS::UniString& GetString() const { return stringValue; }

private:
    Type type;
    bool boolValue = false;
    Int32 intValue = 0;
    double doubleValue = 0.0;
    GS::UniString stringValue;
};

class GS_EXPORT JSArray : public JSBase {
public:
    void AddItem(const JSBaseRef& item) { items.Push(item); }
    const GS::Array<JSBaseRef>& GetItemArray() const { return items; }

private:
    GS::Array<JSBaseRef> items;
};

class JSFunction;

// An object: a table of members, plus, for a registered script object, its functions in the
// order they were added.
class GS_EXPORT JSObject : public JSBase {
public:
    using MemberTable = GS::UniStringHashTable<JSBaseRef>;

    JSObject() = default;
    explicit JSObject(const GS::UniString& name) : name(name) {}

    const GS::UniString& GetName() const { return name; }
    void AddItem(const GS::UniString& key, const JSBaseRef& value) { members.Put(key, value); }
    void AddItem(const GS::Ref<JSFunction>& function);
    const MemberTable& GetItemTable() const { return members; }
    const GS::Array<GS::Ref<JSFunction>>& GetFunctions() const { return functions; }
    // Empty reference when no function has that name.
    GS::Ref<JSFunction> GetFunction(const GS::UniString& functionName) const;

private:
    GS::UniString name;
    MemberTable members;
    GS::Array<GS::Ref<JSFunction>> functions;
};

class GS_EXPORT JSFunction : public JSBase {
public:
    using Handler = std::function<JSBaseRef(JSBaseRef)>;

    JSFunction(const GS::UniString& name, Handler handler) : name(name), handler(std::move(handler)) {}
    const GS::UniString& GetName() const { return name; }
    // Runs the handler; the framework's exceptions pass through to the caller (the browser).
    JSBaseRef Call(const JSBaseRef& argument) const { return handler(argument); }

private:
    GS::UniString name;
    Handler handler;
};

// ---------------------------------------------------------------------------------------------
// The embedded browser. The host decides which engine stands behind it.

class BrowserEngine;

class GS_EXPORT BrowserBase : public Item {
public:
    BrowserBase(const Panel& panel, Int16 itemIndex);
    ~BrowserBase() override;

    void LoadURL(const GS::UniString& url);
    GS::UniString GetURL() const;
    void SetContextMenuEnabled(bool enabled);
    // The page receives each function's result asynchronously (as a Promise).
    bool RegisterAsynchJSObject(const GS::Ref<JSObject>& object);
    // Evaluates the text in the page's global scope.
    bool ExecuteJS(const GS::UniString& script);

private:
    friend class Emulator::FrameworkAccess;
    std::shared_ptr<BrowserEngine> engine;
    GS::UniString url;  // the last URL loaded through this browser
};

class GS_EXPORT Browser : public BrowserBase {
public:
    Browser(const Panel& panel, Int16 itemIndex) : BrowserBase(panel, itemIndex) {}
};

// ---------------------------------------------------------------------------------------------
// Alerts and dialogs.

// Shows a modal information alert; answers the number of the button that closed it (1 first).
GS_EXPORT Int32 InformationAlert(const GS::UniString& largeText, const GS::UniString& smallText,
                                 const GS::UniString& button1Text, const GS::UniString& button2Text = GS::UniString(),
                                 const GS::UniString& button3Text = GS::UniString());

// A dialog that holds the user until it closes. Invoke shows it and runs its events (typing,
// clicks: the observers hear them) until it closes; it closes when the dialog posts a close
// request (PostCloseRequest, typically from a button's click) that its panel observers accept,
// or when the user closes it with its close box or Escape (the cancel response).
class GS_EXPORT ModalDialog : public Panel {
public:
    enum ModalResponse { Accept = 1, Cancel = 2 };

    ModalDialog(GSResModule resModule, GSResID resId, GSResModule dialogIconModule);
    ~ModalDialog() override;
    // Runs the dialog to its end; true when it closed with the accept response.
    bool Invoke();
    ModalResponse GetResult() const { return result; }
    // While the dialog runs: asks it to close with `response`. The panel observers hear
    // PanelCloseRequested (IsAccepted() true for Accept) and may refuse by clearing the flag.
    void PostCloseRequest(ModalResponse response);

private:
    friend class Emulator::FrameworkAccess;
    ModalResponse result = Cancel;
    bool running = false;
    bool closed = false;
};

// The host's file dialog: the user chooses a file to open, several files, a folder, or a file to
// save. Filters are file types of a file type manager (FTM), their texts shown in the dialog.
class GS_EXPORT FileDialog {
public:
    enum Type { OpenFile, OpenMultiFile, OpenFolder, Save };

    explicit FileDialog(Type type, const GS::UniString& title = GS::UniString());
    ~FileDialog();
    FileDialog(const FileDialog&) = delete;
    FileDialog& operator=(const FileDialog&) = delete;

    // Adds a filter for the file type; false for a type no file type manager knows.
    bool AddFilter(UInt32 fileTypeId);
    USize GetFilterCount() const { return filters.GetSize(); }
    // The text shown for filter `index` (0 first); false for an index without a filter.
    bool SetFilterText(UIndex index, const GS::UniString& text);
    void SetTitle(const GS::UniString& newTitle) { title = newTitle; }

    // Shows the dialog modally; true when the user confirmed a choice.
    bool Invoke();
    USize GetSelectionCount() const { return selection.GetSize(); }
    // Raises GS::IndexOutOfRangeException for an index outside the selection.
    const IO::Location& GetSelectedFile(UIndex index) const { return selection[index]; }

private:
    friend class Emulator::FrameworkAccess;
    struct Filter {
        UInt32 fileTypeId = 0;
        GS::UniString text;
    };
    Type type;
    GS::UniString title;
    GS::Array<Filter> filters;
    GS::Array<IO::Location> selection;
};

}  // namespace DG
