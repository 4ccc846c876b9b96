// The host's process window: opened for a number of phases, its phases shown in order, the user's
// Cancel pressed when the phases it was prepared for have been shown, closed; calls outside an
// open window and phases past the announced number are refused as misuses.
#include "HostFixture.hpp"

#include <functional>
#include <optional>

namespace {

// Drives the host's process window through ACAPI_Interface and compares its answers with what the
// host records about each window. Open, Phase and Cancelled wrap the calls for opening, advancing
// and asking; closing is called directly. The expected order is open, then at most the announced
// number of phases, then close, with the Cancel question allowed while the window is open. Only
// one window can be open, so each test closes its own before opening the next. Calls out of order
// return an error and are also recorded as misuses under the operation's code.
GSErrCode Open(const char* title, Int32 phases)
{
    GS::UniString text(title);
    return ACAPI_Interface(APIIo_InitProcessWindowID, &text, &phases);
}

GSErrCode Phase(const char* text)
{
    GS::UniString phase(text);
    return ACAPI_Interface(APIIo_SetNextProcessPhaseID, &phase);
}

// The window's Cancel, or nothing when the host refused the question.
std::optional<bool> Cancelled()
{
    // A refused call must not look like the answer "not cancelled", so the error becomes an empty
    // optional. Comparing the result with false then fails if the host refused the question.
    bool cancelled = false;
    if (ACAPI_Interface(APIIo_IsProcessCanceledID, &cancelled) != NoError)
        return std::nullopt;
    return cancelled;
}

class ProcessWindowTest : public HostTest {};

TEST_F(ProcessWindowTest, ShowsItsPhasesInOrderUntilItIsClosed)
{
    ASSERT_EQ(Open("Publishing", 2), NoError);
    EXPECT_EQ(Cancelled(), false);
    EXPECT_EQ(Phase("Item 1 of 2"), NoError);
    EXPECT_EQ(Phase("Item 2 of 2"), NoError);
    EXPECT_EQ(Cancelled(), false) << "nobody pressed Cancel";
    // OpenWindow gives a window only between opening and closing. The record in windows stays
    // after the close, which is why the title and phases can still be read below.
    ASSERT_NE(host.processWindow.OpenWindow(), nullptr);
    EXPECT_EQ(ACAPI_Interface(APIIo_CloseProcessWindowID), NoError);

    ASSERT_EQ(host.processWindow.windows.size(), 1u);
    const Emulator::ProcessWindow& window = host.processWindow.windows[0];
    EXPECT_EQ(window.title, "Publishing");
    EXPECT_EQ(window.phaseCount, 2);
    EXPECT_EQ(window.phases, (std::vector<GS::UniString>{"Item 1 of 2", "Item 2 of 2"}));
    EXPECT_FALSE(window.open);
    EXPECT_EQ(host.processWindow.OpenWindow(), nullptr);
}

TEST_F(ProcessWindowTest, APreparedCancelIsPressedOnceItsPhasesHaveBeenShown)
{
    struct Case {
        const char* description;
        // Cancel counts as pressed once the number of phases shown reaches this value, and it
        // stays pressed. With 1 the answers after 0, 1 and 2 phases are false, true, true; with 3
        // a window of two phases never gets there.
        std::optional<Int32> cancelAfter;
        std::vector<bool> cancelledAfterEachPhase;  // the answer once 0, 1, 2 phases are shown
    };
    const Case cases[] = {
        {"no press prepared", std::nullopt, {false, false, false}},
        {"pressed as the window opens", 0, {true, true, true}},
        {"pressed while the first phase is shown", 1, {false, true, true}},
        {"pressed while the second phase is shown", 2, {false, false, true}},
        {"prepared past the last phase: never pressed", 3, {false, false, false}},
    };
    for (const Case& c : cases) {
        host.processWindow.cancelAfterPhases = c.cancelAfter;
        ASSERT_EQ(Open("Task", 2), NoError) << c.description;
        // Opening a window uses up the prepared press, so it cannot carry over to a later window
        // and each case has to set it again.
        EXPECT_FALSE(host.processWindow.cancelAfterPhases) << c.description << ": taken by the window";
        EXPECT_EQ(Cancelled(), c.cancelledAfterEachPhase[0]) << c.description;
        ASSERT_EQ(Phase("one"), NoError);
        EXPECT_EQ(Cancelled(), c.cancelledAfterEachPhase[1]) << c.description;
        ASSERT_EQ(Phase("two"), NoError);
        EXPECT_EQ(Cancelled(), c.cancelledAfterEachPhase[2]) << c.description;
        ASSERT_EQ(ACAPI_Interface(APIIo_CloseProcessWindowID), NoError);
        // The answer is also kept in the window's record, so it can still be checked after the
        // close, when the question itself would be refused.
        EXPECT_EQ(host.processWindow.windows.back().cancelled, c.cancelledAfterEachPhase[2]) << c.description;
    }
}

TEST_F(ProcessWindowTest, CallsOutsideAnOpenWindowAndPhasesPastItsNumberAreRefused)
{
    GS::UniString title("Task");
    Int32 phases = 0;
    EXPECT_EQ(ACAPI_Interface(APIIo_InitProcessWindowID, &title, &phases), APIERR_BADPARS) << "no phase";
    EXPECT_EQ(ACAPI_Interface(APIIo_InitProcessWindowID, nullptr, &phases), APIERR_BADPARS) << "no title";
    EXPECT_EQ(ACAPI_Interface(APIIo_IsProcessCanceledID), APIERR_BADPARS) << "no answer to fill";
    // A refused opening must not leave a window behind, not even a closed one.
    EXPECT_TRUE(host.processWindow.windows.empty());

    struct Case {
        const char* description;
        // The question's lambda tests whether the optional holds a value, not whether Cancel was
        // pressed. An answer of false would still count as NoError, and only a refused question
        // becomes APIERR_GENERAL.
        std::function<GSErrCode()> call;
        const char* operation;
    };
    const Case misuses[] = {
        {"a phase without a window", [] { return Phase("one"); }, "NPRP"},
        {"a question without a window", [] { return Cancelled() ? NoError : APIERR_GENERAL; }, "IPRC"},
        {"a close without a window", [] { return ACAPI_Interface(APIIo_CloseProcessWindowID); }, "CPRW"},
    };
    for (const Case& c : misuses) {
        EXPECT_EQ(c.call(), APIERR_GENERAL) << c.description;
        const std::vector<Emulator::Misuse> recorded = host.calls.TakeMisuses();
        // Taking the misuses also empties the list, so each case finds just its own. In the first
        // case the count of one shows as well that the calls with bad parameters above were not
        // recorded as misuses.
        ASSERT_EQ(recorded.size(), 1u) << c.description;
        EXPECT_EQ(recorded[0].operation, c.operation) << c.description;
    }

    ASSERT_EQ(Open("Task", 1), NoError);
    // Opening a second window is refused, but the first stays usable, as the next phase shows.
    EXPECT_EQ(Open("Another", 1), APIERR_GENERAL) << "one window at a time";
    ASSERT_EQ(Phase("one"), NoError);
    EXPECT_EQ(Phase("two"), APIERR_GENERAL) << "more phases than announced";
    const std::vector<Emulator::Misuse> recorded = host.calls.TakeMisuses();
    ASSERT_EQ(recorded.size(), 2u);
    EXPECT_EQ(recorded[0].operation, "IPRW");
    EXPECT_EQ(recorded[1].operation, "NPRP");
    // The phase past the announced number is refused without being added to the window's list.
    EXPECT_EQ(host.processWindow.windows.back().phases, std::vector<GS::UniString>{"one"});
    EXPECT_EQ(ACAPI_Interface(APIIo_CloseProcessWindowID), NoError);
}

}  // namespace
