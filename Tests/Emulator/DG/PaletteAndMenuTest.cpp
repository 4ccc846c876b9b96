// Menus, modeless-window registration and palette messages, panel events, items and palettes.
#include "HostFixture.hpp"

namespace {

// The menu and the dialog may share the number 32500 because the host keeps menus and dialog
// resources in separate tables.
constexpr Int16 MenuId = 32500;
constexpr GSResID DialogId = 32500;

struct Received {
    Int32 referenceID;
    API_PaletteMessageID message;
};

// The callbacks below are plain functions without access to the fixture, so what they receive is
// kept in globals. SetUp clears them, or one test would see the messages of another.
std::vector<Received> received;
std::vector<API_MenuItemRef> chosen;
bool answerVisible = false;

GSErrCode PaletteCallBack(Int32 referenceID, API_PaletteMessageID message, GS::IntPtr param)
{
    received.push_back({referenceID, message});
    // For this message alone, param carries the address of a bool to be filled in. Other messages
    // are only recorded, and their param is left untouched.
    if (message == APIPalMsg_IsPaletteVisible)
        *reinterpret_cast<bool*>(param) = answerVisible;
    return NoError;
}

GSErrCode MenuHandler(const API_MenuParams* params)
{
    chosen.push_back(params->menuItemRef);
    return APIERR_BADINDEX;  // so the test sees that the handler's answer is passed on
}

// Records resizes and close requests. The test sets accept to choose the answer to the next close
// request.
class Observer : public DG::PanelObserver {
public:
    std::vector<std::pair<Int16, Int16>> resizes;
    int closeRequests = 0;
    bool accept = true;

    void PanelResized(const DG::PanelResizeEvent& event) override
    {
        resizes.emplace_back(event.GetHorizontalChange(), event.GetVerticalChange());
    }
    void PanelCloseRequested(const DG::PanelCloseRequestEvent&, bool* accepted) override
    {
        // Counted whether or not the close is accepted, so a refused request still shows that the
        // event arrived.
        ++closeRequests;
        *accepted = accept;
    }
};

class PaletteAndMenuTest : public HostTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, and the dialog resource is then added to its host. The
        // resource is 400 by 300 with one item, a browser; the item tests rely on these sizes.
        HostTest::SetUp();
        received.clear();
        chosen.clear();
        answerVisible = false;
        host.registrations.dialogResources[DialogId] = Emulator::DialogResource{"Palette", 400, 300, {"Browser"}, {""}};
    }

    // Ties a DG::Palette to its registration: the tests pass this GUID both to the palette and to
    // ACAPI_RegisterModelessWindow.
    const GS::Guid paletteGuid{"1D5C3A2B-4E6F-4A7B-8C9D-0E1F2A3B4C5D"};
};

TEST_F(PaletteAndMenuTest, PaletteMessagesReachTheRegisteredCallBack)
{
    ASSERT_EQ(ACAPI_RegisterModelessWindow(1234, PaletteCallBack, 0x3F7, GSGuid2APIGuid(paletteGuid)), NoError);
    ASSERT_EQ(host.registrations.palettes.size(), 1u);
    EXPECT_EQ(host.registrations.palettes[0].controlFlags, 0x3F7u);

    host.SendPaletteMessage(APIPalMsg_OpenPalette);
    // The callback writes this value through param, and SendPaletteMessage returns it. Asking once
    // with true and once with false shows that the answer is not a constant.
    answerVisible = true;
    EXPECT_TRUE(host.SendPaletteMessage(APIPalMsg_IsPaletteVisible));
    answerVisible = false;
    EXPECT_FALSE(host.SendPaletteMessage(APIPalMsg_IsPaletteVisible));
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(received[0].referenceID, 1234);
    EXPECT_EQ(received[0].message, APIPalMsg_OpenPalette);
    EXPECT_EQ(received[2].message, APIPalMsg_IsPaletteVisible);

    // A second registration of the same palette replaces the first.
    ASSERT_EQ(ACAPI_RegisterModelessWindow(99, PaletteCallBack, 0, GSGuid2APIGuid(paletteGuid)), NoError);
    EXPECT_EQ(host.registrations.palettes.size(), 1u);
    // Emptied so that the close message stands alone. Had both registrations remained, there would
    // be two entries; the one that arrives carries the new reference 99.
    received.clear();
    host.SendPaletteMessage(APIPalMsg_ClosePalette);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].referenceID, 99);
}

