// Script values and the browser item, which hands its work to the engine that the host chose.
#include "Emulator.hpp"

namespace DG {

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
    : Item(panel, itemIndex), engine(Emulator::Host::Get().MakeBrowserEngine(*this))
{
}

BrowserBase::~BrowserBase() = default;

void BrowserBase::LoadURL(const GS::UniString& newUrl)
{
    url = newUrl;
    Emulator::Host::Get().RecordLoadedURL(newUrl);
    engine->LoadURL(newUrl);
}

GS::UniString BrowserBase::GetURL() const
{
    return url;
}

void BrowserBase::SetContextMenuEnabled(bool enabled)
{
    engine->SetContextMenuEnabled(enabled);
}

bool BrowserBase::RegisterAsynchJSObject(const GS::Ref<JSObject>& object)
{
    return engine->RegisterAsynchJSObject(object);
}

bool BrowserBase::ExecuteJS(const GS::UniString& script)
{
    // Any thread: the record is locked and the engine takes scripts from any thread.
    Emulator::Host::Get().RecordExecutedJS(script);
    return engine->ExecuteJS(script);
}

}  // namespace DG
