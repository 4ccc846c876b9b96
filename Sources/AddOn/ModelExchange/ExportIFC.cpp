// The IFC model upload and its completions in the palette. The completions run on the main
// thread, handed over by the job's thread only while the palette the job was started for exists:
// the field is written first, then the page is called, so a page that reads the field in answer to
// the call-back sees the new value.
#include "ModelExchange/ExportIFC.hpp"

#include "Palette/DornavelPalette.hpp"
#include "Palette/MainThread.hpp"
#include "Palette/PageCallBacks.hpp"

ExportIFC::ExportIFC(const GS::UniString& token, const GS::UniString& projectId, const GS::UniString& folderId,
                     const GS::UniString& filePath)
    : DocumentUpload(token, projectId, folderId, filePath,
                     {[](DornavelPalette& palette, const GS::UniString& answer) { palette.CompleteExportModel(answer); },
                      [](DornavelPalette& palette) { palette.FailExportModel(); }})
{
}

void DornavelPalette::CompleteExportModel(const GS::UniString& answer)
{
    DORNAVEL_ASSERT_MAIN_THREAD();
    ifcExportResponse = answer;
    browser.ExecuteJS(CompleteExportModelCallBack);
}

void DornavelPalette::FailExportModel()
{
    DORNAVEL_ASSERT_MAIN_THREAD();
    browser.ExecuteJS(FailExportModelCallBack);
}
