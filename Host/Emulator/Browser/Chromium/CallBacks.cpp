// Call-backs into a Chromium page (ExecuteJS): evaluated only while the page's main frame shows
// the web application, otherwise dropped and counted.
#include "Browser/Chromium/PageState.hpp"

namespace Emulator {

bool ChromiumBrowser::ExecuteJS(const GS::UniString& script)
{
    Go();
    State::Session session;
    std::string uniqueId;
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        if (state->closed || !state->goneReason.empty())
            return false;
        session = {state->process, state->sessionId};
        // The default world of the main frame's current document (the newest context, should an
        // old one not have been reported destroyed yet).
        const State::Context* top = nullptr;
        for (const auto& entry : state->contexts)
            if (entry.second.isDefault && entry.second.frameId == state->mainFrameId)
                top = &entry.second;
        if (top == nullptr || !state->IsAppContext(*top)) {
            // Not the web application (another site, or not loaded yet): it hears nothing.
            ++state->droppedCallBacks;
            return false;
        }
        uniqueId = top->uniqueId;
    }
    if (!session.Usable())
        return false;
    session.process->Send("Runtime.evaluate", {{"expression", script.ToUtf8()}, {"uniqueContextId", uniqueId}},
                          session.sessionId);
    return true;
}

int ChromiumBrowser::GetDroppedCallBackCount() const
{
    return state->Count(state->droppedCallBacks);
}

}  // namespace Emulator
