// The add-on's only window: a dockable palette whose face is the embedded browser, and the meeting
// point of the page's requests, the host's notifications and the transfers' completions.
// Owned by DornavelPalette::Instance; every member runs on the host's main thread.
#pragma once

#include "ACAPinc.hpp"
#include "DG.hpp"
#include "SubsystemField.hpp"

#include <xercesc/util/XercesDefs.hpp>

#include <memory>

XERCES_CPP_NAMESPACE_BEGIN
class DOMNode;
class DOMElement;
XERCES_CPP_NAMESPACE_END

namespace GSAPI {
class MDCLParams;
}

// Records of the subsystems, defined in their folders and named in the palette by the aliases
// below: Viewpoints/ViewpointRecords.hpp, ModelExchange/PropertyMapping.hpp,
// Publishing/PublishRecords.hpp, Transfer/ImportIFC.hpp.
struct ACViewpoint;
struct ACSection;
struct SchemeProperty;
struct PropertyMapData;
class PropertyMaps;
struct PublishSetItem;
struct PublishHistory;
class PublishRun;
struct DownloadOutcome;

// The palette's fixed identity, parsed at module load.
extern const GS::Guid DORNPALETTEGUID;
// Centre of the model's bounding box, kept since the last project opening. Exported so that the
// host's diagnostics can show it.
extern "C" GS_EXPORT API_Coord3D Center;

// The model's bounding box from every element's 3D information; six zeros when the element list
// cannot be read, the empty box (minimums +max double, maximums -max double) without 3D elements.
API_Box3D GetBoundingBox();

class DornavelPalette : public DG::Palette, public DG::PanelObserver {
public:
    // ---- records of the subsystems
    using ACViewpoint = ::ACViewpoint;
    using ACSection = ::ACSection;
    using SchemeProperty = ::SchemeProperty;
    using PropertyMapData = ::PropertyMapData;
    using PublishSetItem = ::PublishSetItem;
    using PublishHistory = ::PublishHistory;
    using DownloadOutcome = ::DownloadOutcome;

    static GS::Ref<DornavelPalette> Instance;

    // ---- single instance
    static bool HasInstance();
    static void CreateInstance();
    // Raises GS::NullReferenceException without a palette.
    static DornavelPalette& GetInstance();
    // Any thread: the serial number of the palette that exists now, 0 while none does. Every
    // palette gets a new one, so work meant for one palette is not mistaken for another's.
    static UInt64 GetLiveSerial();
    UInt64 GetSerial() const { return serial; }
    // FreeData: the module is about to be unloaded, so the palette's request to keep it in
    // memory ends; the transfers' own requests still hold it while they run.
    static void ReleaseKeepInMemory();

    ~DornavelPalette() override;

    // ---- window
    void Show();
    void Hide();
    GSErrCode SetMenuItemCheckedState(bool checked);
    void PanelResized(const DG::PanelResizeEvent& event) override;
    void PanelCloseRequested(const DG::PanelCloseRequestEvent& event, bool* accepted) override;
    void InitBrowserControl();

    static bool IsGerman();

    // ---- host notifications and palette messages
    static GSErrCode SelectionChangeHandler(const API_Neig* selElemNeig);
    // Every project event caught (ProjectEventMask): openings and new projects start another
    // ProjectGeneration, changes of the database count in it; an opening also sets Center and
    // tells the page (OpenedProject).
    static GSErrCode OpenProjectHandler(API_NotifyEventID notifID, Int32 param);
    static GSErrCode PaletteControlCallBack(Int32 referenceID, API_PaletteMessageID messageID, GS::IntPtr param);
    static GSErrCode RegisterPaletteControlCallBack();

    // ---- forwarding to the page
    void UpdateSelectedElements();
    void OpenedProject();
    static void SetAddComponentFlag(bool flag);
    void SetIfcFileName(const GS::UniString& name);
    static GS::UniString GetResourceFolder();

    // ---- script bridge
    void RegisterAPIJavaScriptObject();