TEST_F(PaletteAndMenuTest, MenuHandlerNeedsARegisteredMenuAndReceivesTheItem)
{
    // Tried before the menu is registered, and refused. Registering the menu has to come first,
    // and a choice made without a handler fails too.
    EXPECT_NE(ACAPI_Install_MenuHandler(MenuId, MenuHandler), NoError) << "menu not registered";
    EXPECT_NE(host.ChooseMenuItem(MenuId), NoError);
    ASSERT_EQ(ACAPI_Register_Menu(MenuId, 32510, MenuCode_UserDef, 0), NoError);
    ASSERT_EQ(ACAPI_Install_MenuHandler(MenuId, MenuHandler), NoError);
    // The error is the handler's own return value, so here APIERR_BADINDEX proves that the handler
    // ran, not that item 2 is wrong.
    EXPECT_EQ(host.ChooseMenuItem(MenuId, 2), APIERR_BADINDEX);
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0].menuResID, MenuId);
    EXPECT_EQ(chosen[0].itemIndex, 2);
}

TEST_F(PaletteAndMenuTest, MenusRecordTheirPositionCodeAndFlags)
{
    ASSERT_EQ(ACAPI_Register_Menu(MenuId, 32510, MenuCode_UserDef, 0x10), NoError);
    const Emulator::Menu& menu = host.registrations.menus.at(MenuId);
    EXPECT_EQ(menu.resID, MenuId);
    EXPECT_EQ(menu.promptResID, 32510);
    EXPECT_EQ(menu.positionCode, MenuCode_UserDef);
    EXPECT_EQ(menu.menuFlags, 0x10u);
}

TEST_F(PaletteAndMenuTest, MenuItemFlagsAreReadAndWritten)
{
    // Menu and item number together name one entry; items count from one.
    API_MenuItemRef item{MenuId, 1};
    GSFlags flags = 0;
    EXPECT_NE(ACAPI_Interface(APIIo_GetMenuItemFlagsID, &item, &flags), NoError) << "menu not registered";
    ASSERT_EQ(ACAPI_Register_Menu(MenuId, 32510, MenuCode_UserDef, 0), NoError);
    ASSERT_EQ(ACAPI_Interface(APIIo_GetMenuItemFlagsID, &item, &flags), NoError);
    EXPECT_EQ(flags, 0u);
    // Two flags are set at once, so reading back the same value shows that neither displaces the
    // other. Item 2 was not touched and stays unchecked.
    flags = API_MenuItemChecked | API_MenuItemDisabled;
    ASSERT_EQ(ACAPI_Interface(APIIo_SetMenuItemFlagsID, &item, &flags), NoError);
    EXPECT_TRUE(host.registrations.IsMenuItemChecked(MenuId, 1));
    EXPECT_FALSE(host.registrations.IsMenuItemChecked(MenuId, 2));
    GSFlags readBack = 0;
    ASSERT_EQ(ACAPI_Interface(APIIo_GetMenuItemFlagsID, &item, &readBack), NoError);
    EXPECT_EQ(readBack, flags);
}

