// The palette as a window: toggled by the menu command with the check mark following, closed by
// its close box, resized with its browser, and alive until the module is unloaded.
#include "ModuleFixture.hpp"

#include <dlfcn.h>

namespace {

using namespace ModuleTesting;

TEST_F(ModuleTest, MenuTogglesOnePaletteAndTheCheckMark)
{
    Load();
    struct Step {
        bool visible;
    };
    // The first command creates and shows the palette, the second hides it, the third shows it
    // again.
    const Step steps[] = {{true}, {false}, {true}};
    DG::Palette* first = nullptr;
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        ChooseMenu();
        DG::Palette* palette = Palette();
        ASSERT_NE(palette, nullptr) << "command " << i + 1;
        // Remembers the palette of the first command; the later ones are compared with it by
        // address, so a recreated palette would fail.
        if (first == nullptr)
            first = palette;
        EXPECT_EQ(palette, first) << "command " << i + 1 << ": always the same palette";
        EXPECT_EQ(palette->IsVisible(), steps[i].visible) << "command " << i + 1;
        EXPECT_EQ(Checked(), steps[i].visible) << "command " << i + 1;
    }
    EXPECT_EQ(host.ui.palettes.size(), 1u);
    EXPECT_EQ(host.registrations.KeepInMemoryCount(), 1) << "asked once, at creation";
    EXPECT_EQ(host.ui.lastShowRefCon, ShowRefCon);
    EXPECT_EQ(host.browsers.GetLoadedURLs().size(), 1u) << "the page is loaded once";
}

TEST_F(ModuleTest, PaletteLoadsTheConfiguredPageAndRegistersTheScriptObject)
{
    Load();
    // Drops the calls made while loading, leaving only those of the palette's creation.
    host.calls.Clear();
    ChooseMenu();
    // The page is loaded first, so that the script object belongs to it.
    std::vector<std::string> browserCalls;
    for (const std::string& operation : host.calls.GetOperations()) {
        // rfind with position 0 looks at the start of the text only, which makes it a prefix test.
        if (operation.rfind("DG::Browser::", 0) == 0)
            browserCalls.push_back(operation);
    }
    // The whole sequence is compared, so an additional browser call fails as well as a changed
    // order.
    EXPECT_EQ(browserCalls, (std::vector<std::string>{"DG::Browser::LoadURL", "DG::Browser::SetContextMenuEnabled",
                                                      "DG::Browser::RegisterAsynchJSObject"}));
    ASSERT_EQ(host.browsers.GetLoadedURLs().size(), 1u);
    EXPECT_EQ(host.browsers.GetLoadedURLs()[0].ToUtf8(), TestWebAppURL);
    ASSERT_NE(host.browsers.GetInProcessBrowser(), nullptr);
    EXPECT_FALSE(host.browsers.GetInProcessBrowser()->IsContextMenuEnabled());
    // An answered call proves that the script object can be reached from the page. The answer is
    // one comma-separated string, and the quotes around it come from the JSON form.
    const auto info = CallApi("GetApplicationInfo");
    ASSERT_TRUE(info.ok) << info.error;
    EXPECT_EQ(Emulator::JSValueToJSON(info.value), std::string("\"en,") + TestServiceURL + "/,0.44.0.58128,23\"");
}

TEST_F(ModuleTest, MenuCallForAnotherResourceChangesNothing)
{
    Load();
    APIMenuCommandProc* handler = host.registrations.menus.at(AddOnMenuId).handler;
    ASSERT_NE(handler, nullptr);
    API_MenuParams params;
    // Only the resource differs; the item index is that of the palette command, so a handler
    // checking the index alone would be caught.
    params.menuItemRef.menuResID = AddOnMenuId + 1;
    params.menuItemRef.itemIndex = PaletteMenuItem;
    host.calls.Clear();
    EXPECT_EQ(handler(&params), NoError);
    EXPECT_EQ(Palette(), nullptr);
    // The handler must return before it asks the host anything, even for the item's flags.
    EXPECT_TRUE(host.calls.GetLog().empty());

    ChooseMenu();
    // Repeated with a visible palette, where a wrongly accepted command would hide it.
    EXPECT_EQ(handler(&params), NoError);
    ASSERT_NE(Palette(), nullptr);
    EXPECT_TRUE(Palette()->IsVisible()) << "another resource does not hide the palette";
}

