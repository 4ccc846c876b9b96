// The add-on's palette with its page in a real Chromium, for the benchmarks of the script bridge:
// the add-on linked into the program is registered and initialised as the host does it, its menu
// command opens the palette, and the page is a loopback server's page of the web application's
// origin, so that DORNAPI is the add-on's own object, installed by the engine as for users.
#pragma once

#include "Browser/Chromium/ChromiumBrowser.hpp"
#include "DG/FrameworkAccess.hpp"
#include "Emulator.hpp"
#include "Palette/DornavelPalette.hpp"
#include "Palette/Settings.hpp"
#include "Servers/StaticFileServer.hpp"

#include <cstdio>
#include <memory>
#include <string>

namespace BenchmarkPalette {

constexpr Int16 AddOnMenu = 32500;

class ChromiumPalette {
public:
    // Main thread (the calling thread becomes the host's). The host holds `project` when given.
    bool Open(std::string* error)
    {
        Emulator::Host& host = Emulator::Host::Get();
        host.GetEventLoop().AdoptCurrentThread();
        if (!host.registrations.LoadResources(Emulator::DefaultResourcesFolder(), error))
            return false;
        server.AddPage("/app.html", "<!DOCTYPE html><title>web application</title>");
        if (!server.Start(error))
            return false;
        Emulator::InstallChromiumBrowserEngine(Emulator::ChromiumOptions());
        const std::string webApp = server.GetBaseURL() + "app.html";
        DornavelConfigure(webApp.c_str(), "http://127.0.0.1:9/api");
        API_EnvirParams environment;
        if (CheckEnvironment(&environment) == APIAddon_DontRegister || RegisterInterface() != NoError ||
            Initialize() != NoError) {
            *error = "the add-on does not initialise";
            return false;
        }
        if (host.ChooseMenuItem(AddOnMenu, 1) != NoError || !DornavelPalette::HasInstance()) {
            *error = "the menu command opens no palette";
            return false;
        }
        page = Emulator::NewestChromiumBrowser();
        if (page == nullptr || !page->WaitForLoad()) {
            *error = "the palette's page does not load: " + (page ? page->GetState() : std::string("no page"));
            return false;
        }
        host.calls.Clear();
        return true;
    }

    // Main thread: a second script object on the same page and binding (the page reloads).
    bool AddObject(const GS::Ref<DG::JSObject>& object, std::string* error)
    {
        const int loads = page->GetLoadCount();
        if (!page->RegisterAsynchJSObject(object) || !page->WaitForLoadCount(loads + 1)) {
            *error = "the page does not reload with " + object->GetName().ToUtf8() + ": " + page->GetState();
            return false;
        }
        return true;
    }

    // As at unload: the palette goes with its page.
    void Close()
    {
        page.reset();
        DornavelPalette::Instance = GS::Ref<DornavelPalette>();
        FreeData();
    }

    Emulator::ChromiumBrowser& Page() { return *page; }

private:
    Emulator::StaticFileServer server;
    std::shared_ptr<Emulator::ChromiumBrowser> page;
};

}  // namespace BenchmarkPalette