    // ---- elements (identity, components, highlight, zoom)
    static GS::UniString MakeComponentJSONString(const API_Guid& elementGuid);
    static GS::UniString MakeComponentJSONString(const GS::UniString& ifcGuid, const GS::UniString& name);
    static GS::Array<GS::UniString> GetComponentInfos(const GS::Array<API_Guid>& guids);
    static GS::Array<GS::UniString> GetElementInfos(const GS::Array<API_Neig>& neigs);
    static GS::Array<API_Element> GetElementInfos();
    static GS::Array<GS::UniString> GetSelectedElements();
    static GS::Array<GS::UniString> GetElementNames(const GS::Array<GS::UniString>& ifcGuids);
    static void HighlightSelectedElements(const GS::Array<API_Neig>& neigs);
    static bool ZoomToElement(const API_Guid& guid);

    // ---- viewpoints: JSON exchange, capture, restore
    static GS::UniString GetJsonStringFromViewpoint(ACViewpoint viewpoint);
    static GS::Array<ACSection> GetSections();
    static GS::UniString GetViewpoint();
    static void GetPerspectViewpoint(API_3DProjectionInfo projection, ACViewpoint* viewpoint);
    static void GetOrthogonalViewpoint(API_3DProjectionInfo projection, ACViewpoint* viewpoint);
    static void SelectViewpoint(ACViewpoint viewpoint);
    static void HandleVisualStates(ACViewpoint viewpoint);
    static void ShowVisibleElements(ACViewpoint viewpoint);
    static void SetSections(ACViewpoint viewpoint);

    // ---- snapshot of a viewpoint
    static void ExportImage(const GS::UniString& text);
    void ExportViewpointImage(const GS::UniString& text);

    // The snapshot upload's completion (Viewpoints/ExportSnapshot.cpp): main thread only, handed
    // over by the job's thread while the palette it was started for exists. The field is written
    // first, then the page is called.
    void InsertViewpoint(const GS::UniString& response);

    // ---- export history and the last upload answers
    GS::UniString GetExportHistoryFolderPath(bool isModel);
    static void SaveExportHistoryData(const GS::UniString& text);
    void SaveExportHistory(const GS::UniString& text);
    static GS::UniString GetExportHistoryData(const GS::UniString& text);
    GS::UniString GetExportHistory(const GS::UniString& text);
    static GS::UniString GetIfcDoucments();
    GS::UniString GetIfcDocumentFile();
    static GS::UniString GetPlanDocuments();
    GS::UniString GetPlanDocumentFile();

    // ---- IFC export (ModelExchange/IfcExport.cpp) and the completions of its upload
    //      (ModelExchange/ExportIFC.cpp: main thread, as InsertViewpoint)
    void CompleteExportModel(const GS::UniString& answer);
    void FailExportModel();
    static void ExportIFCModel(const GS::UniString& request);
    void ExportModel(const GS::UniString& request);
    // The saved file's full path, empty on failure.
    GS::UniString SaveIfcModel(const GS::UniString& fileName, bool visibleOnly);
    GSErrCode SaveIfcFile(const IO::Location& target, bool visibleOnly);
    static GS::UniString ExportIfcFile(const GS::UniString& fileName);
    GS::UniString ReadIfcFile(const IO::Location& location);
    static GS::UniString GetProjectName();

    // ---- the property mapping file (ModelExchange/MappingFileReader.cpp)
    static GS::UniString OpenMappingFile();
    GS::UniString OpenMapFile();
    bool GetMapFileLocation(IO::Location* location);
    bool GetPropertyMapData(const IO::Location& file);
    void ReadElement(xercesc::DOMNode* node);
    void ReadPropertyElement(xercesc::DOMElement* element);
    static bool RetreiveACProperties(xercesc::DOMElement* element, PropertyMapData* record);
    static bool RetrieveIfcProperty(xercesc::DOMElement* element, PropertyMapData* record);
    static bool RetrievePropertyType(xercesc::DOMElement* propertyDef, PropertyMapData* record);
    SchemeProperty* GetSchemePropertyByName(const GS::UniString& ifcEntityType, const GS::UniString& propertySetName);
    static xercesc::DOMElement* GetElementByTagName(xercesc::DOMElement* element, const char16_t* name);
    static GS::UniString GetAttribute(xercesc::DOMElement* element, const char16_t* name);
    void CleanPropertyMaps();

