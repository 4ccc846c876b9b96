// One Chromium process shared by the pages, and the factory that makes the host's new browsers
// Chromium pages.
#include "Browser/Chromium/ChromiumBrowser.hpp"

#include "Browser/Chromium/ChromiumProcess.hpp"
#include "Application/Host.hpp"

#include <iostream>
#include <mutex>

namespace Emulator {

namespace {

// Lends one running Chromium process to the callers that ask for it and registers the factory that
// builds a page for each new browser. The process and the newest page are held here only weakly,
// so their users own them and neither is kept alive by this code. One mutex guards both pointers.
std::mutex factoryMutex;
std::weak_ptr<ChromiumProcess> sharedProcess;
std::weak_ptr<ChromiumBrowser> newestBrowser;

}  // namespace

std::shared_ptr<ChromiumProcess> AcquireChromium(const ChromiumOptions& options, std::string* error)
{
    std::lock_guard<std::mutex> lock(factoryMutex);
    std::shared_ptr<ChromiumProcess> process = sharedProcess.lock();
    if (process && process->IsAlive())
        return process;
    // Started under the lock, so two callers at once cannot launch two browsers. A null result
    // leaves nothing to share, and the next call tries again.
    process = ChromiumProcess::Start(options, error);
    sharedProcess = process;
    return process;
}

void InstallChromiumBrowserEngine(const ChromiumOptions& options)
{
    Host::Get().browsers.SetBrowserEngineFactory([options](DG::BrowserBase&) -> std::shared_ptr<DG::BrowserEngine> {
        std::string error;
        std::shared_ptr<ChromiumProcess> process = AcquireChromium(options, &error);
        if (!process)
            std::cerr << "chromium: " << error << "\n";
        auto engine = std::make_shared<ChromiumBrowser>(
            process, error, [options](std::string* startError) { return AcquireChromium(options, startError); });
        if (!engine->IsUsable())
            std::cerr << "chromium: " << engine->GetState() << "\n";
        // Taken only now: AcquireChromium above locks the same non-recursive mutex and would
        // deadlock if it were already held.
        std::lock_guard<std::mutex> lock(factoryMutex);
        newestBrowser = engine;
        return engine;
    });
}

std::shared_ptr<ChromiumBrowser> NewestChromiumBrowser()
{
    std::lock_guard<std::mutex> lock(factoryMutex);
    return newestBrowser.lock();
}

}  // namespace Emulator
