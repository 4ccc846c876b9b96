// The emulated host application: its state (project, windows, 3D view, selection, environment,
// menus, palettes, notifications, alerts), the log of host operations the add-on called, fault
// injection, the main-thread event loop and the add-on module loader. Tests and the console
// drive and read the host only through this header. The state knows nothing of the add-on.
#pragma once

#include "ACAPinc.hpp"
#include "DG.hpp"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>

namespace DG {
// What stands behind a DG::Browser: an in-process page for unit tests, or Chromium.
class BrowserEngine {
public:
    virtual ~BrowserEngine();
    virtual void LoadURL(const GS::UniString& url) = 0;
    virtual void SetContextMenuEnabled(bool enabled) = 0;
    virtual bool RegisterAsynchJSObject(const GS::Ref<JSObject>& object) = 0;
    // Any thread.
    virtual bool ExecuteJS(const GS::UniString& script) = 0;
};
}  // namespace DG

namespace Emulator {

// One element of the project.
struct Element {
    API_Guid guid;
    API_ElemTypeID type = API_WallID;
    std::string typeName = "Wall";  // as written in the project file
    GS::UniString id;               // the element's ID (information) text
    API_Guid externalIfcId;         // null when the element has none; the own IFC id is `guid`
    bool has3D = true;              // false: the element has no 3D information
    API_Box3D box;
    bool shownIn3D = true;
};

struct Project {
    GS::UniString name = "Untitled";
    bool untitled = true;
    std::vector<Element> elements;  // in the host's order
    IO::Location location;          // the file it was read from, empty for a new project

    const Element* Find(const API_Guid& guid) const;
    Element* Find(const API_Guid& guid);

    // Find's index from GUID to position; checked against `elements` on every use and rebuilt
    // when stale, so code may change `elements` freely.
    mutable std::unordered_map<API_Guid, std::size_t> findIndex;
};

// Project file: {"name": text, "untitled": bool, "elements": [{"guid": "8-4-4-4-12",
// "type": text, "id": text, "externalIfcGuid": 22 characters (optional), "box": [xMin, yMin,
// zMin, xMax, yMax, zMax] (optional: no 3D information), "shownIn3D": bool (optional, true)}]}.
// Errors are reported in *error.
bool ReadProjectFile(const std::string& path, Project* project, std::string* error);
bool ParseProjectText(const std::string& text, Project* project, std::string* error);
std::string WriteProjectText(const Project& project);
// A deterministic project of `count` elements on a grid (for benchmarks and large tests).
Project GenerateProject(std::size_t count, unsigned seed = 1);

// Host memory handles alive (allocated with BMAllocateHandle, not yet killed). Thread-safe.
Int32 LiveHandleCount();

// The standard 22-character IFC GlobalId text of a GUID and back.
std::string IfcGuidFromGuid(const API_Guid& guid);
// False for texts that are not 22 characters of 0-9A-Za-z_$ or whose first character is above "3".
bool GuidFromIfcGuid(const std::string& text, API_Guid* guid);

struct Alert {
    GS::UniString largeText;
    GS::UniString smallText;
    GS::Array<GS::UniString> buttons;
};

struct LoggedCall {
    std::string operation;  // function name, or the four-character code of a dispatcher call
    std::string arguments;  // a short readable text of what was passed
};

struct RegisteredPalette {
    Int32 referenceID = 0;
    APIPaletteControlCallBackProc* callBack = nullptr;
    GSFlags controlFlags = 0;
    API_Guid guid;
};

// Runs functions on the main thread, one at a time, in the order they were posted.
class EventLoop {
public:
    EventLoop();
    // Any thread.
    void Post(std::function<void()> function);
    // Main thread: runs what is queued now; answers how many ran.
    std::size_t RunPending();
    // Main thread: runs queued functions until `done` is true or the time-out passes; answers `done`.
    bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);
    bool IsMainThread() const { return std::this_thread::get_id() == mainThread; }
    // Makes the calling thread the main thread (the console and each test start here).
    void AdoptCurrentThread() { mainThread = std::this_thread::get_id(); }

private:
    std::thread::id mainThread;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> queue;
};

// The one host of the process. Every accessor is for the main thread unless it says otherwise.
class Host {
public:
    static Host& Get();

    // Back to a freshly started host: empty untitled project, floor plan in front, default 3D
    // view, no selection, language "ENG", no registrations, no alerts, log and faults cleared.
    // Special folders, resources folder and browser engine factory are kept.
    void Reset();

    // ---- project and elements
    Project& GetProject() { return project; }
    void SetProject(Project newProject);
    // Reads the file and fires the project-opened notification (when caught).
    bool OpenProject(const std::string& path, std::string* error);

