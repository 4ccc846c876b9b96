// Script values and the browser item, which hands its work to the engine that the host chose.
// The item admits the main thread only.
#include "DG.hpp"
#include "DG/BrowserEngines.hpp"
#include "Host/Host.hpp"

namespace DG {

namespace {

// Logs the call; false: refuse it.
bool Enter(const char* operation, const std::string& arguments = std::string())
{
    return Emulator::Host::Get().Enter(operation, arguments) == NoError;
}

}  // namespace

BrowserEngine::~BrowserEngine() = default;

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

BrowserBase::BrowserBase(const Panel& panel, Int16 itemIndex)
    : Item(panel, itemIndex), engine(Emulator::Host::Get().browsers.MakeEngine(*this))
{
}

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
