// Records, codes and call-back types of the host's add-on interface (ACAPI, version 23) that the
// add-on uses. Only the fields the add-on reads or writes are modelled.
#pragma once

#include "GSRoot.hpp"
#include "InputOutput.hpp"

// ---- error codes ----------------------------------------------------------------------------
constexpr GSErrCode APIERR_GENERAL = -2130313215;
constexpr GSErrCode APIERR_BADPARS = -2130313213;
constexpr GSErrCode APIERR_BADID = -2130313193;
constexpr GSErrCode APIERR_BADINDEX = -2130313192;
constexpr GSErrCode APIERR_NOPLAN = -2130313212;
constexpr GSErrCode APIERR_REFUSEDCMD = -2130313111;
constexpr GSErrCode APIERR_NO3D = -2130313179;
constexpr GSErrCode APIERR_MEMFULL = -2130313214;
constexpr GSErrCode APIERR_BADNAME = -2130313195;
constexpr GSErrCode APIERR_NEEDSUNDOSCOPE = -2130313083;
constexpr GSErrCode APIERR_IRREGULARPOLY = -2130313160;
constexpr GSErrCode APIERR_MODULNOTINSTALLED = -2130313149;
constexpr GSErrCode APIERR_MODULCMDNOTSUPPORTED = -2130313147;

// ---- GUIDs ----------------------------------------------------------------------------------
struct API_Guid {
    UInt32 time_low = 0;
    UInt16 time_mid = 0;
    UInt16 time_hi_and_version = 0;
    UInt8 clock_seq_hi_and_reserved = 0;
    UInt8 clock_seq_low = 0;
    UInt8 node[6] = {};

    bool operator==(const API_Guid& other) const;
    bool operator!=(const API_Guid& other) const { return !(*this == other); }
    bool operator<(const API_Guid& other) const;
};
static_assert(sizeof(API_Guid) == 16, "API_Guid is 128 bits");

GS_EXPORT extern const API_Guid APINULLGuid;
GS_EXPORT API_Guid GSGuid2APIGuid(const GS::Guid& guid);
GS_EXPORT GS::Guid APIGuid2GSGuid(const API_Guid& guid);
GS_EXPORT GS::UniString APIGuidToString(const API_Guid& guid);
GS_EXPORT API_Guid APIGuidFromString(const char* text);

namespace std {
template <>
struct hash<API_Guid> {
    std::size_t operator()(const API_Guid& guid) const;
};
}  // namespace std

// ---- geometry -------------------------------------------------------------------------------
struct API_Coord {
    double x = 0.0;
    double y = 0.0;
};

