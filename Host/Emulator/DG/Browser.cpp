// Script values and the browser item, which hands its work to the engine that the host chose.
// The item admits the main thread only.
#include "DG.hpp"

#include "Browser/BrowserEngine.hpp"
#include "Browser/InProcessBrowser.hpp"
#include "Application/Host.hpp"

namespace DG {

namespace {

// Logs the call; false: refuse it.
bool Enter(const char* operation, const std::string& arguments = std::string())
{
    return Emulator::Host::Get().Enter(operation, arguments) == NoError;
}

// The engine of a new browser item: the host's installed factory's, else the in-process page.
std::shared_ptr<BrowserEngine> NewEngine(BrowserBase& browser)
{
    Emulator::BrowserState& browsers = Emulator::Host::Get().browsers;
    std::shared_ptr<BrowserEngine> engine = browsers.MakeEngine(browser);
    if (!engine)
        engine = std::make_shared<Emulator::InProcessBrowser>();
    // The newest browser decides what GetInProcessBrowser answers.
    browsers.SetInProcessBrowser(dynamic_cast<Emulator::InProcessBrowser*>(engine.get()));
    return engine;
}

}  // namespace

JSBase::~JSBase() = default;

GS::Ref<JSValue> JSValue::Null()
{
    GS::Ref<JSValue> value = GS::NewRef<JSValue>();
    value->type = NULLTYPE;
    return value;
}

void JSObject::AddItem(const GS::Ref<JSFunction>& function)
{
    if (function != nullptr)
        functions.Push(function);
}

GS::Ref<JSFunction> JSObject::GetFunction(const GS::UniString& functionName) const
{
    for (const GS::Ref<JSFunction>& function : functions) {
        if (function->GetName() == functionName)
            return function;
    }
    return GS::Ref<JSFunction>();
}

BrowserBase::BrowserBase(const Panel& panel, Int16 itemIndex) : Item(panel, itemIndex), engine(NewEngine(*this)) {}

BrowserBase::~BrowserBase() = default;

void BrowserBase::LoadURL(const GS::UniString& newUrl)
{
    if (!Enter("DG::Browser::LoadURL", newUrl.ToUtf8()))
        return;
    url = newUrl;
    Emulator::Host::Get().browsers.RecordLoadedURL(newUrl);
    engine->LoadURL(newUrl);
}

GS::UniString BrowserBase::GetURL() const
{
    if (!Emulator::Host::Get().OnMainThread("DG::Browser::GetURL"))
        return GS::UniString();
    return url;
}

void BrowserBase::SetContextMenuEnabled(bool enabled)
{
    if (Enter("DG::Browser::SetContextMenuEnabled", enabled ? "true" : "false"))
        engine->SetContextMenuEnabled(enabled);
}

bool BrowserBase::RegisterAsynchJSObject(const GS::Ref<JSObject>& object)
{
    if (!Enter("DG::Browser::RegisterAsynchJSObject", object == nullptr ? "null" : object->GetName().ToUtf8()))
        return false;
    return engine->RegisterAsynchJSObject(object);
}

bool BrowserBase::ExecuteJS(const GS::UniString& script)
{
    if (!Enter("DG::Browser::ExecuteJS", script.ToUtf8()))
        return false;
    Emulator::Host::Get().browsers.RecordExecutedJS(script);
    return engine->ExecuteJS(script);
}

}  // namespace DG