TEST_F(PaletteAndMenuTest, PanelEventsReachObserversOnlyWhileProcessing)
{
    DG::Palette palette(ACAPI_GetOwnResModule(), DialogId, ACAPI_GetOwnResModule(), paletteGuid);
    Observer observer;
    // The palette holds a reference to the observer, which is declared after it and so destroyed
    // first; the Detach further down ends the link before that.
    palette.Attach(observer);
    palette.Attach(observer);  // attaching twice delivers once

    // Event processing has not begun, so this resize reaches no observer, and the close box below
    // reports a close that was not accepted.
    host.ResizePalette(palette, 10, -5);
    EXPECT_FALSE(host.ClosePaletteBox(palette));
    EXPECT_TRUE(observer.resizes.empty());
    EXPECT_EQ(observer.closeRequests, 0);

    // From here on the same calls are delivered. The resize appears once although the observer was
    // attached twice, and both close requests are counted, the accepted and the refused.
    palette.BeginEventProcessing();
    host.ResizePalette(palette, 10, -5);
    EXPECT_TRUE(host.ClosePaletteBox(palette));
    observer.accept = false;
    EXPECT_FALSE(host.ClosePaletteBox(palette));
    EXPECT_EQ(observer.resizes, (std::vector<std::pair<Int16, Int16>>{{10, -5}}));
    EXPECT_EQ(observer.closeRequests, 2);

    // Processing is still on, so the resize that follows stays unseen only because the observer is
    // detached. The list keeps its one entry.
    palette.Detach(observer);
    host.ResizePalette(palette, 1, 1);
    EXPECT_EQ(observer.resizes.size(), 1u);
}

TEST_F(PaletteAndMenuTest, PalettesAreLiveWhileTheyExistAndShowRecordsTheReference)
{
    // Needed before Show: a palette that is not registered under its GUID stays hidden, as the
    // next test shows.
    ASSERT_EQ(ACAPI_RegisterModelessWindow(1234, PaletteCallBack, 0x3F7, GSGuid2APIGuid(paletteGuid)), NoError);
    {
        // The scope ends the palette's life. The host finds it by GUID while it exists, and its
        // list of palettes must be empty afterwards.
        DG::Palette palette(1, DialogId, 1, paletteGuid);
        EXPECT_EQ(host.ui.FindPalette(paletteGuid), &palette);
        EXPECT_FALSE(palette.IsVisible());
        palette.Show(-32768);
        EXPECT_TRUE(palette.IsVisible());
        EXPECT_EQ(host.ui.lastShowRefCon, -32768);
        palette.Hide();
        EXPECT_FALSE(palette.IsVisible());
    }
    EXPECT_EQ(host.ui.FindPalette(paletteGuid), nullptr);
    EXPECT_TRUE(host.ui.palettes.empty());
}

TEST_F(PaletteAndMenuTest, OnlyPalettesRegisteredAsModelessWindowsAreShown)
{
    DG::Palette palette(1, DialogId, 1, paletteGuid);
    // Refused as a whole: the palette stays hidden and lastShowRefCon keeps its 0 instead of
    // taking -32768.
    palette.Show(-32768);
    EXPECT_FALSE(palette.IsVisible());
    EXPECT_EQ(host.ui.lastShowRefCon, 0);
    const std::vector<Emulator::Misuse> misuses = host.calls.TakeMisuses();
    ASSERT_EQ(misuses.size(), 1u);
    EXPECT_EQ(misuses[0].operation, "DG::Palette::Show");
    EXPECT_NE(misuses[0].reason.find("not registered as a modeless window"), std::string::npos) << misuses[0].reason;

    // Another palette's registration does not stand for this one.
    ASSERT_EQ(ACAPI_RegisterModelessWindow(1, PaletteCallBack, 0x3F7,
                                           GSGuid2APIGuid(GS::Guid("2D5C3A2B-4E6F-4A7B-8C9D-0E1F2A3B4C5D"))),
              NoError);
    // A modeless window is registered now, but under a GUID with a different first digit, so the
    // palette is refused again with one new misuse.
    palette.Show(-32768);
    EXPECT_FALSE(palette.IsVisible());
    EXPECT_EQ(host.calls.TakeMisuses().size(), 1u);
}

