// The host's own state: project, environment, windows, selection, menus, palettes,
// notifications and the recorded browser activity. The add-on interface works on top of it.
#include "Emulator.hpp"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace Emulator {

namespace {

API_3DProjectionInfo DefaultProjection()
{
    // A perspective view from the south-west corner, looking at the origin.
    API_3DProjectionInfo projection;
    projection.isPersp = true;
    projection.u.persp.viewCone = 60.0;
    projection.u.persp.pos = API_Coord{-20.0, -20.0};
    projection.u.persp.cameraZ = 15.0;
    projection.u.persp.target = API_Coord{0.0, 0.0};
    projection.u.persp.targetZ = 0.0;
    const double identity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    std::copy(std::begin(identity), std::end(identity), projection.u.axono.tranmat.tmx);
    return projection;
}

API_3DWindowInfo DefaultWindowSettings()
{
    API_3DWindowInfo settings;
    settings.hSize = 800;
    settings.vSize = 600;
    settings.xScale = 1.0;
    settings.yScale = 1.0;
    return settings;
}

}  // namespace

Host& Host::Get()
{
    // Never destroyed: modules unloaded at exit still reach the host from their static destructors.
    static Host* host = new Host();
    return *host;
}

Host::Host()
{
    projection = DefaultProjection();
    windowSettings = DefaultWindowSettings();
}

void Host::Reset()
{
    project = Project();
    language = "ENG";
    frontWindow = APIWind_FloorPlanID;
    projection = DefaultProjection();
    windowSettings = DefaultWindowSettings();
    cutPlanesOn = false;
    cutPlanes.clear();
    zoomCount = 0;
    lastZoomedTo.clear();
    selection.clear();

    menus.clear();
    registeredPalettes.clear();
    lastShowRefCon = 0;
    selectionHandler = nullptr;
    projectHandler = nullptr;
    projectEventMask = 0;
    keepInMemoryRequests = 0;

    alerts.clear();
    alertAnswers.clear();
    dialogAnswers.clear();
    {
        std::lock_guard<std::mutex> lock(browserMutex);
        loadedURLs.clear();
        executedJS.clear();
    }
    ClearLog();
    ClearFaults();
}

// ---- project and elements

void Host::SetProject(Project newProject)
{
    project = std::move(newProject);
    // Elements that are gone cannot stay selected.
    selection.erase(std::remove_if(selection.begin(), selection.end(),
                                   [this](const API_Guid& guid) { return project.Find(guid) == nullptr; }),
                    selection.end());
}

bool Host::OpenProject(const std::string& path, std::string* error)
{
    Project opened;
    std::string readError;
    if (!ReadProjectFile(path, &opened, &readError)) {
        if (error != nullptr)
            *error = readError;
        return false;
    }
    if (opened.location.IsEmpty())
        opened.location = IO::Location(GS::UniString(path));
    project = std::move(opened);
    selection.clear();
    if (projectHandler != nullptr && (projectEventMask & APINotify_Open) != 0)
        projectHandler(APINotify_Open, 0);
    return true;
}

// ---- environment

IO::Location Host::GetSpecialFolder(API_SpecFolderID id) const
{
    auto it = specialFolders.find(id);
    return it == specialFolders.end() ? IO::Location() : it->second;
}

void Host::SetDataRoot(const std::string& dir)
{
    std::filesystem::path folder = std::filesystem::path(dir) / "GRAPHISOFT" / "ArchiCAD 23";
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    specialFolders[API_UserDocumentsFolderID] = IO::Location(GS::UniString(folder.string()));
}

void Host::SetTempRoot(const std::string& dir)
{
    std::error_code ignored;
    std::filesystem::create_directories(dir, ignored);
    specialFolders[API_TemporaryFolderID] = IO::Location(GS::UniString(dir));
}

// ---- selection

void Host::UserSelect(std::vector<API_Guid> guids)
{
    selection = std::move(guids);
    if (selectionHandler == nullptr)
        return;
    if (selection.empty()) {
        selectionHandler(nullptr);
        return;
    }
    API_Neig first;
    first.neigID = APINeig_Wall;
    first.guid = selection.front();
    selectionHandler(&first);
}

bool Host::ResolveElement(const std::string& text, API_Guid* guid) const
{
    API_Guid candidate;
    if (text.size() == 22 && GuidFromIfcGuid(text, &candidate)) {
        for (const Element& element : project.elements) {
            if (element.guid == candidate || element.externalIfcId == candidate) {
                *guid = element.guid;
                return true;
            }
        }
        return false;
    }
    GS::Guid parsed;
    if (parsed.ConvertFromString(text.c_str()) != NoError)
        return false;
    candidate = GSGuid2APIGuid(parsed);
    if (project.Find(candidate) == nullptr)
        return false;
    *guid = candidate;
    return true;
}

