// The operations of the host's add-on interface (ACAPI) that the add-on calls, and the entry
// points that the add-on exports to the host. Every operation answers 0 (NoError) for success.
#pragma once

#include "APIdefs.hpp"

#define ACAPI_EXPORT GS_EXPORT

// ---- entry points exported by the add-on module (C linkage, found with dlsym) ----------------
extern "C" {
ACAPI_EXPORT API_AddonType CheckEnvironment(API_EnvirParams* envir);
ACAPI_EXPORT GSErrCode RegisterInterface();
ACAPI_EXPORT GSErrCode Initialize();
ACAPI_EXPORT GSErrCode FreeData();
}

// ---- life of the add-on ---------------------------------------------------------------------
ACAPI_EXPORT GSErrCode ACAPI_Register_Menu(Int16 menuStrResID, Int16 promptStrResID, APIMenuCodeID menuPosCode,
                                           GSFlags menuFlags);
ACAPI_EXPORT GSErrCode ACAPI_Install_MenuHandler(Int16 menuStrResID, APIMenuCommandProc* handlerProc);
ACAPI_EXPORT GSErrCode ACAPI_RegisterModelessWindow(Int32 referenceID, APIPaletteControlCallBackProc* callBackProc,
                                                    GSFlags controlFlags, const API_Guid& paletteGuid);
ACAPI_EXPORT GSErrCode ACAPI_Notify_CatchSelectionChange(APISelectionChangeHandlerProc* handlerProc);
ACAPI_EXPORT GSErrCode ACAPI_Notify_CatchProjectEvent(GSFlags eventTypes, APIProjectEventHandlerProc* handlerProc);
ACAPI_EXPORT GSErrCode ACAPI_KeepInMemory(bool keepIn);
ACAPI_EXPORT GSResModule ACAPI_GetOwnResModule();
// Reads item `index` (1-based) of string list `resID` of the add-on's resources.
ACAPI_EXPORT bool RSGetIndString(GS::UniString* text, GSResID resID, Int32 index, GSResModule resModule);

// Runs `function` on the host's main thread, from its event loop, after the calls already queued.
// May be called from any thread; the only way a worker thread hands work to the main thread.
ACAPI_EXPORT GSErrCode ACAPI_CallFromEventLoop(std::function<void()> function);
// True on the host's main thread.
ACAPI_EXPORT bool ACAPI_IsMainThread();

// ---- dispatcher families --------------------------------------------------------------------
// Parameters by code:
//   ACAPI_Environment 'APPL' par1 API_ServerApplicationInfo*;  'GSPF' par1 API_SpecFolderID*,
//     par2 IO::Location*;  'PROJ' par1 API_ProjectInfo*;  'GP3D' par1 API_3DProjectionInfo*;
//     'CP3D' par1 API_3DProjectionInfo*, par2 bool* (points to true: change the projection kind
//     only, keep the camera; null: set the kind and that kind's settings — the host keeps the
//     perspective camera and the parallel matrix apart);  'GW3D' / 'CW3D' par1
//     API_3DWindowInfo*;  'GC3D' par1 API_3DCutPlanesInfo* (the host allocates a new shape handle,
//     the caller releases it);  'CC3D' par1 API_3DCutPlanesInfo* (the host copies the shapes).
//   ACAPI_Automate 'SAVE' par1 API_FileSavePars*, par2 the type's parameters (API_SavePars_Picture*
//     for pictures, API_SavePars_Ifc* for IFC);  'OPEN' par1 API_FileOpenPars*;  'CHWD' par1
//     API_WindowInfo*;  'ZTEL' par1 const GS::Array<API_Guid>*;
//     'ZOOM', 'SS3D', 'SA3D' no parameters.
//   ACAPI_Database 'GWIN' par1 API_WindowInfo*;  'GEIS' par1 API_Guid*, par2 GS::UniString*.
//   ACAPI_Goodies 'IGAG' par1 const GS::UniString*, par2 API_Guid*;  'AGIG' par1 const API_Guid*,
//     par2 GS::UniString*;  'GIET' par1 GS::Array<API_IFCTranslatorIdentifier>*;  parameter lists
//     of module commands: 'ICLP' par1 GSHandle* (a new list, released with 'FCLP' par1 GSHandle),
//     'ACLP' / 'CCLP' par1 GSHandle, par2 API_MDCLParameter* (add one / change the named one),
//     'GCLP' par1 GSHandle, par2 API_MDCLParameter* (by index or name), 'NCLP' par1 GSHandle,
//     par2 Int32* (the count).
//   ACAPI_Interface 'GMIF' / 'SMIF' par1 API_MenuItemRef*, par2 GSFlags*.
//   ACAPI_Interface, the process window of a long task on the main thread (one open at a time;
//     while it is open the host takes the user's press of its Cancel button): 'IPRW' par1 const
//     GS::UniString* (the window's title), par2 const Int32* (the task's number of phases, 1 or
//     more) opens it;  'NPRP' par1 const GS::UniString* (the phase's text) shows the next phase, at
//     most as many as announced;  'IPRC' par1 bool* (true once the user pressed Cancel);  'CPRW'
//     no parameters closes it.
//   ACAPI_Automate 'PUBL' par1 API_PublishPars*, par2 GS::Array<API_Guid>* (null: the whole set).
//   ACAPI_Navigator 'GNSN' par1 Int32* (the number of publisher sets);  'GNSE' par1
//     API_NavigatorSet* (mapId API_PublisherSets), par2 Int32* (the set's index from 0);  'GNCI'
//     par1 API_NavigatorItem* (the parent's guid and mapId), par2 null, par3
//     GS::Array<API_NavigatorItem>* (filled with the parent's children, in order).
ACAPI_EXPORT GSErrCode ACAPI_Environment(API_EnvironmentID code, void* par1 = nullptr, void* par2 = nullptr,
                                         void* par3 = nullptr);
