// Origins in a Chromium page: the web application's origin as the browser computes it for its URL
// (a file: application is its one file), and which of the page's contexts show the application.
#include "Browser/Chromium/PageState.hpp"
#include "Browser/Chromium/ScriptValueCoding.hpp"

#include <iostream>

namespace Emulator {

using nlohmann::json;

// A document's URL without its query and fragment: what names one file of a file: application.
std::string ChromiumBrowser::State::DocumentOf(const std::string& url)
{
    return url.substr(0, url.find_first_of("?#"));
}

// Under the lock.
bool ChromiumBrowser::State::IsAppContext(const Context& context) const
{
    if (!context.isDefault || appOrigin.empty() || context.origin != appOrigin)
        return false;
    if (appDocument.empty())
        return true;
    auto document = documents.find(context.frameId);
    return document != documents.end() && document->second == appDocument;
}

// Main thread: the origin of the URL as the browser computes it (scheme, host and port in their
// canonical forms), in a world of our own so that nothing of a page can change the answer.
void ChromiumBrowser::ComputeAppOrigin()
{
    std::string url;
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        url = state->url;
    }
    std::string origin;
    std::string document;
    const State::Session session = state->GetSession();
    if (session.Usable() && !url.empty()) {
        ChromiumProcess& browser = *session.process;
        const ChromiumProcess::Reply tree = browser.Call("Page.getFrameTree", json::object(), session.sessionId);
        const std::string frameId =
            tree.ok ? tree.result.value("frameTree", json::object()).value("frame", json::object()).value("id", "")
                    : std::string();
        const ChromiumProcess::Reply world = browser.Call(
            "Page.createIsolatedWorld", {{"frameId", frameId}, {"worldName", "dornavel-origin"}}, session.sessionId);
        if (world.ok) {
            const std::string expression =
                "(u => { try { const x = new URL(u); return [x.origin, x.protocol, x.href]; } catch (e) { return null; "
                "} })(" +
                JSStringLiteral(url) + ")";
            const ChromiumProcess::Reply evaluated =
                browser.Call("Runtime.evaluate",
                             {{"expression", expression},
                              {"contextId", world.result.value("executionContextId", 0)},
                              {"returnByValue", true}},
                             session.sessionId);
            const json value =
                evaluated.ok ? evaluated.result.value("result", json::object()).value("value", json()) : json();
            if (value.is_array() && value.size() == 3 && value[0].is_string() && value[1].is_string() &&
                value[2].is_string()) {
                origin = value[0].get<std::string>();
                // Every local file has the origin "file://": a file: application is its one file.
                if (value[1].get<std::string>() == "file:")
                    document = State::DocumentOf(value[2].get<std::string>());
            }
        }
        if (origin.empty())
            std::cerr << "chromium: " << url << " has no origin that calls could come from\n";
    }
    // An opaque origin ("null") is every sandboxed or data: frame's: nobody is honoured.
    if (origin == "null")
        origin.clear();
    std::lock_guard<std::mutex> lock(state->mutex);
    state->appOrigin = origin;
    state->appDocument = document;
}

std::string ChromiumBrowser::GetAppOrigin() const
{
    std::lock_guard<std::mutex> lock(state->mutex);
    return state->appDocument.empty() ? state->appOrigin : state->appDocument;
}

}  // namespace Emulator
