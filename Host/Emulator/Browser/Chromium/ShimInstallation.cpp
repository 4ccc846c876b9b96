// The registered script objects in a Chromium page: the one binding and the shim that defines
// them for every document from now on, and a page reloaded for an object registered late.
#include "Browser/Chromium/BridgeShim.hpp"
#include "Browser/Chromium/PageState.hpp"

namespace Emulator {

using nlohmann::json;

void ChromiumBrowser::SetContextMenuEnabled(bool enabled)
{
    state->contextMenuEnabled = enabled;
}

// Main thread: the binding and the shim with every registered object, for documents from now on.
bool ChromiumBrowser::InstallObjects()
{
    const State::Session session = state->GetSession();
    if (!state->Usable())
        return false;
    std::vector<ShimObject> shimObjects;
    for (const GS::Ref<DG::JSObject>& registered : state->objects) {
        ShimObject entry;
        entry.name = registered->GetName().ToUtf8();
        for (const GS::Ref<DG::JSFunction>& function : registered->GetFunctions())
            entry.functions.push_back(function->GetName().ToUtf8());
        shimObjects.push_back(entry);
    }
    ChromiumProcess& browser = *session.process;
    if (!state->bindingAdded) {
        ChromiumProcess::Reply added =
            browser.Call("Runtime.addBinding", {{"name", State::BindingName}}, session.sessionId);
        if (!added.ok)
            return false;
        state->bindingAdded = true;
    }
    if (!state->scriptId.empty())
        browser.Call("Page.removeScriptToEvaluateOnNewDocument", {{"identifier", state->scriptId}}, session.sessionId);
    const std::string source =
        BridgeShimSource(State::BindingName, state->bridgeName, shimObjects, !state->contextMenuEnabled);
    ChromiumProcess::Reply added =
        browser.Call("Page.addScriptToEvaluateOnNewDocument", {{"source", source}}, session.sessionId);
    if (!added.ok)
        return false;
    state->scriptId = added.result.value("identifier", std::string());
    return true;
}

bool ChromiumBrowser::RegisterAsynchJSObject(const GS::Ref<DG::JSObject>& object)
{
    if (object == nullptr || !state->Usable())
        return false;
    state->objects.push_back(object);
    if (!InstallObjects())
        return false;
    bool reload = false;
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        if (state->navigationStarted) {
            // The page's scripts have run without the object; run them again with it.
            reload = true;
            state->navigating = true;
            state->loaded = false;
        }
    }
    if (reload) {
        const State::Session session = state->GetSession();
        session.process->Send("Page.reload", json::object(), session.sessionId);
    }
    return true;
}

}  // namespace Emulator
