// The host's dialog framework: palettes and their panel events, the embedded browser with script
// objects and script execution, information alerts and modal dialogs. Implemented by the host.
#pragma once

#include "GSRoot.hpp"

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

class GS_EXPORT PanelCloseRequestEvent {
public:
    explicit PanelCloseRequestEvent(Panel* source) : source(source) {}
    Panel* GetSource() const { return source; }

private:
    Panel* source;
};

class GS_EXPORT PanelObserver {
public:
    virtual ~PanelObserver();
    virtual void PanelResized(const PanelResizeEvent& event);
    virtual void PanelCloseRequested(const PanelCloseRequestEvent& event, bool* accepted);
};

class Item;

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
    bool NotifyCloseRequested();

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
    Panel& panel;

private:
    Int16 index;
    Int16 width = 0;
    Int16 height = 0;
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

class GS_EXPORT ModalDialog : public Panel {
public:
    enum ModalResponse { Accept = 1, Cancel = 2 };

    ModalDialog(GSResModule resModule, GSResID resId, GSResModule dialogIconModule);
    ~ModalDialog() override;
    // Runs the dialog to its end; true when the user accepted it.
    bool Invoke();
    ModalResponse GetResult() const { return result; }

private:
    friend class Emulator::FrameworkAccess;
    ModalResponse result = Cancel;
    GS::UniString answer;  // what the user entered, for the dialog's items
};

}  // namespace DG