TEST_F(ModuleTest, CheckMarkKeepsTheItemsOtherFlagsAndWritesNothingUnread)
{
    Load();
    // The disabled bit is set behind the add-on's back, so it survives only if the check bit is
    // merged into the flags read from the host.
    host.registrations.menus.at(AddOnMenuId).itemFlags[PaletteMenuItem] = API_MenuItemDisabled;
    ChooseMenu();
    EXPECT_EQ(host.registrations.GetMenuItemFlags(AddOnMenuId, PaletteMenuItem),
              API_MenuItemDisabled | API_MenuItemChecked);

    // An unread flag word is not guessed at: writing the check bit alone would enable the item.
    host.calls.InjectFault("GMIF");
    // Clears the writes of the first command, so that the check for SMIF below covers the second
    // one only.
    host.calls.Clear();
    ChooseMenu();
    // Hiding goes ahead although the flags could not be read. The check bit therefore stays set
    // below, because nothing was written.
    EXPECT_FALSE(Palette()->IsVisible());
    EXPECT_FALSE(host.calls.WasCalled("SMIF"));
    EXPECT_EQ(host.registrations.GetMenuItemFlags(AddOnMenuId, PaletteMenuItem),
              API_MenuItemDisabled | API_MenuItemChecked);
}

TEST_F(ModuleTest, RefusedCheckMarkDoesNotStopShowingAndHiding)
{
    Load();
    // With both the reading and the writing of the flags refused, the check mark cannot change,
    // but the palette must still follow each command.
    host.calls.InjectFault("GMIF");
    host.calls.InjectFault("SMIF");
    ChooseMenu();
    ASSERT_NE(Palette(), nullptr);
    EXPECT_TRUE(Palette()->IsVisible());
    EXPECT_FALSE(Checked());
    ChooseMenu();
    EXPECT_FALSE(Palette()->IsVisible());
}

TEST_F(ModuleTest, CloseBoxHidesAndTheNextCommandShowsTheSamePage)
{
    Load();
    ChooseMenu();
    ASSERT_NE(Palette(), nullptr);
    // Sets the page's flag before the close, so that the selection change at the end can show
    // whether it was kept.
    ASSERT_TRUE(CallApi("AddComponent", Emulator::JSValueFromJSON("true")).ok);
    // Kept for comparison: the same browser object after reopening means the page and its state
    // were not rebuilt.
    Emulator::InProcessBrowser* page = host.browsers.GetInProcessBrowser();

    EXPECT_TRUE(host.ClosePaletteBox(*Palette())) << "the close is accepted";
    EXPECT_FALSE(Palette()->IsVisible());
    EXPECT_FALSE(Checked());

    ChooseMenu();
    EXPECT_TRUE(Palette()->IsVisible());
    EXPECT_TRUE(Checked());
    EXPECT_EQ(host.browsers.GetInProcessBrowser(), page);
    EXPECT_EQ(host.browsers.GetLoadedURLs().size(), 1u) << "nothing is reloaded";
    host.browsers.ClearExecutedJS();
    // An empty selection is a change too and must reach the page.
    host.UserSelect({});
    EXPECT_EQ(ExecutedJS(), std::vector<std::string>{"UpdateSelectedElements()"}) << "the page's flag is kept";
}

