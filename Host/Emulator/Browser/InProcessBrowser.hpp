// The in-process page that unit tests drive, and the one call of a registered script function
// that every engine makes.
#pragma once

#include "Browser/BrowserEngine.hpp"

#include <string>
#include <vector>

namespace Emulator {

// The in-process page: tests call the registered script object's functions directly and read the
// call-back texts that ExecuteJS received (BrowserState::GetExecutedJS).
class InProcessBrowser : public DG::BrowserEngine {
public:
    struct CallResult {
        bool ok = false;
        DG::JSBaseRef value;  // when ok
        std::string error;    // the raised error's text, when not ok
    };

    InProcessBrowser();
    ~InProcessBrowser() override;
    void LoadURL(const GS::UniString& url) override;
    void SetContextMenuEnabled(bool enabled) override { contextMenuEnabled = enabled; }
    bool RegisterAsynchJSObject(const GS::Ref<DG::JSObject>& object) override;
    bool ExecuteJS(const GS::UniString& script) override;

    // Main thread. An unknown object or function is an error; so is every exception the function
    // raises (its text is kept). `argument` empty means the call had no argument.
    CallResult Call(const GS::UniString& objectName, const GS::UniString& function,
                    const DG::JSBaseRef& argument = DG::JSBaseRef());
    const std::vector<GS::Ref<DG::JSObject>>& GetObjects() const { return objects; }
    GS::UniString GetURL() const { return url; }
    bool IsContextMenuEnabled() const { return contextMenuEnabled; }

private:
    GS::UniString url;
    bool contextMenuEnabled = true;
    std::vector<GS::Ref<DG::JSObject>> objects;
};

// Both engines' call of a registered script function: the newest registration of an object name is
// the one the page sees; an unknown name, and every exception the function raises, becomes the
// error text. Main thread.
InProcessBrowser::CallResult CallScriptFunction(const std::vector<GS::Ref<DG::JSObject>>& objects,
                                                const GS::UniString& objectName, const GS::UniString& function,
                                                const DG::JSBaseRef& argument);

}  // namespace Emulator