    // ---- environment
    void SetLanguage(const GS::UniString& code) { language = code; }
    const GS::UniString& GetLanguage() const { return language; }
    void SetSpecialFolder(API_SpecFolderID id, const IO::Location& location) { specialFolders[id] = location; }
    IO::Location GetSpecialFolder(API_SpecFolderID id) const;
    // The data root: folder 5 becomes DIR/GRAPHISOFT/ArchiCAD 23 (created).
    void SetDataRoot(const std::string& dir);
    // Folder 7 becomes DIR (created).
    void SetTempRoot(const std::string& dir);

    // ---- windows and the 3D view
    API_WindowTypeID frontWindow = APIWind_FloorPlanID;
    API_3DProjectionInfo projection;
    API_3DWindowInfo windowSettings;
    bool cutPlanesOn = false;
    std::vector<API_3DCutShapeType> cutPlanes;
    Int32 zoomCount = 0;                 // 'ZOOM' calls that succeeded
    std::vector<API_Guid> lastZoomedTo;  // the elements of the last 'ZTEL'

    // ---- selection (element GUIDs in selection order)
    const std::vector<API_Guid>& GetSelection() const { return selection; }
    void SetSelection(std::vector<API_Guid> guids) { selection = std::move(guids); }
    // Host-side user action: replaces the selection and fires the selection-change notification.
    void UserSelect(std::vector<API_Guid> guids);
    // Resolves an element GUID text or a 22-character IFC GUID text to an element of the project.
    bool ResolveElement(const std::string& text, API_Guid* guid) const;

    // ---- menus
    struct Menu {
        Int16 resID = 0;
        Int16 promptResID = 0;
        APIMenuCommandProc* handler = nullptr;
        std::map<Int16, GSFlags> itemFlags;  // by item index
    };
    std::map<Int16, Menu>& GetMenus() { return menus; }
    GSFlags GetMenuItemFlags(Int16 resID, Int16 itemIndex) const;
    bool IsMenuItemChecked(Int16 resID, Int16 itemIndex) const
    {
        return (GetMenuItemFlags(resID, itemIndex) & API_MenuItemChecked) != 0;
    }
    // Host-side user action: chooses item `itemIndex` of menu `resID`; answers the handler's result.
    GSErrCode ChooseMenuItem(Int16 resID, Int16 itemIndex = 1);

    // ---- palettes
    const std::vector<RegisteredPalette>& GetRegisteredPalettes() const { return registeredPalettes; }
    // Sends palette message `message` to every registered modeless window; for message 7 answers
    // what the call-back wrote.
    bool SendPaletteMessage(API_PaletteMessageID message);
    // The live DG::Palette objects (the framework adds and removes them).
    std::vector<DG::Palette*>& GetPalettes() { return palettes; }
    DG::Palette* FindPalette(const GS::Guid& guid) const;
    // Host-side user actions on a palette's frame.
    void ResizePalette(DG::Palette& palette, Int16 dx, Int16 dy);
    bool ClosePaletteBox(DG::Palette& palette);  // answers the accepted flag
    Int32 lastShowRefCon = 0;

    // ---- notifications
    APISelectionChangeHandlerProc* selectionHandler = nullptr;
    APIProjectEventHandlerProc* projectHandler = nullptr;
    GSFlags projectEventMask = 0;

    // ---- add-on life
    Int32 keepInMemoryRequests = 0;  // ACAPI_KeepInMemory(true) calls
    GSResModule ownResModule = 1;
    // Resources read from a folder of the project's resource text files.
    bool LoadResources(const std::string& folder, std::string* error);
    std::map<GSResID, std::vector<GS::UniString>> stringLists;    // string lists by id, items from 1
    std::map<GSResID, std::vector<GS::UniString>> menuResources;  // by id: the title, then items 1, 2, ...
    struct DialogResource {
        GS::UniString title;
        Int16 width = 0, height = 0;
        std::vector<std::string> items;  // item kinds, item 1 first
    };
    std::map<GSResID, DialogResource> dialogResources;

    // ---- alerts and dialogs
    std::vector<Alert> alerts;
    // Answers for coming alerts (button numbers) and modal dialogs (texts); defaults: 1, cancel.
    std::deque<Int32> alertAnswers;
    std::deque<std::optional<GS::UniString>> dialogAnswers;
    bool printAlerts = false;  // the console prints each alert on standard error

    // ---- browser
    using BrowserEngineFactory = std::function<std::shared_ptr<DG::BrowserEngine>(DG::BrowserBase&)>;
    void SetBrowserEngineFactory(BrowserEngineFactory factory) { browserFactory = std::move(factory); }
    std::shared_ptr<DG::BrowserEngine> MakeBrowserEngine(DG::BrowserBase& browser);
    // What the add-on did to its browsers, thread-safe.
    void RecordLoadedURL(const GS::UniString& url);
    void RecordExecutedJS(const GS::UniString& script);
    std::vector<GS::UniString> GetLoadedURLs() const;
    std::vector<GS::UniString> GetExecutedJS() const;
    void ClearExecutedJS();
    // The in-process engine of the newest browser, null when it has another engine or none.
    class InProcessBrowser* GetInProcessBrowser() const { return inProcessBrowser; }
    void SetInProcessBrowser(InProcessBrowser* browser) { inProcessBrowser = browser; }