// ---- menus

GSFlags Host::GetMenuItemFlags(Int16 resID, Int16 itemIndex) const
{
    auto menu = menus.find(resID);
    if (menu == menus.end())
        return 0;
    auto item = menu->second.itemFlags.find(itemIndex);
    return item == menu->second.itemFlags.end() ? 0 : item->second;
}

GSErrCode Host::ChooseMenuItem(Int16 resID, Int16 itemIndex)
{
    auto menu = menus.find(resID);
    if (menu == menus.end() || menu->second.handler == nullptr)
        return APIERR_BADID;
    API_MenuParams params;
    params.menuItemRef.menuResID = resID;
    params.menuItemRef.itemIndex = itemIndex;
    return menu->second.handler(&params);
}

// ---- palettes

bool Host::SendPaletteMessage(API_PaletteMessageID message)
{
    // A call-back may register or unregister windows; deliver to those registered now.
    const std::vector<RegisteredPalette> receivers = registeredPalettes;
    bool answer = false;
    for (const RegisteredPalette& palette : receivers) {
        if (palette.callBack == nullptr)
            continue;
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

DG::Palette* Host::FindPalette(const GS::Guid& guid) const
{
    for (DG::Palette* palette : palettes) {
        if (palette->GetGuid() == guid)
            return palette;
    }
    return nullptr;
}

void Host::ResizePalette(DG::Palette& palette, Int16 dx, Int16 dy)
{
    palette.NotifyResized(dx, dy);
}

bool Host::ClosePaletteBox(DG::Palette& palette)
{
    return palette.NotifyCloseRequested();
}

// ---- browser

std::shared_ptr<DG::BrowserEngine> Host::MakeBrowserEngine(DG::BrowserBase& browser)
{
    std::shared_ptr<DG::BrowserEngine> engine;
    if (browserFactory)
        engine = browserFactory(browser);
    if (!engine)
        engine = std::make_shared<InProcessBrowser>();
    // The newest browser decides what GetInProcessBrowser answers.
    inProcessBrowser = dynamic_cast<InProcessBrowser*>(engine.get());
    return engine;
}

void Host::RecordLoadedURL(const GS::UniString& url)
{
    std::lock_guard<std::mutex> lock(browserMutex);
    loadedURLs.push_back(url);
}

void Host::RecordExecutedJS(const GS::UniString& script)
{
    std::lock_guard<std::mutex> lock(browserMutex);
    executedJS.push_back(script);
}

std::vector<GS::UniString> Host::GetLoadedURLs() const
{
    std::lock_guard<std::mutex> lock(browserMutex);
    return loadedURLs;
}

std::vector<GS::UniString> Host::GetExecutedJS() const
{
    std::lock_guard<std::mutex> lock(browserMutex);
    return executedJS;
}

void Host::ClearExecutedJS()
{
    std::lock_guard<std::mutex> lock(browserMutex);
    executedJS.clear();
}

// ---- log and faults

void Host::Log(const std::string& operation, const std::string& arguments)
{
    std::lock_guard<std::mutex> lock(logMutex);
    log.push_back(LoggedCall{operation, arguments});
}

std::vector<LoggedCall> Host::GetLog() const
{
    std::lock_guard<std::mutex> lock(logMutex);
    return log;
}

void Host::ClearLog()
{
    std::lock_guard<std::mutex> lock(logMutex);
    log.clear();
}

bool Host::WasCalled(const std::string& operation) const
{
    std::lock_guard<std::mutex> lock(logMutex);
    return std::any_of(log.begin(), log.end(), [&](const LoggedCall& call) { return call.operation == operation; });
}

void Host::InjectFault(const std::string& operation, GSErrCode error)
{
    std::lock_guard<std::mutex> lock(logMutex);
    faults[operation] = error;
}

void Host::ClearFaults()
{
    std::lock_guard<std::mutex> lock(logMutex);
    faults.clear();
}

GSErrCode Host::Enter(const std::string& operation, const std::string& arguments)
{
    std::lock_guard<std::mutex> lock(logMutex);
    log.push_back(LoggedCall{operation, arguments});
    auto fault = faults.find(operation);
    return fault == faults.end() ? NoError : fault->second;
}

}  // namespace Emulator