TEST_F(ModuleTest, ResizeGrowsTheBrowserByTheSameChange)
{
    Load();
    ChooseMenu();
    ASSERT_NE(Palette(), nullptr);
    struct Case {
        Int16 dx;
        Int16 dy;
    };
    // Covers growing in both directions and shrinking in one while the other stays at zero;
    // negative changes must arrive with their sign.
    const Case cases[] = {{40, 25}, {-120, 0}, {0, -300}};
    for (const Case& c : cases) {
        host.calls.Clear();
        host.ResizePalette(*Palette(), c.dx, c.dy);
        // The browser is resized inside the palette's move-and-resize bracket.
        const std::vector<Emulator::LoggedCall> log = host.calls.GetLog();
        // Exactly three calls are allowed, and the entries are indexed below, so a wrong count
        // ends the test here.
        ASSERT_EQ(log.size(), 3u) << "by " << c.dx << ", " << c.dy;
        EXPECT_EQ(log[0].operation, "DG::Panel::BeginMoveResizeItems");
        EXPECT_EQ(log[1].operation, "DG::Item::Resize");
        // The change is passed on as it is, not as a new size: for 40 and 25 the logged text is
        // "1, 40, 25".
        EXPECT_EQ(log[1].arguments, "1, " + std::to_string(c.dx) + ", " + std::to_string(c.dy));
        EXPECT_EQ(log[2].operation, "DG::Panel::EndMoveResizeItems");
    }
}

TEST_F(ModuleTest, FreeDataLeavesThePalette)
{
    Load();
    ChooseMenu();
    // The host's own handle on the loaded module; FreeData is asked for as the host does.
    void* handle = dlopen(Emulator::DefaultAddOnPath().c_str(), RTLD_NOW | RTLD_NOLOAD);
    // RTLD_NOLOAD finds a library only if it is already in memory, so the handle belongs to the
    // running module with its palette and not to a fresh copy.
    ASSERT_NE(handle, nullptr);
    // dlsym returns an untyped pointer; the cast has to match the entry point's real signature, as
    // the compiler cannot check it.
    auto* freeData = reinterpret_cast<GSErrCode (*)()>(dlsym(handle, "FreeData"));
    ASSERT_NE(freeData, nullptr);
    EXPECT_EQ(host.registrations.KeepInMemoryCount(), 1) << "the palette's request";
    EXPECT_EQ(freeData(), NoError);
    // dlopen takes a reference even with RTLD_NOLOAD. If it were not given back, the library would
    // stay mapped after the fixture's own unload.
    dlclose(handle);
    EXPECT_EQ(host.registrations.KeepInMemoryCount(), 0) << "FreeData ends it: the unload may go ahead";

    ASSERT_NE(Palette(), nullptr);
    EXPECT_TRUE(Palette()->IsVisible());
    // The palette is still visible, so a command that reaches it hides it; a second palette would
    // have been shown instead.
    ChooseMenu();
    EXPECT_FALSE(Palette()->IsVisible()) << "the menu still reaches the same palette";
}

TEST_F(ModuleTest, UnloadDestroysThePalette)
{
    // The module's record is still read after Unload, which is where FreeData's result is found.
    Emulator::AddOnModule& module = Load();
    ChooseMenu();
    // Makes sure there is a palette to destroy; otherwise the empty list below would prove
    // nothing.
    ASSERT_EQ(host.ui.palettes.size(), 1u);
    Unload();
    EXPECT_EQ(module.freeDataResult, NoError);
    EXPECT_TRUE(host.ui.palettes.empty());
    EXPECT_EQ(host.browsers.GetInProcessBrowser(), nullptr) << "the page went with the palette";
}

TEST_F(ModuleTest, EveryLoadStartsWithoutAPalette)
{
    // The second round is the one that matters: it would find a palette or a pointer left over
    // from the first.
    for (int load = 0; load < 2; ++load) {
        Load();
        EXPECT_EQ(Palette(), nullptr) << "load " << load;
        ChooseMenu();
        // The null test comes first because EXPECT does not end the test, and a missing palette
        // must not be dereferenced.
        EXPECT_TRUE(Palette() != nullptr && Palette()->IsVisible()) << "load " << load;
        // Releases the add-on, so that the next Load starts from a newly loaded module.
        addOn.reset();
    }
}

}  // namespace
