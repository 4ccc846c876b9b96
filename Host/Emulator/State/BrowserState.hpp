// The host's browsers: which engine a new DG::Browser gets, and what the add-on did to its
// browsers (pages loaded, call-back texts executed). The engines themselves live a floor above
// (Browser/): this part only holds the factory that makes them and the newest in-process page.
#pragma once

#include "DG.hpp"

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace Emulator {

class InProcessBrowser;

class BrowserState {
public:
    // The records cleared; the engine factory is kept.
    void Reset();

    // Null factory, or a factory that answers null: the in-process page (which the browser item
    // makes itself).
    using EngineFactory = std::function<std::shared_ptr<DG::BrowserEngine>(DG::BrowserBase&)>;
    void SetBrowserEngineFactory(EngineFactory newFactory) { factory = std::move(newFactory); }
    // The installed factory's engine for `browser`; null when there is no factory or it answers null.
    std::shared_ptr<DG::BrowserEngine> MakeEngine(DG::BrowserBase& browser);

    // The in-process engine of the newest browser, null when it has another engine or none (the
    // browser item sets it when it gets its engine).
    InProcessBrowser* GetInProcessBrowser() const { return inProcessBrowser; }
    void SetInProcessBrowser(InProcessBrowser* browser) { inProcessBrowser = browser; }

    // What the add-on did to its browsers. Thread-safe.
    void RecordLoadedURL(const GS::UniString& url);
    void RecordExecutedJS(const GS::UniString& script);
    std::vector<GS::UniString> GetLoadedURLs() const;
    std::vector<GS::UniString> GetExecutedJS() const;
    void ClearExecutedJS();

private:
    EngineFactory factory;
    InProcessBrowser* inProcessBrowser = nullptr;
    mutable std::mutex mutex;
    std::vector<GS::UniString> loadedURLs;
    std::vector<GS::UniString> executedJS;
};

}  // namespace Emulator
