// The built add-on module, loaded afresh for a test the way the host loads it, and short ways to
// reach what it created in the host: its palette, its menu item and its page.
#pragma once

#include "Emulator.hpp"
#include "HostFixture.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace ModuleTesting {

// The add-on's resource ids and host constants as the host sees them.
constexpr Int16 AddOnMenuId = 32500;
constexpr Int16 PaletteMenuItem = 1;
constexpr GSResID AddOnStringList = 32000;
constexpr const char* PaletteGuidText = "{7498d1c2-c932-48ec-b06c-98fb0cc9c1ee}";
constexpr Int32 ShowRefCon = -32768;
constexpr GSFlags PaletteEnabledFlags = 0x3F7;

constexpr const char* TestWebAppURL = "http://127.0.0.1/module-test/index.html";
constexpr const char* TestServiceURL = "http://127.0.0.1/module-api";

class ModuleTest : public ::HostTest {
protected:
    void TearDown() override
    {
        addOn.reset();
        ::HostTest::TearDown();
    }

    // Loads the module; a test that expects the load to fail says so.
    Emulator::AddOnModule& Load(bool expectLoaded = true)
    {
        addOn = std::make_unique<HostTesting::ScopedAddOn>(TestWebAppURL, TestServiceURL);
        if (expectLoaded) {
            EXPECT_TRUE(addOn->IsLoaded()) << addOn->GetError();
        }
        return addOn->GetModule();
    }

    void Unload() { addOn->GetModule().Unload(); }

    // The add-on's palette, null while there is none.
    DG::Palette* Palette() const { return host.ui.FindPalette(GS::Guid(PaletteGuidText)); }

    bool Checked() const { return host.registrations.IsMenuItemChecked(AddOnMenuId, PaletteMenuItem); }

    void ChooseMenu() { EXPECT_EQ(host.ChooseMenuItem(AddOnMenuId, PaletteMenuItem), NoError); }

    Emulator::InProcessBrowser::CallResult CallApi(const char* function, const DG::JSBaseRef& argument = {})
    {
        Emulator::InProcessBrowser* page = host.browsers.GetInProcessBrowser();
        if (page == nullptr) {
            ADD_FAILURE() << "no in-process page";
            return {};
        }
        return page->Call("DORNAPI", function, argument);
    }

    std::vector<std::string> ExecutedJS() const { return HostTesting::ExecutedCallBacksSince(0); }

    int LogCount(const std::string& operation) const
    {
        int count = 0;
        for (const Emulator::LoggedCall& call : host.calls.GetLog())
            count += call.operation == operation ? 1 : 0;
        return count;
    }

    // Writes a project file with the given elements and opens it as the user would.
    void OpenProject(const std::vector<Emulator::Element>& elements)
    {
        Emulator::Project project;
        project.name = "House";
        project.untitled = false;
        project.elements = elements;
        const std::string path = *tempRoot / ("project-" + std::to_string(++projectFiles) + ".json");
        std::ofstream(path) << Emulator::WriteProjectText(project);
        std::string error;
        ASSERT_TRUE(host.OpenProject(path, &error)) << error;
    }

    static Emulator::Element BoxElement(int n, API_Box3D box, bool has3D = true)
    {
        Emulator::Element element;
        element.guid = HostTesting::TestGuid(n);
        element.id = GS::UniString("E" + std::to_string(n));
        element.box = box;
        element.has3D = has3D;
        return element;
    }

    std::unique_ptr<HostTesting::ScopedAddOn> addOn;
    int projectFiles = 0;
};

}  // namespace ModuleTesting
