// The script object DORNAPI through which the page drives the add-on: one table, in the page's
// order, from function name to a thin handler that converts the argument, runs one operation and
// wraps the result. It stands above every subsystem it dispatches to. The browser calls the
// handlers one at a time on the host's main thread.
#include "Palette/DornavelPalette.hpp"

#include "Bcf/BcfExchangeOperations.hpp"
#include "Palette/ApplicationInfo.hpp"
#include "Palette/MainThread.hpp"
#include "Palette/ScriptConversions.hpp"
#include "Palette/UserMessages.hpp"
#include "Publishing/PublisherSets.hpp"
#include "Viewpoints/ElementIdentity.hpp"
#include "Viewpoints/View3D.hpp"
#include "Viewpoints/ViewpointReader.hpp"

#include <string>
#include <utility>

namespace {

using JSRef = GS::Ref<DG::JSBase, GS::Counter>;
using HandlerProc = JSRef(const JSRef& argument);

constexpr const char* ScriptObjectName = "DORNAPI";

JSRef StringResult(GS::UniString text)
{
    // Moved, not copied: a result may be a whole IFC file.
    return GS::NewRef<DG::JSValue>(std::move(text));
}

JSRef BoolResult(bool value)
{
    return GS::NewRef<DG::JSValue>(value);
}

JSRef ArrayResult(const GS::Array<GS::UniString>& texts)
{
    return ConvertToJavaScriptVariable(texts);
}

// Script calls arrive only while the palette exists: the browser is part of it.
DornavelPalette& Palette()
{
    return DornavelPalette::GetInstance();
}

// ---- handlers, in table order

JSRef GetResourceFolder(const JSRef&)
{
    return StringResult(DornavelPalette::GetResourceFolder());
}

JSRef HighlightElements(const JSRef& argument)
{
    const GS::Array<API_Guid> elements = GetElementsFromJSIfcGuids(GetStringArrayFromJSVariable(argument), nullptr);
    DornavelPalette::HighlightSelectedElements(GetElementNeigs(elements));
    return BoolResult(true);
}

JSRef ZoomToElement(const JSRef& argument)
{
    const GS::Array<API_Guid> elements = GetElementsFromJSIfcGuids(GetStringArrayFromJSVariable(argument), nullptr);
    // Zooming is for one element only; several say nothing about where to look.
    const bool zoomed = elements.GetSize() == 1 && DornavelPalette::ZoomToElement(elements[0]);
    return BoolResult(zoomed);
}

JSRef GetElementNames(const JSRef& argument)
{
    return ArrayResult(DornavelPalette::GetElementNames(GetStringArrayFromJSVariable(argument)));
}

JSRef AlertAPI(const JSRef& argument)
{
    ShowInformationAlert(GetStringFromJavaScriptVariable(argument));
    return BoolResult(true);
}

JSRef SelectViewpoint(const JSRef& argument)
{
    DornavelPalette::ACViewpoint viewpoint;
    if (!GetViewpointFromJSObject(argument, &viewpoint))
        return BoolResult(false);
    DornavelPalette::SelectViewpoint(viewpoint);
    return BoolResult(true);
}

JSRef GetSelectedElements(const JSRef&)
{
    return ArrayResult(DornavelPalette::GetSelectedElements());
}

JSRef AddComponent(const JSRef& argument)
{
    bool flag = false;
    // Anything but a boolean leaves the flag as it was.
    if (GetBoolFromJSVariable(argument, &flag))
        DornavelPalette::SetAddComponentFlag(flag);
    return BoolResult(true);
}

JSRef AddViewpoint(const JSRef&)
{
    return StringResult(DornavelPalette::GetViewpoint());
}

JSRef ImportIfcModel(const JSRef& argument)
{
    DornavelPalette::ImportIfcModel(GetStringFromJavaScriptVariable(argument));
    return BoolResult(true);
}

JSRef RegisterIfcFileName(const JSRef& argument)
{
    // A non-string empties the name, as an empty string does.
    Palette().SetIfcFileName(GetStringFromJavaScriptVariable(argument));
    return BoolResult(true);
}

JSRef RequestFileName(const JSRef&)
{
    return StringResult(DornavelPalette::GetProjectName());
}

JSRef GetIfcFile(const JSRef& argument)
{
    return StringResult(DornavelPalette::ExportIfcFile(GetStringFromJavaScriptVariable(argument)));
}

JSRef GetApplicationInfo(const JSRef&)
{
    return StringResult(::GetApplicationInfo());
}

JSRef ImportIfcFiles(const JSRef& argument)
{
    // The outcome reaches the page by "CompleteImportModels()".
    DornavelPalette::ImportIfcModels(GetStringFromJavaScriptVariable(argument));
    return BoolResult(true);
}

JSRef OpenIfcModels(const JSRef&)
{
    DornavelPalette::OpenIfcModels();
    return BoolResult(true);
}

JSRef ExportIFCModel(const JSRef& argument)
{
    // The outcome reaches the page by "CompleteExportModel()" or "FailExportModel()".
    DornavelPalette::ExportIFCModel(GetStringFromJavaScriptVariable(argument));
    return BoolResult(true);
}

JSRef GetIfcDocuments(const JSRef&)
{
    return StringResult(DornavelPalette::GetIfcDoucments());
}

JSRef Create2dPlanHandler(const JSRef& argument)
{
    GS::UniString path;
    if (Is3DView()) {
        ShowInformationAlert(LocalizedText(NotA2DViewMessage, NotA2DViewMessageGerman));
        return StringResult(path);
    }
    int planType = 0;
    if (GetIntegerFromJSVariable(argument, &planType))
        path = DornavelPalette::Create2dPlan(planType);
    if (path.IsEmpty())
        ShowInformationAlert(CannotCreate2DPlanMessage);
    return StringResult(path);
}

JSRef Export2dPlanHandler(const JSRef& argument)
{
    // The outcome reaches the page by call-back.
    DornavelPalette::Export2dPlan(GetStringFromJavaScriptVariable(argument));
    return BoolResult(true);
}

JSRef ExportSnapshotHandler(const JSRef& argument)
{
    // The outcome reaches the page by call-back, if at all.
    DornavelPalette::ExportImage(GetStringFromJavaScriptVariable(argument));
    return BoolResult(true);
}

JSRef GetExportHistory(const JSRef& argument)
{
    return StringResult(DornavelPalette::GetExportHistoryData(GetStringFromJavaScriptVariable(argument)));
}

JSRef SaveExportHistoryData(const JSRef& argument)
{
    // Nothing is reported back, also when nothing could be written.
    DornavelPalette::SaveExportHistoryData(GetStringFromJavaScriptVariable(argument));
    return BoolResult(true);
}

JSRef GetPlanDocuments(const JSRef&)
{
    return StringResult(DornavelPalette::GetPlanDocuments());
}

JSRef OpenMappingFile(const JSRef&)
{
    return StringResult(DornavelPalette::OpenMappingFile());
}

JSRef SetNewPropertyName(const JSRef& argument)
{
    return StringResult(DornavelPalette::GetNewPropertyName(GetStringArrayFromJSVariable(argument)));
}

JSRef GetPublishSetHeadersHandler(const JSRef&)
{
    return StringResult(GetPublishSetHeaders());
}

JSRef GetPublishSetItemsHandler(const JSRef& argument)
{
    return StringResult(GetPublishSetItems(GetStringFromJavaScriptVariable(argument)));
}

JSRef HandlePublishSets(const JSRef& argument)
{
    // The run's outcome comes as a call-back.
    DornavelPalette::PublishSeletedItems(GetStringFromJavaScriptVariable(argument));
    return BoolResult(true);
}

JSRef CompleteExportPublish(const JSRef&)
{
    return StringResult(DornavelPalette::GetExportedPublishItemIds());
}

JSRef PreparePublishDocs(const JSRef& argument)
{
    return StringResult(DornavelPalette::PreparePublishDoc(GetStringFromJavaScriptVariable(argument)));
}

JSRef GetPublishHistory(const JSRef& argument)
{
    DornavelPalette::GetPublishHistory(GetStringFromJavaScriptVariable(argument));
    return BoolResult(true);
}

JSRef SavePublishHistory(const JSRef&)
{
    DornavelPalette::SavePublishHistory();
    return BoolResult(true);
}

JSRef SetPublishHistory(const JSRef& argument)
{
    DornavelPalette::SetPublishHistory(GetStringFromJavaScriptVariable(argument));
    return BoolResult(true);
}

JSRef GetPublishItems(const JSRef& argument)
{
    return StringResult(DornavelPalette::GetPublishItems(GetStringFromJavaScriptVariable(argument)));
}

// ---- BCF: each answers a JSON text, a failure an object with "error"

JSRef OpenBcfFileHandler(const JSRef&)
{
    return StringResult(OpenBcfFile());
}

JSRef SaveBcfFileHandler(const JSRef& argument)
{
    return StringResult(SaveBcfFile(GetStringFromJavaScriptVariable(argument)));
}

JSRef GetBcfViewpointHandler(const JSRef&)
{
    return StringResult(GetBcfViewpoint());
}

JSRef SelectBcfViewpointHandler(const JSRef& argument)
{
    return StringResult(SelectBcfViewpoint(GetStringFromJavaScriptVariable(argument)));
}

// ---- the table

struct ScriptFunction {
    const char* name;
    HandlerProc* handler;
};

// The page relies on these names and this order.
constexpr ScriptFunction ScriptFunctions[] = {
    {"GetResourceFolder", GetResourceFolder},
    {"HighlightElements", HighlightElements},
    {"ZoomToElement", ZoomToElement},
    {"GetElementNames", GetElementNames},
    {"AlertAPI", AlertAPI},
    {"SelectViewpoint", SelectViewpoint},
    {"GetSelectedElements", GetSelectedElements},
    {"AddComponent", AddComponent},
    {"AddViewpoint", AddViewpoint},
    {"ImportIfcModel", ImportIfcModel},
    {"RegisterIfcFileName", RegisterIfcFileName},
    {"RequestFileName", RequestFileName},
    {"GetIfcFile", GetIfcFile},
    {"GetApplicationInfo", GetApplicationInfo},
    {"ImportIfcFiles", ImportIfcFiles},
    {"OpenIfcModels", OpenIfcModels},
    {"ExportIFCModel", ExportIFCModel},
    {"GetIfcDocuments", GetIfcDocuments},
    {"Create2dPlan", Create2dPlanHandler},
    {"Export2dPlan", Export2dPlanHandler},
    {"ExportSnapshot", ExportSnapshotHandler},
    {"GetExportHistory", GetExportHistory},
    {"SaveExportHistoryData", SaveExportHistoryData},
    {"GetPlanDocuments", GetPlanDocuments},
    {"OpenMappingFile", OpenMappingFile},
    {"SetNewPropertyName", SetNewPropertyName},
    {"GetPublishSetHeaders", GetPublishSetHeadersHandler},
    {"GetPublishSetItems", GetPublishSetItemsHandler},
    {"HandlePublishSets", HandlePublishSets},
    {"CompleteExportPublish", CompleteExportPublish},
    {"PreparePublishDocs", PreparePublishDocs},
    {"GetPublishHistory", GetPublishHistory},
    {"SavePublishHistory", SavePublishHistory},
    {"SetPublishHistory", SetPublishHistory},
    {"GetPublishItems", GetPublishItems},
    // BCF
    {"OpenBcfFile", OpenBcfFileHandler},
    {"SaveBcfFile", SaveBcfFileHandler},
    {"GetBcfViewpoint", GetBcfViewpointHandler},
    {"SelectBcfViewpoint", SelectBcfViewpointHandler},
};

constexpr bool EveryFunctionHasItsHandler()
{
    for (const ScriptFunction& function : ScriptFunctions) {
        if (function.handler == nullptr)
            return false;
    }
    return true;
}
static_assert(EveryFunctionHasItsHandler(), "every script function of the page is built");

// Runs one handler so that only the framework's exceptions reach the browser, which rejects the
// page's call with their text.
DG::JSFunction::Handler Guarded(const ScriptFunction& function)
{
    const std::string name = function.name;
    HandlerProc* handler = function.handler;
    return [name, handler](JSRef argument) -> JSRef {
        DORNAVEL_ASSERT_MAIN_THREAD();
        try {
            return handler(argument);
        } catch (const GS::Exception&) {
            throw;
        } catch (const std::exception& exception) {
            throw GS::Exception(name + " failed: " + exception.what());
        } catch (...) {
            throw GS::Exception(name + " failed.");
        }
    };
}

}  // namespace

void DornavelPalette::RegisterAPIJavaScriptObject()
{
    GS::Ref<DG::JSObject> object = GS::NewRef<DG::JSObject>(ScriptObjectName);
    for (const ScriptFunction& function : ScriptFunctions)
        object->AddItem(GS::NewRef<DG::JSFunction>(function.name, Guarded(function)));
    // The page then receives every result as a Promise.
    browser.RegisterAsynchJSObject(object);
}
