// The host's palette messages, each in every state the palette can be in.
#include "ModuleFixture.hpp"

namespace {

using namespace ModuleTesting;

enum class State { NoPalette, Visible, Hidden, VisibleDisabled, HiddenDisabled };

const char* StateName(State state)
{
    switch (state) {
    case State::NoPalette:
        return "no palette";
    case State::Visible:
        return "visible";
    case State::Hidden:
        return "hidden";
    case State::VisibleDisabled:
        return "visible, items disabled";
    case State::HiddenDisabled:
        return "hidden, items disabled";
    }
    return "?";
}

// What the palette looks like after the message; `acted` is whether the palette window did
// anything at all (show, hide, enable, disable).
struct Outcome {
    bool exists;
    bool visible;
    bool itemsEnabled;
    bool acted;
};

constexpr Outcome None{false, false, true, false};

struct Case {
    int message;
    State state;
    Outcome expected;
    bool answer = false;  // what message 7 writes
};

class PaletteMessagesTest : public ModuleTest {
protected:
    void Reach(State state)
    {
        if (state == State::NoPalette)
            return;
        ChooseMenu();
        if (state == State::VisibleDisabled || state == State::HiddenDisabled)
            host.SendPaletteMessage(APIPalMsg_DisableItems_Begin);
        if (state == State::Hidden || state == State::HiddenDisabled)
            ChooseMenu();
    }

    bool Acted() const
    {
        for (const char* operation :
             {"DG::Palette::Show", "DG::Palette::Hide", "DG::Panel::EnableItems", "DG::Panel::DisableItems"}) {
            if (host.calls.WasCalled(operation))
                return true;
        }
        return false;
    }
};

TEST_F(PaletteMessagesTest, EachMessageInEachState)
{
    const Case cases[] = {
        // 1: close
        {1, State::NoPalette, None},
        {1, State::Visible, {true, false, true, true}},
        {1, State::Hidden, {true, false, true, true}},
        // 2: a hiding period begins
        {2, State::NoPalette, None},
        {2, State::Visible, {true, false, true, true}},
        {2, State::Hidden, {true, false, true, false}},
        // 3: the hiding period ends; shows whatever is hidden now
        {3, State::NoPalette, None},
        {3, State::Visible, {true, true, true, false}},
        {3, State::Hidden, {true, true, true, true}},
        // 4: a disabling period begins, only for a visible palette
        {4, State::NoPalette, None},
        {4, State::Visible, {true, true, false, true}},
        {4, State::Hidden, {true, false, true, false}},
        // 5: the disabling period ends, only for a visible palette
        {5, State::NoPalette, None},
        {5, State::VisibleDisabled, {true, true, true, true}},
        {5, State::HiddenDisabled, {true, false, false, false}},
        // 6: open, creating the palette when needed
        {6, State::NoPalette, {true, true, true, true}},
        {6, State::Visible, {true, true, true, true}},
        {6, State::Hidden, {true, true, true, true}},
        // 7: the visibility question
        {7, State::NoPalette, None, false},
        {7, State::Visible, {true, true, true, false}, true},
        {7, State::Hidden, {true, false, true, false}, false},
        // unknown messages are ignored (0 names no message and, unlike a larger number, is a value
        // the message type can hold)
        {0, State::NoPalette, None},
        {0, State::Visible, {true, true, true, false}},
    };
    for (const Case& c : cases) {
        const std::string what = "message " + std::to_string(c.message) + ", " + StateName(c.state);
        Load();
        Reach(c.state);
        host.calls.Clear();

        const bool answer = host.SendPaletteMessage(API_PaletteMessageID(c.message));

        DG::Palette* palette = Palette();
        ASSERT_EQ(palette != nullptr, c.expected.exists) << what;
        if (palette != nullptr) {
            EXPECT_EQ(palette->IsVisible(), c.expected.visible) << what;
            EXPECT_EQ(Checked(), c.expected.visible) << what << ": the check mark follows";
            EXPECT_EQ(palette->AreItemsEnabled(), c.expected.itemsEnabled) << what;
        }
        EXPECT_EQ(Acted(), c.expected.acted) << what;
        if (c.message == APIPalMsg_IsPaletteVisible) {
            EXPECT_EQ(answer, c.answer) << what;
        }
        EXPECT_EQ(host.ui.palettes.size(), c.expected.exists ? 1u : 0u) << what;
        addOn.reset();
        host.Reset();
    }
}

TEST_F(PaletteMessagesTest, OpenMessageCreatesOnceAndKeepsTheModule)
{
    Load();
    host.SendPaletteMessage(APIPalMsg_OpenPalette);
    host.SendPaletteMessage(APIPalMsg_ClosePalette);
    host.SendPaletteMessage(APIPalMsg_OpenPalette);
    EXPECT_EQ(host.ui.palettes.size(), 1u);
    EXPECT_EQ(host.registrations.KeepInMemoryCount(), 1);
    ASSERT_NE(Palette(), nullptr);
    EXPECT_TRUE(Palette()->IsVisible());
    EXPECT_TRUE(Checked());
}

}  // namespace