    // ---- log and faults (thread-safe)
    void Log(const std::string& operation, const std::string& arguments = std::string());
    std::vector<LoggedCall> GetLog() const;
    void ClearLog();
    bool WasCalled(const std::string& operation) const;
    // Makes `operation` (a function name or a four-character code) answer `error` from now on.
    void InjectFault(const std::string& operation, GSErrCode error = APIERR_GENERAL);
    void ClearFaults();
    // Logs the call and answers the injected error for it, or NoError.
    GSErrCode Enter(const std::string& operation, const std::string& arguments = std::string());

    EventLoop& GetEventLoop() { return loop; }

private:
    Host();

    Project project;
    GS::UniString language = "ENG";
    std::map<API_SpecFolderID, IO::Location> specialFolders;
    std::vector<API_Guid> selection;
    std::map<Int16, Menu> menus;
    std::vector<RegisteredPalette> registeredPalettes;
    std::vector<DG::Palette*> palettes;
    BrowserEngineFactory browserFactory;
    InProcessBrowser* inProcessBrowser = nullptr;
    mutable std::mutex browserMutex;
    std::vector<GS::UniString> loadedURLs;
    std::vector<GS::UniString> executedJS;
    mutable std::mutex logMutex;
    std::vector<LoggedCall> log;
    std::map<std::string, GSErrCode> faults;
    EventLoop loop;
};

// The in-process page: tests call the registered script object's functions directly and read the
// call-back texts that ExecuteJS received (Host::GetExecutedJS).
class InProcessBrowser : public DG::BrowserEngine {
public:
    struct CallResult {
        bool ok = false;
        DG::JSBaseRef value;  // when ok
        std::string error;    // the raised error's text, when not ok
    };

    InProcessBrowser();
    ~InProcessBrowser() override;
    void LoadURL(const GS::UniString& url) override;
    void SetContextMenuEnabled(bool enabled) override { contextMenuEnabled = enabled; }
    bool RegisterAsynchJSObject(const GS::Ref<DG::JSObject>& object) override;
    bool ExecuteJS(const GS::UniString& script) override;

    // Main thread. An unknown object or function is an error; so is every exception the function
    // raises (its text is kept). `argument` empty means the call had no argument.
    CallResult Call(const GS::UniString& objectName, const GS::UniString& function,
                    const DG::JSBaseRef& argument = DG::JSBaseRef());
    const std::vector<GS::Ref<DG::JSObject>>& GetObjects() const { return objects; }
    GS::UniString GetURL() const { return url; }
    bool IsContextMenuEnabled() const { return contextMenuEnabled; }

private:
    GS::UniString url;
    bool contextMenuEnabled = true;
    std::vector<GS::Ref<DG::JSObject>> objects;
};

// Both engines' call of a registered script function: the newest registration of an object name is
// the one the page sees; an unknown name, and every exception the function raises, becomes the
// error text. Main thread.
InProcessBrowser::CallResult CallScriptFunction(const std::vector<GS::Ref<DG::JSObject>>& objects,
                                                const GS::UniString& objectName, const GS::UniString& function,
                                                const DG::JSBaseRef& argument);

// Script values from and to JSON (for the console's `call` and for tests): integers stay
// integers, null becomes a JSValue of null kind.
DG::JSBaseRef JSValueFromJSON(const std::string& json);
std::string JSValueToJSON(const DG::JSBaseRef& value);

// The add-on module, loaded the way the host loads add-ons.
class AddOnModule {
public:
    ~AddOnModule();
    // dlopen, then CheckEnvironment, RegisterInterface and Initialize. Settings (may be empty:
    // keep the add-on's defaults) are handed over before Initialize.
    bool Load(const std::string& path, std::string* error, const std::string& webAppURL = std::string(),
              const std::string& serviceURL = std::string());
    // FreeData, then dlclose (static destruction of the module runs here).
    void Unload();
    bool IsLoaded() const { return handle != nullptr; }
    // The module's exported model centre (the variable "Center"); false when not loaded.
    bool ReadCenter(API_Coord3D* center) const;

    API_AddonType checkEnvironmentResult = APIAddon_DontRegister;
    API_EnvirParams envir;
    GSErrCode registerResult = NoError;
    GSErrCode initializeResult = NoError;
    GSErrCode freeDataResult = NoError;

private:
    void* handle = nullptr;
};

// The built add-on module and the project's folders, as configured at build time.
std::string DefaultAddOnPath();
std::string DefaultResourcesFolder();
std::string ProjectSourceFolder();

}  // namespace Emulator