TEST_F(PaletteAndMenuTest, ItemsMoveAndResizeOnlyInsideTheirPanelsBracket)
{
    DG::Palette palette(1, DialogId, 1, paletteGuid);
    DG::Browser browser(palette, 1);
    EXPECT_EQ(browser.GetWidth(), 400);
    EXPECT_EQ(browser.GetHeight(), 300);

    // Neither call stands between BeginMoveResizeItems and EndMoveResizeItems, so each is recorded
    // as a misuse and the size stays 400 by 300.
    browser.Resize(-20, 15);
    browser.SetSize(10, 10);
    EXPECT_EQ(browser.GetWidth(), 400) << "outside the bracket nothing moves";
    EXPECT_EQ(host.calls.TakeMisuses().size(), 2u);

    palette.BeginMoveResizeItems();
    // Resize takes differences, not a new size: 400 - 20 gives 380 and 300 + 15 gives 315.
    browser.Resize(-20, 15);
    palette.EndMoveResizeItems();
    EXPECT_EQ(browser.GetWidth(), 380);
    EXPECT_EQ(browser.GetHeight(), 315);
    EXPECT_TRUE(host.calls.GetMisuses().empty());

    // The bracket was already closed above, so this second end has no beginning and is itself the
    // misuse.
    palette.EndMoveResizeItems();
    const std::vector<Emulator::Misuse> unbalanced = host.calls.TakeMisuses();
    ASSERT_EQ(unbalanced.size(), 1u) << "an end without a beginning";
    EXPECT_EQ(unbalanced[0].operation, "DG::Panel::EndMoveResizeItems");
}

TEST_F(PaletteAndMenuTest, ItemsStartAtTheDialogSizeAndFollowTheirPanel)
{
    DG::Palette palette(1, DialogId, 1, paletteGuid);
    DG::Browser browser(palette, 1);
    EXPECT_EQ(browser.GetWidth(), 400);
    EXPECT_EQ(browser.GetHeight(), 300);

    EXPECT_TRUE(browser.IsEnabled());
    // Called on the panel but read from the item: enabling and disabling apply to the items a
    // panel holds.
    palette.DisableItems();
    EXPECT_FALSE(browser.IsEnabled());
    palette.EnableItems();
    EXPECT_TRUE(browser.IsEnabled());

    // SetUp adds no resource 1999. An item on such a palette has nothing to take its size from and
    // starts at width 0.
    DG::Palette other(1, 1999, 1, GS::Guid("2D5C3A2B-4E6F-4A7B-8C9D-0E1F2A3B4C5D"));
    DG::Item withoutResource(other, 1);
    EXPECT_EQ(withoutResource.GetWidth(), 0);
}

TEST_F(PaletteAndMenuTest, AlertsAreRecordedAndAnsweredInTurn)
{
    // Only one answer is set. The first alert takes it, and the second falls back to button 1.
    host.ui.alertAnswers = {2};
    EXPECT_EQ(DG::InformationAlert("Large", "Small", "OK", "Cancel"), 2);
    EXPECT_EQ(DG::InformationAlert("Second", "", "OK"), 1) << "default answer";
    ASSERT_EQ(host.ui.alerts.size(), 2u);
    EXPECT_EQ(host.ui.alerts[0].largeText.ToUtf8(), "Large");
    EXPECT_EQ(host.ui.alerts[0].smallText.ToUtf8(), "Small");
    EXPECT_EQ(host.ui.alerts[0].buttons.GetSize(), 2u);
    EXPECT_EQ(host.ui.alerts[1].buttons.GetSize(), 1u);
}

TEST_F(PaletteAndMenuTest, StringListsAreReadFromOneOnward)
{
    // The list holds two strings, so 1 and 2 are the valid indices. Index 0, index 3 and the
    // unknown list 32001 each make the call return false.
    host.registrations.stringLists[32000] = {"first", "second"};
    GS::UniString text;
    const GSResModule module = ACAPI_GetOwnResModule();
    ASSERT_TRUE(RSGetIndString(&text, 32000, 2, module));
    EXPECT_EQ(text.ToUtf8(), "second");
    EXPECT_FALSE(RSGetIndString(&text, 32000, 0, module));
    EXPECT_FALSE(RSGetIndString(&text, 32000, 3, module));
    EXPECT_FALSE(RSGetIndString(&text, 32001, 1, module));
}

}  // namespace
