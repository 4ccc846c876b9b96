// The one emulated host of the process: its state, composed of one part per concern, its call log
// and main-thread event loop, and the actions a user of the host takes. The state knows nothing
// of the add-on.
//
// A new part (a navigator, a publisher, translators, IFC presets, ...) is a class with a Reset()
// in a header of its own under State/ or its subsystem's folder; it becomes a member below and
// gets one line in Host::Reset.
#pragma once

#include "Application/CallLog.hpp"
#include "Application/EventLoop.hpp"
#include "State/BrowserState.hpp"
#include "State/DwgTranslatorState.hpp"
#include "State/EnvironmentState.hpp"
#include "State/IfcAddOnState.hpp"
#include "State/ModelState.hpp"
#include "State/ModuleCommandState.hpp"
#include "State/NavigatorState.hpp"
#include "State/ProcessWindowState.hpp"
#include "State/PublisherState.hpp"
#include "State/RegistrationState.hpp"
#include "State/UndoState.hpp"
#include "State/UserInterfaceState.hpp"
#include "State/ViewState.hpp"

#include <functional>
#include <string>
#include <vector>

namespace Emulator {

class Host {
public:
    static Host& Get();

    // Back to a freshly started host: every part reset (see each part for what it keeps), log,
    // faults and recorded violations cleared.
    void Reset();

    // ---- the parts of the host's state; main thread unless a part says otherwise
    ModelState model;                   // project and selection
    ViewState views;                    // windows and the 3D view
    RegistrationState registrations;    // menus, modeless windows, notifications, keep-in-memory, resources
    UserInterfaceState ui;              // live palettes, alerts, dialogs
    EnvironmentState environment;       // language, special folders, created folders
    BrowserState browsers;              // browser engines and what the add-on did to its browsers
    UndoState undo;                     // the undo history and the undoable command running
    IfcAddOnState ifcAddOn;             // IFC translators, export presets and their mappings
    ModuleCommandState moduleCommands;  // parameter lists of module commands
    DwgTranslatorState dwgTranslator;   // the DWG translator add-on
    NavigatorState navigator;           // the project's publisher sets
    PublisherState publisher;           // what was published, items set to fail
    ProcessWindowState processWindow;   // the process windows shown, the user's prepared Cancel

    // ---- calls and threads
    CallLog calls;  // thread-safe
    EventLoop& GetEventLoop() { return loop; }
    // The entrance of every host operation: logs the call, then refuses it with APIERR_GENERAL
    // (recording a thread violation) when it is made outside the main thread and is not an
    // any-thread operation, else answers the injected fault or NoError. Any thread.
    GSErrCode Enter(const std::string& operation, const std::string& arguments = std::string());
    // The thread rule alone, for framework calls that the log leaves out (constructors, queries):
    // false, with the violation recorded, outside the main thread. Any thread.
    bool OnMainThread(const std::string& operation);

    // ---- actions of the host's user
    // Reads the file and fires the project-opened notification (when caught).
    bool OpenProject(const std::string& path, std::string* error);
    // Makes `project` the open one, as opening a file does: nothing selected, no undo history,
    // the navigator showing `publisherSets` (a project opened from a file of another format has
    // none), then the project-opened notification (when caught).
    void MakeCurrentProject(Project project, std::vector<PublisherSet> publisherSets = {});
    // The user changes the project's elements (adds, deletes, changes them): `edit` receives the
    // project. Deleted elements leave the selection. When the element list changed (its revision),
    // the project-database notification follows (NotifyProjectChanged).
    void EditProject(const std::function<void(Project&)>& edit);
    // Tells what caught it that the project's database changed (APINotify_ChangeProjectDB, when
    // caught): after the user's edits and after every undoable command that succeeded.
    void NotifyProjectChanged();
    // Replaces the selection and fires the selection-change notification.
    void UserSelect(std::vector<API_Guid> guids);
    // Chooses item `itemIndex` of menu `resID`; answers the handler's result.
    GSErrCode ChooseMenuItem(Int16 resID, Int16 itemIndex = 1);
    // Sends palette message `message` to every registered modeless window; for message 7 answers
    // what the call-backs wrote.
    bool SendPaletteMessage(API_PaletteMessageID message);
    // On a palette's frame.
    void ResizePalette(DG::Palette& palette, Int16 dx, Int16 dy);
    bool ClosePaletteBox(DG::Palette& palette);  // answers the accepted flag

private:
    Host();

    EventLoop loop;
};

}  // namespace Emulator
