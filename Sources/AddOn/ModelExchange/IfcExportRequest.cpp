// The page's IFC export request: the model saved, the add-on's preset installed first when the
// page asks for the mapping file, and the upload started on its own thread. Main thread.
#include "Palette/DornavelPalette.hpp"

#include "ModelExchange/PropertyMapping.hpp"
#include "Palette/JsonRequest.hpp"
#include "Palette/MainThread.hpp"
#include "ModelExchange/ExportIFC.hpp"
#include "Transfer/TransferThreads.hpp"

namespace {

constexpr const char* ExportModelThreadName = "exportModel";

}  // namespace

void DornavelPalette::ExportIFCModel(const GS::UniString& request)
{
    if (HasInstance())
        GetInstance().ExportModel(request);
}

void DornavelPalette::ExportModel(const GS::UniString& text)
{
    DORNAVEL_ASSERT_MAIN_THREAD();
    const GS::Ref<JSON::ObjectValue, GS::Counter> request = ParseJsonObject(text);
    if (request == nullptr) {
        FailExportModel();
        return;
    }
    for (const char* name : {"token", "projectId", "folderId", "fileName"}) {
        if (!IsAbsentOrOfKind(*request, name, JSON::Value::StringType)) {
            FailExportModel();
            return;
        }
    }
    if (!IsAbsentOrOfKind(*request, "onlyVisible", JSON::Value::BoolType) ||
        !IsAbsentOrOfKind(*request, "useMapFile", JSON::Value::BoolType)) {
        FailExportModel();
        return;
    }
    GS::UniString token, projectId, folderId, fileName;
    bool onlyVisible = false;
    bool useMapFile = false;
    const bool hasToken = GetStringMember(*request, "token", &token);
    const bool hasProject = GetStringMember(*request, "projectId", &projectId);
    const bool hasFolder = GetStringMember(*request, "folderId", &folderId);
    const bool hasFileName = GetStringMember(*request, "fileName", &fileName);
    const bool hasVisibility = GetBoolMember(*request, "onlyVisible", &onlyVisible);
    GetBoolMember(*request, "useMapFile", &useMapFile);

    // The preset comes before the other members are looked at: a request that fails on them has
    // still installed it, as the page may rely on.
    if (useMapFile && !propertyMaps->IsEmpty()) {
        CreatePreset();  // its outcome changes nothing: the export goes on without the preset
        AddNewPropertyMappingForExport();
    }
    if (!hasToken || !hasProject || !hasFolder || !hasFileName || !hasVisibility) {
        FailExportModel();
        return;
    }
    const GS::UniString path = SaveIfcModel(fileName, onlyVisible);
    if (path.IsEmpty()) {
        FailExportModel();
        return;
    }
    StartTransferJob(GS::RunnableTask(new ExportIFC(token, projectId, folderId, path)), ExportModelThreadName);
}
