// The module's entry points as the host calls them: what the add-on tells the host, what it
// installs, and how Initialize stops at the first refusal.
#include "ModuleFixture.hpp"

#include <algorithm>

namespace {

using namespace ModuleTesting;

// The expected texts are read from the host's own string list, entry 0 for the name and entry 1
// for the description, so rewording the resource does not break the test.
TEST_F(ModuleTest, CheckEnvironmentNamesTheAddOnFromItsStringList)
{
    Emulator::AddOnModule& module = Load();
    EXPECT_EQ(module.checkEnvironmentResult, APIAddon_Normal);
    EXPECT_EQ(module.envir.addOnInfo.name, host.registrations.stringLists.at(AddOnStringList).at(0));
    EXPECT_EQ(module.envir.addOnInfo.description, host.registrations.stringLists.at(AddOnStringList).at(1));
}

TEST_F(ModuleTest, CheckEnvironmentRegistersAlsoWithoutItsStrings)
{
    // The list is erased before Load, since the environment check runs during loading and would
    // otherwise find its strings.
    host.registrations.stringLists.erase(AddOnStringList);
    Emulator::AddOnModule& module = Load();
    EXPECT_EQ(module.checkEnvironmentResult, APIAddon_Normal);
    EXPECT_TRUE(module.envir.addOnInfo.name.IsEmpty());
}

TEST_F(ModuleTest, LoadInstallsMenuPaletteAndNotificationsButNoPalette)
{
    Load();
    ASSERT_EQ(host.registrations.menus.count(AddOnMenuId), 1u);
    EXPECT_NE(host.registrations.menus.at(AddOnMenuId).handler, nullptr);
    EXPECT_EQ(host.registrations.menus.at(AddOnMenuId).promptResID, 0);

    // Stops the test on a wrong count, because the first entry is read right below.
    ASSERT_EQ(host.registrations.palettes.size(), 1u);
    const Emulator::RegisteredPalette& registered = host.registrations.palettes[0];
    EXPECT_TRUE(registered.guid == GSGuid2APIGuid(GS::Guid(PaletteGuidText)));
    EXPECT_EQ(registered.controlFlags, PaletteEnabledFlags);
    // The four 32-bit words of the identity's bytes, summed with wrap-around.
    EXPECT_EQ(registered.referenceID, Int32(0xA7DFD0B0u));

    EXPECT_NE(host.registrations.selectionHandler, nullptr);
    EXPECT_NE(host.registrations.projectHandler, nullptr);
    // The mask is compared as a whole, so a surplus event fails the test just as a lost one does.
    EXPECT_EQ(host.registrations.projectEventMask,
              GSFlags(APINotify_New | APINotify_NewAndReset | APINotify_Open | APINotify_ChangeProjectDB))
        << "openings, new projects and changes of the project";

    EXPECT_EQ(Palette(), nullptr) << "the palette waits for the first menu command";
    // The request to stay in memory comes with the palette's creation, so a fresh load has made
    // none.
    EXPECT_EQ(host.registrations.KeepInMemoryCount(), 0);
    EXPECT_TRUE(host.browsers.GetLoadedURLs().empty());
}

TEST_F(ModuleTest, RefusedMenuRegistrationIsRegisterInterfacesAnswer)
{
    // The refusal has to be in place before Load, which runs the registration; false is passed
    // where the load is expected to fail.
    host.calls.InjectFault("ACAPI_Register_Menu", APIERR_REFUSEDCMD);
    Emulator::AddOnModule& module = Load(false);
    EXPECT_EQ(module.registerResult, APIERR_REFUSEDCMD);
    EXPECT_FALSE(module.IsLoaded());
}

TEST_F(ModuleTest, InitializeStopsAtTheFirstRefusedRegistration)
{
    // The order matters: the expected calls of each round are cut from the front of this list.
    const std::vector<std::string> steps = {"ACAPI_Install_MenuHandler", "ACAPI_RegisterModelessWindow",
                                            "ACAPI_Notify_CatchSelectionChange", "ACAPI_Notify_CatchProjectEvent"};
    for (std::size_t failing = 0; failing < steps.size(); ++failing) {
        // Each step gets its own error code, APIERR_GENERAL, then one less and so on, so the
        // result shows which refusal was passed on.
        const GSErrCode error = APIERR_GENERAL - GSErrCode(failing);
        // Clears the previous round's fault and call log; an old fault would stop Initialize too
        // early.
        host.Reset();
        host.calls.InjectFault(steps[failing], error);
        Emulator::AddOnModule& module = Load(false);
        EXPECT_EQ(module.initializeResult, error) << steps[failing];

        std::vector<std::string> called;
        for (const Emulator::LoggedCall& call : host.calls.GetLog()) {
            // Other host calls made during loading are dropped, so that only the four steps are
            // compared.
            if (std::find(steps.begin(), steps.end(), call.operation) != steps.end())
                called.push_back(call.operation);
        }
        // The refused call is logged too, hence the + 1: with failing = 1 the list holds the first
        // two steps.
        EXPECT_EQ(called, std::vector<std::string>(steps.begin(), steps.begin() + long(failing) + 1))
            << steps[failing] << ": the steps before it ran once, in order, and none after it";
        EXPECT_TRUE(host.ui.alerts.empty()) << steps[failing];
        EXPECT_EQ(Palette(), nullptr) << steps[failing];
        // The module is released before the next round resets the host it is registered with.
        addOn.reset();
    }
}

}  // namespace
