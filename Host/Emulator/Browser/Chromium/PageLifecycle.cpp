// The life of a Chromium page: the web application loaded once the script objects are in place,
// its loads awaited and counted, and a fresh page (in a fresh browser when needed) for one that
// crashed or whose browser died.
#include "Browser/Chromium/PageState.hpp"
#include "Application/Host.hpp"

#include <iostream>

namespace Emulator {

using nlohmann::json;

// Takes a page from a requested URL to a finished load, and replaces a page that is gone. LoadURL
// records the URL and raises navigationPending; Go consumes that flag, from the posted task or
// from an earlier caller such as WaitForLoad, so one request navigates once. The waits read loaded
// and loadCount, which the session's events set under the same mutex. Revive resets the old
// session's fields, opens a new target and lets Go load the recorded URL again.
void ChromiumBrowser::LoadURL(const GS::UniString& url)
{
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        state->url = url.ToUtf8();
        state->navigationPending = true;
    }
    ComputeAppOrigin();
    std::weak_ptr<State> weak = state;
    // Navigate from the next turn of the loop, once the add-on has registered its script object.
    Host::Get().GetEventLoop().Post([this, weak] {
        // The state can outlive the engine, so a successful lock does not prove that `this` still
        // exists. The closed flag does, because the destructor sets it first.
        if (auto locked = weak.lock()) {
            bool open = false;
            {
                std::lock_guard<std::mutex> stateLock(locked->mutex);
                open = !locked->closed;
            }
            if (open)
                Go();
        }
    });
}

void ChromiumBrowser::Go()
{
    std::string url;
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        if (!state->navigationPending || state->closed)
            return;
        state->navigationPending = false;
        state->navigationStarted = true;
        // Stays set until the main frame reports its navigation, so a late load event of the
        // outgoing document is not taken for the new one.
        state->navigating = true;
        state->loaded = false;
        url = state->url;
    }
    const State::Session session = state->GetSession();
    if (!state->Usable())
        return;
    session.process->Send(
        "Page.navigate", {{"url", url}}, session.sessionId, [url](const ChromiumProcess::Reply& reply) {
            // Page.navigate can succeed as a command and still carry an errorText, for instance
            // when the host name does not resolve.
            const std::string errorText = reply.ok ? reply.result.value("errorText", std::string()) : reply.error;
            if (!errorText.empty())
                std::cerr << "chromium: cannot load " << url << ": " << errorText << "\n";
        });
}

void ChromiumBrowser::PanelShown()
{
    Revive();
}

bool ChromiumBrowser::Revive()
{
    State::Session old;
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        if (state->closed)
            return false;
        old = {state->process, state->sessionId};
        if (state->goneReason.empty() && old.Usable())
            return true;
    }
    std::cerr << "chromium: the palette's page is gone (" << GetState() << "); opening a fresh one\n";
    if (old.process) {
        // The listener goes before the target is closed; otherwise the old page's detach event
        // would mark the fresh page as gone through the shared state.
        if (state->listenerId != 0)
            old.process->RemoveListener(state->listenerId);
        if (old.process->IsAlive() && !state->targetId.empty())
            old.process->Send("Target.closeTarget", {{"targetId", state->targetId}});
    }
    state->listenerId = 0;
    state->targetId.clear();
    state->bindingAdded = false;
    state->scriptId.clear();
    // After a mere page crash the living browser is kept. Only a dead or absent one is replaced,
    // through the source given to the constructor.
    std::shared_ptr<ChromiumProcess> browser = old.process && old.process->IsAlive() ? old.process : nullptr;
    std::string error;
    if (!browser && state->source)
        browser = state->source(&error);
    bool hadOrigin = false;
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        state->process.reset();
        state->sessionId.clear();
        state->goneReason.clear();
        state->contexts.clear();
        state->documents.clear();
        state->navigationPending = !state->url.empty();
        state->navigationStarted = false;
        state->navigating = false;
        state->loaded = false;
        state->mainFrameId.clear();
        state->loaderId.clear();
        state->currentURL.clear();
        state->startError = browser ? std::string() : error.empty() ? "the browser is gone" : error;
        ++state->revivals;
        // An origin already computed still holds for the same URL. It is computed again only when
        // there is a URL but no origin, as when no browser was usable at the time of LoadURL.
        hadOrigin = !state->appOrigin.empty() || state->url.empty();
    }
    // The old browser stops here when nobody else holds it (outside the lock).
    old.process.reset();
    if (!browser || !OpenTarget(browser))
        return false;
    if (!hadOrigin)
        ComputeAppOrigin();
    // The new target has none of the old one's bindings or scripts, so the objects are installed
    // again before Go loads a document that may call them.
    if (!state->objects.empty() && !InstallObjects())
        return false;
    Go();
    return state->Usable();
}

bool ChromiumBrowser::WaitForLoad(std::chrono::milliseconds timeout)
{
    Go();
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        if (!state->navigationStarted)
            return false;
    }
    const State::Session session = state->GetSession();
    if (!state->Usable())
        return false;
    // A page that goes away also ends the wait, so the closing Usable check is what tells a load
    // from a loss.
    return session.process->WaitUntil(
               [this] {
                   std::lock_guard<std::mutex> lock(state->mutex);
                   return state->loaded || !state->goneReason.empty();
               },
               timeout, true) &&
           state->Usable();
}

int ChromiumBrowser::GetLoadCount() const
{
    return state->Count(state->loadCount);
}

// The count is a running total that a revival does not reset: with GetLoadCount() at 2, waiting
// for 3 waits for one more load, and waiting for 2 is already satisfied.
bool ChromiumBrowser::WaitForLoadCount(int count, std::chrono::milliseconds timeout)
{
    const State::Session session = state->GetSession();
    if (!state->Usable())
        return false;
    return session.process->WaitUntil(
               [this, count] {
                   std::lock_guard<std::mutex> lock(state->mutex);
                   return state->loadCount >= count || !state->goneReason.empty();
               },
               timeout, true) &&
           GetLoadCount() >= count;
}

std::string ChromiumBrowser::GetURL() const
{
    std::lock_guard<std::mutex> lock(state->mutex);
    return state->currentURL.empty() ? state->url : state->currentURL;
}

int ChromiumBrowser::GetRevivalCount() const
{
    return state->Count(state->revivals);
}

}  // namespace Emulator