ACAPI_EXPORT GSErrCode ACAPI_Automate(API_AutomateID code, void* par1 = nullptr, void* par2 = nullptr,
                                      void* par3 = nullptr);
ACAPI_EXPORT GSErrCode ACAPI_Database(API_DatabaseID code, void* par1 = nullptr, void* par2 = nullptr,
                                      void* par3 = nullptr);
ACAPI_EXPORT GSErrCode ACAPI_Goodies(API_GoodiesID code, void* par1 = nullptr, void* par2 = nullptr,
                                     void* par3 = nullptr);
ACAPI_EXPORT GSErrCode ACAPI_Navigator(API_NavigatorID code, void* par1 = nullptr, void* par2 = nullptr,
                                       void* par3 = nullptr);
ACAPI_EXPORT GSErrCode ACAPI_Interface(API_InterfaceID code, void* par1 = nullptr, void* par2 = nullptr,
                                       void* par3 = nullptr);

// ---- elements and selection -----------------------------------------------------------------
ACAPI_EXPORT GSErrCode ACAPI_Element_GetElemList(API_ElemTypeID typeID, GS::Array<API_Guid>* elemList,
                                                 GSFlags filterBits = APIFilt_None,
                                                 API_ElemVariationID variationID = APIVarId_Generic,
                                                 const API_Guid& renovationFilterGuid = APINULLGuid);
ACAPI_EXPORT bool ACAPI_Element_Filter(const API_Guid& guid, GSFlags filterBits,
                                       API_ElemVariationID variationID = APIVarId_Generic,
                                       const API_Guid& renovationFilterGuid = APINULLGuid);
ACAPI_EXPORT GSErrCode ACAPI_Element_Get(API_Element* element, UInt32 mask = 0);
ACAPI_EXPORT GSErrCode ACAPI_Element_GetHeader(API_Elem_Head* header, UInt32 mask = 0);
ACAPI_EXPORT GSErrCode ACAPI_Element_Get3DInfo(const API_Elem_Head& header, API_ElemInfo3D* info3D);
ACAPI_EXPORT GSErrCode ACAPI_Element_Select(const GS::Array<API_Neig>& selNeigs, bool add);
ACAPI_EXPORT GSErrCode ACAPI_Element_DeselectAll();
ACAPI_EXPORT GSErrCode ACAPI_Element_GetIFCIdentifier(const API_Guid& elementGuid, API_Guid& archicadIFCID,
                                                      API_Guid& externalIFCID);
// Reads what of the element its main record does not hold (`mask`: APIMemoMask_*): the polygon of a
// polygon element, nothing for the others. `memo` is emptied first; its handles are the caller's,
// released with ACAPI_DisposeElemMemo.
ACAPI_EXPORT GSErrCode ACAPI_Element_GetMemo(const API_Guid& guid, API_ElementMemo* memo,
                                             UInt64 mask = APIMemoMask_All);
// Releases the memo's handles and empties it.
ACAPI_EXPORT GSErrCode ACAPI_DisposeElemMemo(API_ElementMemo* memo);
ACAPI_EXPORT GSErrCode ACAPI_Element_GetElemListByIFCIdentifier(API_ElemTypeID typeID, const API_Guid& ifcId,
                                                                GS::Array<API_Guid>* elemList);
ACAPI_EXPORT GSErrCode ACAPI_Selection_Get(API_SelectionInfo* selectionInfo, GS::Array<API_Neig>* selNeigs,
                                           bool onlyEditable, bool ignorePartialSelection = false,
                                           Int32 relativePosToMarquee = 0);

// ---- creating elements, and undo --------------------------------------------------------------
// Creates an element from its main record and its memo; the record's header receives the new
// element's GUID. A polygon element (slab, roof, zone) needs its polygon: the memo's coordinates
// and ring ends as the record's `poly` counts them, else APIERR_BADPARS, or APIERR_IRREGULARPOLY
// for a polygon that is not one. Other elements need no memo (may be null). Only inside an
// undoable command.
ACAPI_EXPORT GSErrCode ACAPI_Element_Create(API_Element* element, API_ElementMemo* memo);
// Runs `command` as one step of the host's undo history titled `undoString`. When the command
// answers an error, what it changed is undone and the step is not recorded.
ACAPI_EXPORT GSErrCode ACAPI_CallUndoableCommand(const GS::UniString& undoString,
                                                 const std::function<GSErrCode()>& command);

// ---- properties -------------------------------------------------------------------------------
ACAPI_EXPORT GSErrCode ACAPI_Property_GetPropertyGroups(GS::Array<API_PropertyGroup>& groups);
ACAPI_EXPORT GSErrCode ACAPI_Property_GetPropertyDefinitions(const API_Guid& groupGuid,
                                                             GS::Array<API_PropertyDefinition>& definitions);

// ---- commands of other add-ons ----------------------------------------------------------------
// Calls command `cmdID` of version `cmdVersion` of the add-on `mdid` with a parameter list made
// with 'ICLP' (may be null) and a block for its result data (may be null).
ACAPI_EXPORT GSErrCode ACAPI_Command_Call(const API_ModulID* mdid, GSType cmdID, Int32 cmdVersion, GSHandle params,
                                          GSPtr resultData, bool silentMode);
