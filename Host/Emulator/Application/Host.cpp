// The host: its parts reset together, the entrance of every host operation with the thread rule,
// and the actions of the host's user, which reach the add-on through what it registered.
#include "Application/Host.hpp"

#include "Application/ThreadRule.hpp"

namespace Emulator {

// Holds the one host of the process and passes its user's actions on to the handlers found in
// registrations. Enter applies the thread rule first and the injected faults second. OpenProject
// reads a file and leaves the switch to MakeCurrentProject; this and EditProject bring the state
// up to date before they notify, so a handler sees the finished state. The first call of Get
// creates the host, and its thread counts as the main thread until AdoptCurrentThread names
// another.
Host& Host::Get()
{
    // Never destroyed: modules unloaded at exit still reach the host from their static destructors.
    static Host* host = new Host();
    return *host;
}

Host::Host()
{
    // Runs while the static in Get is still being initialised, so no part's Reset may call
    // Host::Get().
    Reset();
}

// The event loop is left out: posted functions stay queued and the main thread stays the same. The
// call log goes last, which also clears whatever the other parts log while resetting.
void Host::Reset()
{
    model.Reset();
    views.Reset();
    registrations.Reset();
    ui.Reset();
    environment.Reset();
    browsers.Reset();
    undo.Reset();
    ifcAddOn.Reset();
    moduleCommands.Reset();
    dwgTranslator.Reset();
    navigator.Reset();
    publisher.Reset();
    processWindow.Reset();
    calls.Reset();
}

GSErrCode Host::Enter(const std::string& operation, const std::string& arguments)
{
    if (!loop.IsMainThread() && !IsAnyThreadOperation(operation)) {
        // Logged without calls.Enter, so a call refused for its thread does not use up a counted
        // fault.
        calls.Log(operation, arguments);
        calls.RecordThreadViolation(operation, arguments, CurrentThreadName());
        return APIERR_GENERAL;
    }
    return calls.Enter(operation, arguments);
}

bool Host::OnMainThread(const std::string& operation)
{
    if (loop.IsMainThread() || IsAnyThreadOperation(operation))
        return true;
    calls.RecordThreadViolation(operation, std::string(), CurrentThreadName());
    return false;
}

bool Host::OpenProject(const std::string& path, std::string* error)
{
    // Everything is read into locals, so a file that cannot be read leaves the open project as it
    // was.
    Project opened;
    std::vector<PublisherSet> publisherSets;
    std::string readError;
    if (!ReadProjectFile(path, &opened, &publisherSets, &readError)) {
        if (error != nullptr)
            *error = readError;
        return false;
    }
    if (opened.location.IsEmpty())
        opened.location = IO::Location(GS::UniString(path));
    MakeCurrentProject(std::move(opened), std::move(publisherSets));
    return true;
}

void Host::MakeCurrentProject(Project project, std::vector<PublisherSet> publisherSets)
{
    // Has to come before the next line, which moves the project's content away.
    views.currentStorey = InitialStorey(project);
    model.SetProject(std::move(project));
    model.SetSelection({});
    // The highlight names elements of the project that was open.
    views.highlight.clear();
    undo.Reset();
    navigator.SetPublisherSets(std::move(publisherSets));
    if (registrations.projectHandler != nullptr && (registrations.projectEventMask & APINotify_Open) != 0)
        registrations.projectHandler(APINotify_Open, 0);
}

void Host::EditProject(const std::function<void(Project&)>& edit)
{
    Project& project = model.GetProject();
    const std::uint64_t before = project.elements.Revision();
    edit(project);
    // With the revision unchanged, the selection is not filtered and no notification goes out.
    if (project.elements.Revision() == before)
        return;
    std::vector<API_Guid> kept;
    // Survivors keep their order: if the second of three selected elements was deleted, the first
    // and third remain selected.
    for (const API_Guid& guid : model.GetSelection()) {
        if (model.FindElement(guid) != nullptr)
            kept.push_back(guid);
    }
    model.SetSelection(std::move(kept));
    NotifyProjectChanged();
}

void Host::NotifyProjectChanged()
{
    if (registrations.projectHandler != nullptr && (registrations.projectEventMask & APINotify_ChangeProjectDB) != 0)
        registrations.projectHandler(APINotify_ChangeProjectDB, 0);
}

void Host::UserSelect(std::vector<API_Guid> guids)
{
    model.SetSelection(std::move(guids));
    APISelectionChangeHandlerProc* handler = registrations.selectionHandler;
    if (handler == nullptr)
        return;
    // A null pointer tells the handler that nothing is selected. Otherwise it is called once with
    // the first element, however many are selected; that is read back from the model because guids
    // has been moved from.
    if (model.GetSelection().empty()) {
        handler(nullptr);
        return;
    }
    API_Neig first;
    first.neigID = APINeig_Wall;
    first.guid = model.GetSelection().front();
    handler(&first);
}

GSErrCode Host::ChooseMenuItem(Int16 resID, Int16 itemIndex)
{
    auto menu = registrations.menus.find(resID);
    // Only the menu is checked; itemIndex reaches the handler as given.
    if (menu == registrations.menus.end() || menu->second.handler == nullptr)
        return APIERR_BADID;
    API_MenuParams params;
    params.menuItemRef.menuResID = resID;
    params.menuItemRef.itemIndex = itemIndex;
    return menu->second.handler(&params);
}

bool Host::SendPaletteMessage(API_PaletteMessageID message)
{
    // A call-back may register or unregister windows; deliver to those registered now.
    const std::vector<RegisteredPalette> receivers = registrations.palettes;
    bool answer = false;
    for (const RegisteredPalette& palette : receivers) {
        if (palette.callBack == nullptr)
            continue;
        // The call-back answers this message by writing a bool through the address it receives;
        // one that writes nothing counts as hidden, and one visible palette makes the answer true.
        // For other messages, true means that at least one call-back was called.
        if (message == APIPalMsg_IsPaletteVisible) {
            bool visible = false;
            palette.callBack(palette.referenceID, message, reinterpret_cast<GS::IntPtr>(&visible));
            answer = answer || visible;
        } else {
            palette.callBack(palette.referenceID, message, 0);
            answer = true;
        }
    }
    return answer;
}

// A palette exists only through the framework, which installed the frame when it made it.
void Host::ResizePalette(DG::Palette& palette, Int16 dx, Int16 dy)
{
    if (ui.paletteFrame != nullptr)
        ui.paletteFrame->Resized(palette, dx, dy);
}

bool Host::ClosePaletteBox(DG::Palette& palette)
{
    // Without a frame there is nothing to ask, and the close counts as not accepted.
    return ui.paletteFrame != nullptr && ui.paletteFrame->CloseRequested(palette);
}

}  // namespace Emulator
