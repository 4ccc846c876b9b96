// The palette window: single instance, showing and hiding with the menu check mark, panel events,
// the host's palette messages and notifications, and the call-backs they send to the page.
// Everything here runs on the host's main thread.
#include "DornavelPalette.hpp"

#include "MainThread.hpp"
#include "PageCallBacks.hpp"
#include "PaletteConstants.hpp"
#include "ProjectGeneration.hpp"
#include "Settings.hpp"
#include "StorageLayout.hpp"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cstring>

const GS::Guid DORNPALETTEGUID("{7498d1c2-c932-48ec-b06c-98fb0cc9c1ee}");

API_Coord3D Center = {};

GS::Ref<DornavelPalette> DornavelPalette::Instance;

namespace {

constexpr const char* GermanLanguageCode = "GER";
constexpr const char* ResourcesFolderName = "resources";

std::atomic<UInt64> lastSerial{0};
std::atomic<UInt64> liveSerial{0};

// The host knows the palette's registration by a number derived from its identity.
Int32 PaletteReferenceNumber()
{
    const GS::Guid::Bytes& bytes = DORNPALETTEGUID.GetBytes();
    UInt32 sum = 0;
    for (std::size_t offset = 0; offset < sizeof(bytes.data); offset += sizeof(UInt32)) {
        UInt32 word = 0;
        std::memcpy(&word, bytes.data + offset, sizeof(word));
        sum += word;  // unsigned: wraps around
    }
    return Int32(sum);
}

}  // namespace

// ---- single instance

bool DornavelPalette::HasInstance()
{
    return Instance != nullptr;
}

void DornavelPalette::CreateInstance()
{
    DORNAVEL_ASSERT_MAIN_THREAD();
    Instance = GS::NewRef<DornavelPalette>();
    // The browser's page and the transfers need the module for the rest of the session; the
    // request lasts until the host unloads the module, and a refusal changes nothing the palette
    // could act on.
    Instance->keepsModuleInMemory = ACAPI_KeepInMemory(true) == NoError;
    // What stopped processes left on their way to a final name goes when the palette next starts.
    RemoveLeftOverImportFiles();
}

UInt64 DornavelPalette::GetLiveSerial()
{
    return liveSerial.load();
}

void DornavelPalette::ReleaseKeepInMemory()
{
    DORNAVEL_ASSERT_MAIN_THREAD();
    if (HasInstance() && GetInstance().keepsModuleInMemory && ACAPI_KeepInMemory(false) == NoError)
        GetInstance().keepsModuleInMemory = false;
}

DornavelPalette& DornavelPalette::GetInstance()
{
    return *Instance;
}

DornavelPalette::DornavelPalette()
    : DG::Palette(ACAPI_GetOwnResModule(), PaletteDialogId, ACAPI_GetOwnResModule(), DORNPALETTEGUID),
      DG::PanelObserver(), serial(++lastSerial), browser(*this, PaletteBrowserItemIndex)
{
    Attach(*this);
    BeginEventProcessing();
    InitBrowserControl();
    // publishHistory starts reset: its record is made as its type's default on first use.
    liveSerial = serial;
}

DornavelPalette::~DornavelPalette()
{
    // Work handed over for this palette finds it gone from here on.
    liveSerial = 0;
    EndEventProcessing();
    Detach(*this);
    // Destroyed without the host's FreeData (an embedding host that drops the palette itself).
    if (keepsModuleInMemory)
        ACAPI_KeepInMemory(false);
}

// ---- window

void DornavelPalette::Show()
{
    DORNAVEL_ASSERT_MAIN_THREAD();
    DG::Palette::Show(PaletteShowRefCon);
    // A check mark that failed to follow leaves the window as it is.
    SetMenuItemCheckedState(true);
}

void DornavelPalette::Hide()
{
    DORNAVEL_ASSERT_MAIN_THREAD();
    DG::Palette::Hide();
    SetMenuItemCheckedState(false);
}

GSErrCode DornavelPalette::SetMenuItemCheckedState(bool checked)
{
    API_MenuItemRef itemRef;
    itemRef.menuResID = AddOnMenuId;
    itemRef.itemIndex = PaletteMenuItemIndex;
    GSFlags flags = 0;
    // Without the current word nothing is written: the check bit alone would clear the item's
    // other flags, its disabled state among them.
    if (GSErrCode err = ACAPI_Interface(APIIo_GetMenuItemFlagsID, &itemRef, &flags))
        return err;
    if (checked)
        flags |= MenuItemCheckMarkFlag;
    else
        flags &= ~MenuItemCheckMarkFlag;
    return ACAPI_Interface(APIIo_SetMenuItemFlagsID, &itemRef, &flags);
}

void DornavelPalette::PanelResized(const DG::PanelResizeEvent& event)
{
    BeginMoveResizeItems();
    browser.Resize(event.GetHorizontalChange(), event.GetVerticalChange());
    EndMoveResizeItems();
}

void DornavelPalette::PanelCloseRequested(const DG::PanelCloseRequestEvent& /*event*/, bool* accepted)
{
    // The close box only hides: the page and the fields stay for the next showing.
    Hide();
    if (accepted != nullptr)
        *accepted = true;
}

void DornavelPalette::InitBrowserControl()
{
    // The page is loaded before DORNAPI is registered, so that the object belongs to that page.
    browser.LoadURL(GetWebApplicationURL());
    browser.SetContextMenuEnabled(false);
    RegisterAPIJavaScriptObject();
}

