// The Chromium engine behind DG::Browser: one page target of a Chromium process driven over the
// DevTools protocol, with the registered script objects present in the page as Promise-returning
// functions, and the factory that makes the host use it. Defined by concern beside this file:
// PageSession (the DevTools session), ShimInstallation, PageCalls (calls from the page and their
// replies), CallBacks (into the page), PageLifecycle (loads, fresh pages), Origins, PageQueries
// (for tests and the console) and EngineFactory.
#pragma once

#include "Browser/BrowserEngine.hpp"
#include "Browser/Chromium/ChromiumOptions.hpp"

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace Emulator {

class ChromiumProcess;

// A running Chromium process that pages can share. Null and *error when it cannot start. The same
// process is handed out while anybody holds it, so that a test program starts the browser once.
std::shared_ptr<ChromiumProcess> AcquireChromium(const ChromiumOptions& options, std::string* error);

// Threads: LoadURL, RegisterAsynchJSObject and SetContextMenuEnabled on the main thread (the
// browser item's thread); ExecuteJS, Evaluate, WaitForLoad and Screenshot on any thread. Page calls
// of the registered functions run on the main thread, from the host's event loop.
//
// The page loads only once the script objects are in place: LoadURL keeps the URL and navigates
// from the next turn of the event loop (or at the first ExecuteJS, Evaluate or WaitForLoad, or at
// Go()), because the add-on registers its object right after asking for the URL. An object that is
// registered after the page has loaded makes the page reload, so that its scripts always see it.
//
// Calls are honoured only from the default world of frames of the web application's origin: the
// origin the browser itself computes for the URL given to LoadURL (a file: application is locked
// to that one file). Any other caller's Promise is rejected and nothing runs. A reply goes only to
// the very execution context that made the call (Chromium's system-unique context identifier);
// when that context has gone meanwhile (navigated, destroyed, replaced), the reply is dropped and
// counted. Call-backs (ExecuteJS) run only while the page's main frame shows the web application;
// otherwise they are dropped and counted.
//
// A page that crashes or a browser that dies fails the commands waiting for it at once; the next
// showing of the palette (PanelShown) opens a fresh page, in a fresh browser when needed, with
// the registered objects, and loads the web application again.
class ChromiumBrowser : public DG::BrowserEngine {
public:
    struct Evaluation {
        bool ok = false;
        std::string value;  // the JSON text of the value, when ok (undefined becomes null)
        std::string error;  // the exception's text, when not ok
    };

    // Where a fresh browser comes from when the engine's own has died. Null and *error when none.
    using ProcessSource = std::function<std::shared_ptr<ChromiumProcess>(std::string* error)>;

    // Opens a page of its own in `process` (which may be null or dead: the engine then reports
    // that state and does nothing until PanelShown brings a fresh one from `source`).
    explicit ChromiumBrowser(std::shared_ptr<ChromiumProcess> process, std::string startError = std::string(),
                             ProcessSource source = ProcessSource());
    // Closes the page; the process stops when nobody holds it any more.
    ~ChromiumBrowser() override;

    void LoadURL(const GS::UniString& url) override;
    void SetContextMenuEnabled(bool enabled) override;
    bool RegisterAsynchJSObject(const GS::Ref<DG::JSObject>& object) override;
    bool ExecuteJS(const GS::UniString& script) override;
    // Main thread: the palette was shown. A page that crashed, or whose browser died, is replaced.
    void PanelShown() override;
    // Main thread: replaces a crashed or lost page as PanelShown does; true when the page is usable.
    bool Revive();

    // Starts the navigation that LoadURL asked for, if it has not started yet.
    void Go();
    // Waits for the load event of the current navigation.
    bool WaitForLoad(std::chrono::milliseconds timeout = std::chrono::milliseconds(15000));
    // Documents of the main frame that have finished loading, also those the page navigated to by
    // itself; WaitForLoadCount waits until at least `count` have.
    int GetLoadCount() const;
    bool WaitForLoadCount(int count, std::chrono::milliseconds timeout = std::chrono::milliseconds(15000));
    // Evaluates `expression` in the page's global scope and awaits the Promise it may answer. On the
    // main thread the event loop runs meanwhile, so the page's calls into the host complete.
    Evaluation Evaluate(const std::string& expression,
                        std::chrono::milliseconds timeout = std::chrono::milliseconds(15000));
    // A bare Runtime.evaluate round trip (for measuring the protocol's own cost).
    bool Ping();
    // The page as a PNG picture.
    bool Screenshot(const std::string& pngPath, std::string* error);

    // "running", or why the engine cannot work.
    std::string GetState() const;
    bool IsUsable() const;
    std::string GetURL() const;
    std::string GetAppOrigin() const;
    // Page calls refused because of their origin, calls run, replies dropped because their caller
    // had gone, and call-backs dropped because the page was not the web application's (for tests
    // and the console).
    int GetRefusedCallCount() const;
    int GetHonouredCallCount() const;
    int GetDroppedReplyCount() const;
    int GetDroppedCallBackCount() const;
    // Pages opened after the first one (PanelShown after a crash).
    int GetRevivalCount() const;
    // The engine's browser process (null when it has none).
    std::shared_ptr<ChromiumProcess> GetProcess() const;

    struct State;

private:
    bool OpenTarget(const std::shared_ptr<ChromiumProcess>& process);
    bool InstallObjects();
    void ComputeAppOrigin();

    std::shared_ptr<State> state;
};

// Makes every browser the host creates from now on a Chromium page. Pages share one process while
// any of them (or an AcquireChromium holder) is alive.
void InstallChromiumBrowserEngine(const ChromiumOptions& options = ChromiumOptions());
// The newest engine the installed factory made; null when none is alive.
std::shared_ptr<ChromiumBrowser> NewestChromiumBrowser();

}  // namespace Emulator
