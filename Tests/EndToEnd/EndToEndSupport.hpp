// End-to-end tests: the built add-on module loaded the way the host loads it, its palette's browser
// a real Chromium page showing the reference web app from a loopback server.
#pragma once

#include "ChromiumTestSupport.hpp"
#include "TestService.hpp"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

// Two IFC models written by the host's IFC library into `folder` as PREFIX0.ifc and PREFIX1.ifc,
// each of two walls ("M0-W0", "M0-W1"; "M1-W0", "M1-W1") with the GUIDs of TestGuid(100, 101;
// 200, 201); their paths. A failed write fails the test.
std::vector<std::string> WriteTwoWallModels(const std::string& folder, const std::string& prefix);

class EndToEndTest : public ChromiumTest {
protected:
    // Serves WebApp/, installs the Chromium engine and loads the module with the server's URL.
    void SetUp() override;
    // Unloads the module (the palette and its page go with it), then stops the servers.
    void TearDown() override;

    // Before SetUp: a fresh service stand-in whose address the module is loaded with; released and
    // stopped at the end of TearDown. A fatal failure when it does not start.
    void StartService(ServiceTesting::ServiceStandInOptions options = ServiceTesting::ServiceStandInOptions());

    // Chooses the add-on's menu command and waits for the web app in the new palette.
    void OpenPalette();
    // The expression's JSON value in the palette's page (its Promise awaited), or "error: TEXT".
    nlohmann::json Eval(const std::string& expression);
    // A second server: another loopback port, so another origin than the web app's.
    Emulator::StaticFileServer& OtherOrigin();

    std::unique_ptr<Emulator::StaticFileServer> webApp;
    std::unique_ptr<Emulator::StaticFileServer> otherOrigin;
    std::unique_ptr<HostTesting::ScopedAddOn> addOn;
    std::shared_ptr<Emulator::ChromiumBrowser> page;
    std::string serviceURL = "http://127.0.0.1:9/api";
    ServiceTesting::TestService service;
};