    // ---- the export preset in the host's IFC add-on (ModelExchange/ExportPreset.cpp)
    static bool CreatePreset();
    void AddNewPropertyMappingForExport();
    static void AddMappingProperty(SchemeProperty entry, const GS::UniString& acPropertyGuid,
                                   GS::Array<GSHandle>* handles, GS::Array<GS::Owner<GSAPI::MDCLParams>>* lists,
                                   GS::Array<GS::Owner<API_IFCProperty>>* properties);
    static GS::UniString GetNewPropertyName(const GS::Array<GS::UniString>& existingNames);

    // ---- IFC import (ModelExchange/IfcImport.cpp)
    static void ImportIfcModels(const GS::UniString& request);
    void ImportIfcFiles(const GS::UniString& request);
    // The model's local file in the resource folder; empty when that folder is not available or
    // the name leaves no file name.
    GS::UniString GetFileName(const GS::UniString& name, Int32 version, const GS::UniString& extension);
    // The started download thread; the caller owns it. `outcome`, when given, receives how the
    // download ends, complete once the thread has ended.
    static GS::Thread* ImportIfcAsync(const GS::UniString& token, const GS::UniString& resourceId,
                                      const GS::UniString& targetPath,
                                      std::shared_ptr<const DownloadOutcome>* outcome = nullptr);
    // Main thread, handed over by the watcher of a download run: the run's files in request order
    // and how each download ended (without them, a file counts as downloaded when it is there).
    void CompleteImportModels(const GS::Array<GS::UniString>& files);
    void CompleteImportModels(const GS::Array<GS::UniString>& files, const GS::Array<DownloadOutcome>& outcomes);
    static void OpenIfcModels();
    // Opens the models that arrived (after the alert that they load) and tells the user in one
    // alert which models could not be imported and why; when none arrived, that alert only.
    void OpenAndMergeIFCFiles();
    bool OpenIfcModel(const GS::UniString& path);
    static void ImportIfcModel(const GS::UniString& content);
    // The content is written to a temporary file and moved onto the registered name only when
    // whole, so that no cut-off model stays under a model's name.
    GS::UniString WriteIfcContent(const GS::UniString& content);
    // At the palette's start (ModelExchange/LeftOverFiles.cpp): the temporary model files that
    // processes no longer running left in the resource folder are removed.
    static void RemoveLeftOverImportFiles();

    // ---- 2D plans (Plans/): the current 2D view as a file in the host's temporary folder
    // The path of the plan file made for the page's plan type (1 DWG, 2 PNG, 3 JPEG, 4 PDF), or
    // the empty text; planFilePath becomes the same when a palette exists.
    static GS::UniString Create2dPlan(int planType);
    static GS::UniString CreateDwgFile();
    static GS::UniString CreatePictureFile(bool png);
    // The empty text also for a model without 3D information, whose page would have no size.
    static GS::UniString CreatePdfFile();
    // The model's extent in x and y, reaching the origin on its minimum side.
    static API_Box GetPageSize();
    // The plan file renamed to `newBaseName` (a "/" in it becomes "_") with its extension, in its
    // folder, replacing a file of that name; its new path, or the empty text. planFilePath stays.
    GS::UniString RenameFile(const GS::UniString& newBaseName);
    // The page's upload request {"token", "projectId", "folderId", "fileName"}, all strings: the
    // plan renamed and uploaded on the thread "exportPlan", ending in CompleteExportPlan or
    // FailExportPlan; "FailExportPlan()" at once for no plan or an unusable request. Nothing
    // without a palette.
    static void Export2dPlan(const GS::UniString& request);
    // True when the upload job was started.
    bool ExportPlanData(const GS::UniString& request);
    // The completions of the plan's upload (Plans/ExportPlan.cpp: main thread, as InsertViewpoint).
    void CompleteExportPlan(const GS::UniString& answer);
    void FailExportPlan();

    // ---- publishing: prepared documents (Publishing/PreparedDocuments.cpp)
    static GS::UniString PreparePublishDoc(const GS::UniString& request);
    GS::UniString PreparePublishDocuments(const GS::UniString& request);
    // Shows the host's process window, an item a phase, and reads its Cancel between items: when
    // the user cancelled, the items prepared so far are answered, the titles of those not reached
    // follow the failed ones in `failedTitles`, and *cancelled (when given) becomes true.
    static GS::UniString PreparePublishDocs(const GS::UniString& request, GS::Array<GS::UniString>* failedTitles,
                                            bool* cancelled = nullptr);