struct API_Coord3D {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// A 2D box.
struct API_Box {
    double xMin = 0.0;
    double yMin = 0.0;
    double xMax = 0.0;
    double yMax = 0.0;
};

struct API_Box3D {
    double xMin = 0.0;
    double yMin = 0.0;
    double zMin = 0.0;
    double xMax = 0.0;
    double yMax = 0.0;
    double zMax = 0.0;
};

// ---- add-on registration --------------------------------------------------------------------
enum API_AddonType { APIAddon_DontRegister = 0, APIAddon_Unknown = 1, APIAddon_Normal = 2, APIAddon_Preload = 3 };

struct API_AddOnInfo {
    GS::UniString name;
    GS::UniString description;
};

struct API_EnvirParams {
    API_AddOnInfo addOnInfo;
};

struct API_MenuItemRef {
    Int16 menuResID = 0;
    Int16 itemIndex = 0;
};

struct API_MenuParams {
    API_MenuItemRef menuItemRef;
};

enum APIMenuCodeID { MenuCode_UserDef = 0 };

constexpr GSFlags API_MenuItemChecked = 0x0002;
constexpr GSFlags API_MenuItemDisabled = 0x0001;

using APIMenuCommandProc = GSErrCode(const API_MenuParams* menuParams);

// ---- notifications --------------------------------------------------------------------------
enum API_NotifyEventID {
    APINotify_New = 0x00000001,
    APINotify_NewAndReset = 0x00000002,
    APINotify_Open = 0x00000004,
    APINotify_PreSave = 0x00000008,
    APINotify_Save = 0x00000010,
    APINotify_Close = 0x00000020,
    APINotify_Quit = 0x00000040,
    // The project's database changed: elements were added, deleted or changed, or an undoable
    // command ended. Told after the change, on the main thread; the parameter is 0.
    APINotify_ChangeProjectDB = 0x00040000
};

enum API_NeigID { APINeig_None = 0, APINeig_Wall = 1 };

// The host's selection record of one element.
struct API_Neig {
    API_NeigID neigID = APINeig_None;
    API_Guid guid;
    Int32 inIndex = 0;
    Int32 elemPartType = 0;
    Int32 elemPartIndex = 0;
};

using APISelectionChangeHandlerProc = GSErrCode(const API_Neig* selElemNeig);
using APIProjectEventHandlerProc = GSErrCode(API_NotifyEventID notifID, Int32 param);

// ---- palettes -------------------------------------------------------------------------------
enum API_PaletteMessageID {
    APIPalMsg_ClosePalette = 1,
    APIPalMsg_HidePalette_Begin = 2,
    APIPalMsg_HidePalette_End = 3,
    APIPalMsg_DisableItems_Begin = 4,
    APIPalMsg_DisableItems_End = 5,
    APIPalMsg_OpenPalette = 6,
    APIPalMsg_IsPaletteVisible = 7
};

using APIPaletteControlCallBackProc = GSErrCode(Int32 referenceID, API_PaletteMessageID messageID, GS::IntPtr param);

// ---- environment ----------------------------------------------------------------------------
struct API_ServerApplicationInfo {
    GS::UniString language;  // three-letter language code, "GER" for German
    Int32 mainVersion = 0;
};

enum API_SpecFolderID { API_UserDocumentsFolderID = 5, API_TemporaryFolderID = 7 };

struct API_ProjectInfo {
    bool untitled = true;
    GS::UniString projectName;
    IO::Location location;
};

// ---- windows and the 3D view ----------------------------------------------------------------
enum API_WindowTypeID {
    APIWind_MyDrawID = 0,
    APIWind_FloorPlanID = 1,
    APIWind_SectionID = 2,
    APIWind_DetailID = 3,
    APIWind_3DModelID = 4,
    APIWind_ElevationID = 5
};

struct API_WindowInfo {
    API_WindowTypeID typeID = APIWind_MyDrawID;
    Int32 index = 0;
    API_Guid databaseUnId;
};

struct API_PerspPars {
    double viewCone = 0.0;  // degrees
    API_Coord pos;          // camera position
    double cameraZ = 0.0;
    API_Coord target;
    double targetZ = 0.0;
    double rollAngle = 0.0;
};

struct API_Tranmat {
    double tmx[12] = {};  // three rows of four values, the fourth a translation
};

struct API_AxonoPars {
    API_Tranmat tranmat;
};

struct API_3DProjectionInfo {
    bool isPersp = false;
    struct {
        API_PerspPars persp;
        API_AxonoPars axono;
    } u;
};

struct API_3DWindowInfo {
    Int16 hSize = 0;  // pixel width
    Int16 vSize = 0;  // pixel height
    bool fixedSize = false;
    double xScale = 0.0;
    double yScale = 0.0;
    double xOffset = 0.0;
    double yOffset = 0.0;
};

struct API_3DCutShapeType {
    Int16 cutStatus = 0;
    Int16 cutPen = 0;
    Int16 cutMater = 0;
    Int16 filler = 0;
    double pa = 0.0;
    double pb = 0.0;
    double pc = 0.0;
    double pd = 0.0;
};

struct API_3DCutPlanesInfo {
    bool isCutPlanes = false;
    Int16 nShapes = 0;
    API_3DCutShapeType** shapes = nullptr;  // host memory handle of nShapes records
};

// ---- elements and selection -----------------------------------------------------------------
enum API_ElemTypeID {
    API_ZombieElemID = 0,
    API_WallID = 1,
    API_ColumnID = 2,
    API_BeamID = 3,
    API_WindowID = 4,
    API_DoorID = 5,
    API_ObjectID = 6,
    API_SlabID = 8,
    API_RoofID = 9,
    API_ZoneID = 14,
    API_StairID = 40
};

// Element filter flags.
constexpr GSFlags APIFilt_None = 0;
constexpr GSFlags APIFilt_In3D = 8;

using API_ElemVariationID = Int32;
constexpr API_ElemVariationID APIVarId_Generic = 0;

struct API_Elem_Head {
    API_ElemTypeID typeID = API_ZombieElemID;
    API_Guid guid;
    Int16 floorInd = 0;
    bool hasMemo = false;
};

// The part of an element's main record that the emulated host keeps for every element type: the
// body the element occupies. (The host's records are one per type; this is what they share.)
struct API_ElemGeometry {
    bool hasBody = false;  // false: the element has no 3D body
    API_Box3D box;
};

// The polygon of a polygon element (slab, roof, zone) as its main record counts it; the points
// are in the element's memo (API_ElementMemo). The emulated host keeps one outline of straight
// edges: one ring, no arcs.
struct API_Polygon {
    Int32 nCoords = 0;    // points in the memo's `coords`, the outline's first point repeated at its end
    Int32 nSubPolys = 0;  // rings in the memo's `pends`: 1, the outline
    Int32 nArcs = 0;      // curved edges: 0
};

// An element's main record. ACAPI_Element_Get fills it; ACAPI_Element_Create makes a new element
// of its type and geometry (the header's GUID is then the new element's).
struct API_Element {
    API_Elem_Head header;
    API_ElemGeometry geometry;
    API_Polygon poly;  // polygon elements only (slab, roof, zone); zero for the others
};

// Data of an element beyond its main record: a polygon element's polygon. Both handles are host
// memory handles of the memo's owner, released with ACAPI_DisposeElemMemo.
struct API_ElementMemo {
    API_Coord** coords = nullptr;  // poly.nCoords + 1 points; [0] is not used, [1] .. [nCoords] the outline
    Int32** pends = nullptr;       // poly.nSubPolys + 1 indices into coords: [0] = 0, [i] the last point of ring i
};

// What ACAPI_Element_GetMemo reads.
constexpr UInt64 APIMemoMask_Polygon = 0x0000000000000001ull;
constexpr UInt64 APIMemoMask_All = 0xFFFFFFFFFFFFFFFFull;

struct API_ElemInfo3D {
    API_Box3D bounds;
};

struct API_Region {
    API_Coord** coords = nullptr;  // host memory handle; the caller releases it
    Int32 nCoords = 0;
};

enum API_SelTypeID { API_SelEmpty = 0, API_SelElems = 1, API_MarqueePoly = 2 };

struct API_SelectionInfo {
    API_SelTypeID typeID = API_SelEmpty;
    Int32 sel_nElem = 0;
    API_Region marquee;
};

// ---- files: 'SAVE' and 'OPEN' ---------------------------------------------------------------
// The host's file types, as the add-on passes them.
enum API_FTypeID : Int32 {
    APIFType_None = 0,
    APIFType_PNGFile = 22,
    APIFType_JPEGFile = 25,
    APIFType_IfcFile = 41,
    APIFType_PdfFile = 54
};

// 'SAVE' par1: the format and the target; the format's own parameter record is par2.
struct API_FileSavePars {
    API_FTypeID fileTypeID = APIFType_None;
    IO::Location* file = nullptr;  // not owned
};

// 'OPEN' par1: the format and the file; the format's own parameter record, if any, is par2.
struct API_FileOpenPars {
    API_FTypeID fileTypeID = APIFType_None;
    IO::Location* file = nullptr;  // not owned
};

// Colour depth codes of the picture parameters.
enum API_ColorDepthID : Int16 { APIColorDepth_TC24 = 8, APIColorDepth_TC32 = 9 };

// 'SAVE' par2 of the picture types (PNG, JPEG), which save the front window.
struct API_SavePars_Picture {
    API_ColorDepthID colorDepth = API_ColorDepthID(0);
    bool dithered = false;
    bool view2D = false;
    bool crop = false;
    bool keepSelectionHighlight = false;
};

// 'SAVE' par2 of the PDF type, which saves the front 2D window on one page. Sizes and margins
// are in the host's PDF units.
struct API_SavePars_Pdf {
    float leftMargin = 0.0f;
    float topMargin = 0.0f;
    float rightMargin = 0.0f;
    float bottomMargin = 0.0f;
    float sizeX = 0.0f;  // page width
    float sizeY = 0.0f;  // page height
};

// ---- IFC: translators, save parameters, properties -------------------------------------------
// One of the host's IFC translators (named settings of an IFC export or import).
struct API_IFCTranslatorIdentifier {
    GS::UniString name;
    API_Guid guid;
};

// Which elements an IFC save writes.
enum API_IFCElementSubset : Int32 { API_IFCSubset_EntireProject = 1, API_IFCSubset_ElementList = 6 };

// 'SAVE' par2 of the IFC file type.
struct API_SavePars_Ifc {
    API_IFCTranslatorIdentifier translatorIdentifier;  // one of 'GIET''s translators
    API_IFCElementSubset subset = API_IFCElementSubset(0);
    GS::Array<API_Guid>* elementsToIfcExport = nullptr;  // the elements of subset 6; not owned
};

// The kinds of IFC property.
enum API_IFCPropertyType : UInt32 {
    API_IFCPropertySingleValueType = 0,
    API_IFCPropertyListValueType = 1,
    API_IFCPropertyBoundedValueType = 2,
    API_IFCPropertyEnumeratedValueType = 3,
    API_IFCPropertyTableValueType = 4
};

struct API_IFCPropertyHead {
    API_IFCPropertyType propertyType = API_IFCPropertySingleValueType;
    GS::UniString propertySetName;
    GS::UniString propertyName;
    GS::UniString propertyDescription;
};

struct API_IFCPropertyValue {
    GS::UniString valueType;  // an IFC measure or label type name, e.g. "IfcLabel"
};

struct API_IFCPropertySingleValue {
    API_IFCPropertyValue nominalValue;
};

// An IFC property as the IFC add-on's mappings describe it.
struct API_IFCProperty {
    API_IFCPropertyHead head;
    API_IFCPropertySingleValue singleValue;  // for the single-value kind only
};

// ---- properties of the project ----------------------------------------------------------------
enum API_PropertyGroupType : Int32 {
    API_PropertyStaticBuiltInGroupType = 0,
    API_PropertyDynamicBuiltInGroupType = 1,
    API_PropertyCustomGroupType = 2  // made by the users of the project
};

struct API_PropertyGroup {
    API_Guid guid;
    API_PropertyGroupType groupType = API_PropertyStaticBuiltInGroupType;
    GS::UniString name;
};

struct API_PropertyDefinition {
    API_Guid guid;
    API_Guid groupGuid;
    GS::UniString name;
};

// ---- commands of other add-ons ------------------------------------------------------------------
// The identity of an add-on whose commands can be called.
struct API_ModulID {
    UInt32 developerID = 0;
    UInt32 localID = 0;
};

// The kinds of value of a module-command parameter list.
enum API_MDCLParTypeID : Int32 {
    MDCLPar_int = 1,
    MDCLPar_bool = 2,
    MDCLPar_float = 3,
    MDCLPar_pointer = 4,
    MDCLPar_string = 5  // a C string in the host's default character code; the host copies it
};

// One parameter of a module-command parameter list ('ACLP', 'GCLP', 'CCLP').
struct API_MDCLParameter {
    Int32 index = 0;             // 'GCLP': 1-based position, 0: by name
    const char* name = nullptr;  // 'GCLP' answers the host's copy, alive with the list
    API_MDCLParTypeID type = API_MDCLParTypeID(0);
    Int32 int_par = 0;
    bool bool_par = false;
    double float_par = 0.0;
    void* ptr_par = nullptr;
    const char* string_par = nullptr;  // 'GCLP' answers the host's copy, alive with the list
};

// ---- navigator: the publisher sets map -------------------------------------------------------
enum API_NavigatorMapID : Int32 {
    API_UndefinedMap = 0,
    API_ProjectMap = 1,
    API_PublicViewMap = 2,
    API_MyViewMap = 3,
    API_LayoutMap = 4,
    API_PublisherSets = 5
};

constexpr USize API_NavigatorNameLength = 256;  // characters of a name, its terminating zero included

// 'GNSE': one navigator set. Plain data: callers zero all its bytes before filling it in.
struct API_NavigatorSet {
    char name[API_NavigatorNameLength];  // UTF-8, zero-terminated; cut at a character boundary
    API_Guid guid;                       // the set
    API_Guid rootGuid;                   // the set's root item
    API_NavigatorMapID mapId;
};

enum API_NavigatorItemTypeID : Int32 {
    API_UndefinedNavItem = 0,
    API_FolderNavItem = 1,
    API_StoryNavItem = 2,
    API_SectionNavItem = 3,
    API_3DNavItem = 4
};

// 'GNCI': one navigator item. Plain data: callers zero all its bytes before filling it in.
struct API_NavigatorItem {
    char16_t uName[API_NavigatorNameLength];  // UTF-16, zero-terminated; cut at a character boundary
    API_Guid guid;
    API_NavigatorMapID mapId;
    API_NavigatorItemTypeID itemType;
};

// ---- publishing: 'PUBL' ---------------------------------------------------------------------
// par1: the publisher set and the folder its output goes to. Plain data: callers zero all its
// bytes before filling it in. par2: GS::Array<API_Guid>* of the set's items to publish (null: the
// whole set).
struct API_PublishPars {
    API_Guid guid;       // the publisher set
    IO::Location* path;  // not owned; an existing folder
};

// ---- dispatcher codes -----------------------------------------------------------------------
enum API_EnvironmentID : GSType {
    APIEnv_ApplicationID = FourCC("APPL"),
    APIEnv_GetSpecFolderID = FourCC("GSPF"),
    APIEnv_ProjectID = FourCC("PROJ"),
    APIEnv_Get3DProjectionSetsID = FourCC("GP3D"),
    APIEnv_Change3DProjectionSetsID = FourCC("CP3D"),
    APIEnv_Get3DCuttingPlanesID = FourCC("GC3D"),
    APIEnv_Change3DCuttingPlanesID = FourCC("CC3D"),
    APIEnv_Get3DWindowSetsID = FourCC("GW3D"),
    APIEnv_Change3DWindowSetsID = FourCC("CW3D")
};

enum API_AutomateID : GSType {
    APIDo_SaveID = FourCC("SAVE"),
    APIDo_OpenID = FourCC("OPEN"),
    APIDo_PublishID = FourCC("PUBL"),
    APIDo_ChangeWindowID = FourCC("CHWD"),
    APIDo_ZoomID = FourCC("ZOOM"),
    APIDo_ZoomToElementsID = FourCC("ZTEL"),
    APIDo_ShowSelectionIn3DID = FourCC("SS3D"),
    APIDo_ShowAllIn3DID = FourCC("SA3D")
};

enum API_DatabaseID : GSType {
    APIDb_GetCurrentWindowID = FourCC("GWIN"),
    APIDb_GetElementInfoStringID = FourCC("GEIS")
};

enum API_GoodiesID : GSType {
    APIAny_IFCGuidToAPIGuidID = FourCC("IGAG"),
    APIAny_APIGuidToIFCGuidID = FourCC("AGIG"),
    APIAny_GetIFCExportTranslatorsListID = FourCC("GIET"),
    APIAny_InitMDCLParameterListID = FourCC("ICLP"),
    APIAny_AddMDCLParameterID = FourCC("ACLP"),
    APIAny_GetMDCLParameterID = FourCC("GCLP"),
    APIAny_ChangeMDCLParameterID = FourCC("CCLP"),
    APIAny_GetMDCLParameterNumID = FourCC("NCLP"),
    APIAny_FreeMDCLParameterListID = FourCC("FCLP")
};

enum API_NavigatorID : GSType {
    APINavigator_GetNavigatorSetNumID = FourCC("GNSN"),
    APINavigator_GetNavigatorSetID = FourCC("GNSE"),
    APINavigator_GetNavigatorChildrenItemsID = FourCC("GNCI")
};

enum API_InterfaceID : GSType {
    APIIo_GetMenuItemFlagsID = FourCC("GMIF"),
    APIIo_SetMenuItemFlagsID = FourCC("SMIF"),
    APIIo_InitProcessWindowID = FourCC("IPRW"),
    APIIo_SetNextProcessPhaseID = FourCC("NPRP"),
    APIIo_IsProcessCanceledID = FourCC("IPRC"),
    APIIo_CloseProcessWindowID = FourCC("CPRW")
};

// ---- the element highlight and the model view options ---------------------------------------
// A colour and its opacity, each from 0 to 1.
struct API_RGBAColor {
    double f_red = 0.0;
    double f_green = 0.0;
    double f_blue = 0.0;
    double f_alpha = 0.0;
};

// ACAPI_Interface 'HLEL' par1 const GS::HashTable<API_Guid, API_RGBAColor>*: the host highlights
// exactly these elements, each in its colour, until the next call; an empty table ends the
// highlight. Every element must exist and every colour part lie within 0 to 1, else nothing
// changes. The selection is not touched.
constexpr API_InterfaceID APIIo_HighlightElementsID = API_InterfaceID(FourCC("HLEL"));

// How the model's views show what is no element's own body: zones (spaces) as bodies, the zones'
// boundaries, and openings.
struct API_ModelViewOptions {
    bool showZones = false;
    bool showZoneBoundaries = false;
    bool showOpenings = false;
};

// ACAPI_Environment 'GMVO' / 'CMVO' par1 API_ModelViewOptions*: the options read, or set whole.
constexpr API_EnvironmentID APIEnv_GetModelViewOptionsID = API_EnvironmentID(FourCC("GMVO"));
constexpr API_EnvironmentID APIEnv_ChangeModelViewOptionsID = API_EnvironmentID(FourCC("CMVO"));