bool DornavelPalette::IsGerman()
{
    API_ServerApplicationInfo info;
    if (ACAPI_Environment(APIEnv_ApplicationID, &info) != NoError)
        return false;
    return info.language == GermanLanguageCode;
}

// ---- host notifications and palette messages

GSErrCode DornavelPalette::SelectionChangeHandler(const API_Neig* /*selElemNeig*/)
{
    if (HasInstance())
        GetInstance().UpdateSelectedElements();
    return NoError;
}

GSErrCode DornavelPalette::OpenProjectHandler(API_NotifyEventID notifID, Int32 /*param*/)
{
    // The host calls this one handler for every project event the add-on caught.
    switch (notifID) {
    case APINotify_ChangeProjectDB:
        NoteProjectChanged();
        return NoError;
    case APINotify_New:
    case APINotify_NewAndReset:
        NoteProjectOpened();
        return NoError;
    case APINotify_Open:
        NoteProjectOpened();
        break;
    default:
        return NoError;
    }
    const API_Box3D box = GetBoundingBox();
    Center.x = (box.xMin + box.xMax) * 0.5;
    Center.y = (box.yMin + box.yMax) * 0.5;
    Center.z = (box.zMin + box.zMax) * 0.5;
    if (HasInstance())
        GetInstance().OpenedProject();
    return NoError;
}

GSErrCode DornavelPalette::PaletteControlCallBack(Int32 /*referenceID*/, API_PaletteMessageID messageID,
                                                  GS::IntPtr param)
{
    DORNAVEL_ASSERT_MAIN_THREAD();
    const bool exists = HasInstance();
    const bool visible = exists && GetInstance().IsVisible();
    switch (messageID) {
    case APIPalMsg_ClosePalette:
        if (exists)
            GetInstance().Hide();
        break;
    case APIPalMsg_HidePalette_Begin:
        if (visible)
            GetInstance().Hide();
        break;
    case APIPalMsg_HidePalette_End:
        // Shown whenever it is hidden now, also when it was hidden before the period began.
        if (exists && !visible)
            GetInstance().Show();
        break;
    case APIPalMsg_DisableItems_Begin:
        if (visible)
            GetInstance().DisableItems();
        break;
    case APIPalMsg_DisableItems_End:
        if (visible)
            GetInstance().EnableItems();
        break;
    case APIPalMsg_OpenPalette:
        if (!exists)
            CreateInstance();
        GetInstance().Show();
        break;
    case APIPalMsg_IsPaletteVisible:
        if (param != 0)
            *reinterpret_cast<bool*>(param) = visible;
        break;
    default:
        break;
    }
    return NoError;
}

GSErrCode DornavelPalette::RegisterPaletteControlCallBack()
{
    return ACAPI_RegisterModelessWindow(PaletteReferenceNumber(), PaletteControlCallBack, PaletteEnabledFlags,
                                        GSGuid2APIGuid(DORNPALETTEGUID));
}

// ---- forwarding to the page

void DornavelPalette::UpdateSelectedElements()
{
    DORNAVEL_ASSERT_MAIN_THREAD();
    // The page's answer is not looked at: a page without the function changes nothing here.
    if (addComponentFlag)
        browser.ExecuteJS(UpdateSelectedElementsCallBack);
}

void DornavelPalette::OpenedProject()
{
    DORNAVEL_ASSERT_MAIN_THREAD();
    // Also while hidden: the page keeps track of the project name.
    browser.ExecuteJS(RequestFileNameCallBack);
}

void DornavelPalette::StoreAndCallBack(GS::UniString* field, const GS::UniString& value, const char* callBack)
{
    DORNAVEL_ASSERT_MAIN_THREAD();
    *field = value;
    browser.ExecuteJS(callBack);
}

void DornavelPalette::CallBack(const char* callBack)
{
    DORNAVEL_ASSERT_MAIN_THREAD();
    browser.ExecuteJS(callBack);
}

void DornavelPalette::SetAddComponentFlag(bool flag)
{
    if (HasInstance())
        GetInstance().addComponentFlag = flag;
}

void DornavelPalette::SetIfcFileName(const GS::UniString& name)
{
    ifcFileName = name;
}

GS::UniString DornavelPalette::GetResourceFolder()
{
    return GetFolderPath(ResourcesFolderName);
}

// ---- the model's bounding box

API_Box3D GetBoundingBox()
{
    GS::Array<API_Guid> elements;
    if (ACAPI_Element_GetElemList(AllElementTypes, &elements) != NoError)
        return API_Box3D();

    API_Box3D box{DBL_MAX, DBL_MAX, DBL_MAX, -DBL_MAX, -DBL_MAX, -DBL_MAX};
    for (const API_Guid& guid : elements) {
        API_Elem_Head header;
        header.guid = guid;
        if (ACAPI_Element_GetHeader(&header) != NoError)
            continue;
        API_ElemInfo3D info3D;
        if (ACAPI_Element_Get3DInfo(header, &info3D) != NoError)
            continue;
        box.xMin = std::min(box.xMin, info3D.bounds.xMin);
        box.yMin = std::min(box.yMin, info3D.bounds.yMin);
        box.zMin = std::min(box.zMin, info3D.bounds.zMin);
        box.xMax = std::max(box.xMax, info3D.bounds.xMax);
        box.yMax = std::max(box.yMax, info3D.bounds.yMax);
        box.zMax = std::max(box.zMax, info3D.bounds.zMax);
    }
    return box;
}