    // ---- publishing: the publish history (Publishing/PublishHistoryStore.cpp)
    void ClearPublishHistory();
    static void SetPublishHistory(const GS::UniString& request);
    static void SavePublishHistory();
    void RegisterPublishHistory();
    static void GetPublishHistory(const GS::UniString& projectId);
    void RetrievePublishHistory(const GS::UniString& projectId);
    static GS::UniString GetPublishItems(const GS::UniString& projectId);

    // ---- publishing: the run and its uploads (Publishing/PublishingRun.cpp)
    static void PublishSeletedItems(const GS::UniString& request);
    void PublisherItems(const GS::UniString& request);
    // True while uploads of the current run have not all ended: their jobs read the copies in
    // the "Publish" folder. A job has ended once it offered its ending to the main thread,
    // whether or not the host took it (PublishRun).
    bool IsPublishRunInProgress() const;
    static bool HandlePublishSets(const GS::UniString& request, GS::UniString* token, GS::UniString* projectId,
                                  GS::Array<PublishSetItem>* items);
    static bool GetExportingItems(const GS::UniString& request, GS::UniString* token, GS::UniString* projectId,
                                  IO::Location* folder, GS::Array<PublishSetItem>* items);
    static GS::UniString CopyGuidFile(const GS::UniString& filePath, const GS::UniString& docName,
                                      const GS::UniString& ext, IO::Location* folder);
    static GS::UniString GetExportedPublishItemIds();
    GS::UniString GetExportedPublishItemData();
    // The completions of one document's upload (Publishing/ExportPublishSet.cpp: main thread, as
    // InsertViewpoint). Writes a non-empty id into `item` when it is an item of the current run.
    void RecordPublishedDocument(PublishSetItem* item, const GS::UniString& documentId);
    // The ending of an upload made without a run: counted against publishSetItems.
    void CompleteExportPublishItem();
    // The ending of a job of `run` (Publishing/ExportPublishSet.cpp, main thread): its id recorded,
    // completedPublishCount counted, and "CompleteExportPublish()" sent when it is the run's
    // ending accounted for last. Nothing when `run` is no longer publishRun.
    void EndPublishJob(const std::shared_ptr<PublishRun>& run, PublishSetItem* item, const GS::UniString& documentId);

    // Only CreateInstance constructs the palette; public for the counted reference.
    DornavelPalette();

    // The ending of every transfer that brings an answer for the page, on the main thread: the
    // field is written first, then the page is called, so a page that reads the field in answer
    // to the call-back sees the new value.
    void StoreAndCallBack(GS::UniString* field, const GS::UniString& value, const char* callBack);
    // The same for an ending without an answer. Main thread.
    void CallBack(const char* callBack);

private:
    const UInt64 serial;
    bool keepsModuleInMemory = false;  // the request CreateInstance made was granted
    DG::Browser browser;

public:
    // ---- fields that the page's requests and the transfers hand each other; all are written and
    //      read on the main thread only (the transfers' completions are handed over to it)
    bool addComponentFlag = false;
    GS::UniString ifcFileName;
    GS::Array<GS::UniString> importFileNames;
    // How the download of each of importFileNames ended, in the same order (written and consumed
    // with it); empty when the run's outcomes are not known.
    SubsystemField<GS::Array<DownloadOutcome>> importOutcomes;
    GS::UniString planFilePath;  // the last plan made, also when none could be: Create2dPlan
    GS::UniString snapshotResponse;
    GS::UniString ifcExportResponse;
    GS::UniString planExportResponse;
    // Fields of subsystem types are held (SubsystemField): reached with -> and *.
    SubsystemField<GS::Array<PublishSetItem>> publishSetItems;
    UInt32 completedPublishCount = 0;
    // The current publishing run's jobs (null before the first run), shared with them: written by
    // PublisherItems, read by EndPublishJob and IsPublishRunInProgress.
    std::shared_ptr<PublishRun> publishRun;
    // The mapping read last, an array of SchemeProperty whose entries own their `maps` arrays.
    SubsystemField<PropertyMaps> propertyMaps;
    SubsystemField<PublishHistory> publishHistory;

    DG::Browser& GetBrowser() { return browser; }
};
