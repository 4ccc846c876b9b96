// The plan upload and its completions in the palette, on the main thread as the model upload's
// (ModelExchange/ExportIFC.cpp): the answer is stored before the page hears of it.
#include "Plans/ExportPlan.hpp"

#include "Palette/DornavelPalette.hpp"
#include "Palette/MainThread.hpp"
#include "Palette/PageCallBacks.hpp"

ExportPlan::ExportPlan(const GS::UniString& token, const GS::UniString& projectId, const GS::UniString& folderId,
                       const GS::UniString& filePath)
    : DocumentUpload(token, projectId, folderId, filePath,
                     {[](DornavelPalette& palette, const GS::UniString& answer) { palette.CompleteExportPlan(answer); },
                      [](DornavelPalette& palette) { palette.FailExportPlan(); }})
{
}

void DornavelPalette::CompleteExportPlan(const GS::UniString& answer)
{
    DORNAVEL_ASSERT_MAIN_THREAD();
    planExportResponse = answer;
    browser.ExecuteJS(CompleteExportPlanCallBack);
}

void DornavelPalette::FailExportPlan()
{
    DORNAVEL_ASSERT_MAIN_THREAD();
    browser.ExecuteJS(FailExportPlanCallBack);
}
