// What stands behind a DG::Browser: the interface every engine of the palette's browser
// implements (the in-process page beside this file, Chromium in Browser/Chromium/).
#pragma once

#include "DG.hpp"

namespace DG {

// An engine of the palette's browser: the in-process page for unit tests, or Chromium.
class BrowserEngine {
public:
    virtual ~BrowserEngine();
    virtual void LoadURL(const GS::UniString& url) = 0;
    virtual void SetContextMenuEnabled(bool enabled) = 0;
    virtual bool RegisterAsynchJSObject(const GS::Ref<JSObject>& object) = 0;
    // Any thread (the browser item itself admits the main thread only).
    virtual bool ExecuteJS(const GS::UniString& script) = 0;
    // Main thread: the palette that holds the browser was shown.
    virtual void PanelShown() {}
};

}  // namespace DG
