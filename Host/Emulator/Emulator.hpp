// The emulated host application, for tests and the console: every header of the emulator that
// drives or reads the host.
//
//   Application/Host.hpp         Emulator::Host, composing the state parts; user actions
//   Application/CallLog.hpp      call log, fault injection, thread violations and misuses
//   Application/ThreadRule.hpp   the operations any thread may use; thread names
//   Application/EventLoop.hpp    the main thread's event loop
//   Project/Project.hpp           elements, projects, project files, the IFC GUID codec
//   State/ModelState.hpp          the open project and the selection
//   State/ViewState.hpp           windows and the 3D view
//   State/RegistrationState.hpp   what the add-on registered: menus, windows, notifications,
//                                 keep-in-memory requests, resources
//   State/UserInterfaceState.hpp  live palettes, alerts, dialogs shown, dialog answers
//   State/EnvironmentState.hpp    language, special folders, folders created
//   State/BrowserState.hpp        browser engines and what the add-on did to its browsers
//   State/DwgTranslatorState.hpp  the DWG translator add-on as installed
//   State/NavigatorState.hpp      the project's publisher sets (Project/PublisherSets.hpp)
//   State/PublisherState.hpp      what the publisher wrote, and the items it is to fail on
//   Browser/BrowserEngine.hpp     the interface of the browser's engines
//   Browser/InProcessBrowser.hpp  the in-process page, the one call of a registered function
//   Browser/ScriptJSON.hpp        script values as JSON
//   DG/FrameworkAccess.hpp        what only the host does to panels, browsers and dialogs
//   Frameworks/MemoryHandles.hpp  the count of live host memory handles
//   Loader/AddOnModule.hpp        loading and unloading the add-on module
#pragma once

#include "ACAPinc.hpp"
#include "Browser/BrowserEngine.hpp"
#include "Browser/InProcessBrowser.hpp"
#include "Browser/ScriptJSON.hpp"
#include "DG.hpp"
#include "DG/FrameworkAccess.hpp"
#include "Frameworks/MemoryHandles.hpp"
#include "Application/CallLog.hpp"
#include "Application/EventLoop.hpp"
#include "Application/Host.hpp"
#include "Application/ThreadRule.hpp"
#include "Loader/AddOnModule.hpp"
#include "Project/Project.hpp"
