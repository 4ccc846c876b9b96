// The host's process window: opened around a task that holds the main thread, showing its phases
// in turn; the user's Cancel, prepared in advance, is pressed once the window has shown the phases
// it was prepared for, and the task reads it between its steps.
#include "Api/ProcessWindow.hpp"

namespace Emulator {

namespace {

// Gives the call's text argument in double quotes, so an empty text reads as "" and stays distinct
// from a missing one, which reads as a bare null. The second pointer is unused but needed for the
// signature that DispatchedOperation takes.
std::string TextArgument(const void* par1, const void*)
{
    auto* text = static_cast<const GS::UniString*>(par1);
    return text == nullptr ? std::string("null") : "\"" + text->ToUtf8() + "\"";
}

// Joins the quoted title and the count: a title Export with 3 phases reads "Export", 3. Either
// pointer may be null here, because the text is made without the operation's own argument checks.
std::string TitleAndCountText(const void* par1, const void* par2)
{
    auto* count = static_cast<const Int32*>(par2);
    return TextArgument(par1, nullptr) + ", " + (count == nullptr ? std::string("null") : std::to_string(*count));
}

// The open window, or the misuse of an operation that needs one.
ProcessWindow* RequireOpenWindow(Host& host, const char* operation)
{
    ProcessWindow* window = host.processWindow.OpenWindow();
    if (window == nullptr)
        host.calls.RecordMisuse(operation, "no process window is open");
    return window;
}

// Compares the phases shown so far with the prepared number. With cancelAfter 2 the flag stays
// false after the first phase and turns true after the second. Nothing here sets it back, so a
// pressed Cancel lasts as long as the window.
void PressCancelWhenDue(ProcessWindow* window)
{
    if (window->cancelAfter && Int32(window->phases.size()) >= *window->cancelAfter)
        window->cancelled = true;
}

GSErrCode InitProcessWindow(Host& host, void* par1, void* par2, void*)
{
    auto* title = static_cast<const GS::UniString*>(par1);
    auto* count = static_cast<const Int32*>(par2);
    if (title == nullptr || count == nullptr || *count < 1)
        return APIERR_BADPARS;
    if (host.processWindow.OpenWindow() != nullptr) {
        host.calls.RecordMisuse("IPRW", "a process window is open already");
        return APIERR_GENERAL;
    }
    ProcessWindow window;
    window.title = *title;
    window.phaseCount = *count;
    // The prepared Cancel moves into this window and is then cleared, so it acts on one window
    // only. Both steps come after the refusals above, so a refused opening leaves it prepared for
    // the next.
    window.cancelAfter = host.processWindow.cancelAfterPhases;
    host.processWindow.cancelAfterPhases.reset();
    // Needed before any phase is shown: a Cancel prepared for 0 phases is already pressed when the
    // window opens.
    PressCancelWhenDue(&window);
    host.processWindow.windows.push_back(std::move(window));
    return NoError;
}

GSErrCode SetNextProcessPhase(Host& host, void* par1, void*, void*)
{
    auto* text = static_cast<const GS::UniString*>(par1);
    if (text == nullptr)
        return APIERR_BADPARS;
    ProcessWindow* window = RequireOpenWindow(host, "NPRP");
    if (window == nullptr)
        return APIERR_GENERAL;
    // A window opened with 2 phases takes two; the third call finds 2 >= 2 and is refused without
    // its text being stored.
    if (Int32(window->phases.size()) >= window->phaseCount) {
        host.calls.RecordMisuse("NPRP", "more phases than the window was opened with (" +
                                            std::to_string(window->phaseCount) + ")");
        return APIERR_GENERAL;
    }
    window->phases.push_back(*text);
    // Must follow the push, so that the phase just shown counts towards the prepared number.
    PressCancelWhenDue(window);
    return NoError;
}

GSErrCode IsProcessCanceled(Host& host, void* par1, void*, void*)
{
    auto* cancelled = static_cast<bool*>(par1);
    // The caller's bool is written only on success; after a refusal it keeps its former value.
    // Reading the flag does not clear it.
    if (cancelled == nullptr)
        return APIERR_BADPARS;
    ProcessWindow* window = RequireOpenWindow(host, "IPRC");
    if (window == nullptr)
        return APIERR_GENERAL;
    *cancelled = window->cancelled;
    return NoError;
}

GSErrCode CloseProcessWindow(Host& host, void*, void*, void*)
{
    ProcessWindow* window = RequireOpenWindow(host, "CPRW");
    if (window == nullptr)
        return APIERR_GENERAL;
    // The window is only marked closed: its entry, with title and phases, stays in the windows
    // list.
    window->open = false;
    return NoError;
}

}  // namespace

const DispatchedOperation& InitProcessWindowOperation()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for its holder.
    static const DispatchedOperation operation = {InitProcessWindow, TitleAndCountText};
    return operation;
}

const DispatchedOperation& SetNextProcessPhaseOperation()
{
    static const DispatchedOperation operation = {SetNextProcessPhase, TextArgument};
    return operation;
}

const DispatchedOperation& IsProcessCanceledOperation()
{
    static const DispatchedOperation operation = {IsProcessCanceled};
    return operation;
}

const DispatchedOperation& CloseProcessWindowOperation()
{
    static const DispatchedOperation operation = {CloseProcessWindow};
    return operation;
}

}  // namespace Emulator
