// The plan upload and its hand-over to the palette.
#include "ExportPlan.hpp"

#include "ModuleHold.hpp"
#include "Palette/DornavelPalette.hpp"
#include "Palette/PaletteHandOver.hpp"
#include "TransferRequests.hpp"

// Posts one plan file to the endpoint of its folder from the job's thread; the outcome then
// decides which single palette completion is queued for the main thread.
ExportPlan::ExportPlan(const GS::UniString& token, const GS::UniString& projectId, const GS::UniString& folderId,
                       const GS::UniString& filePath)
    : BaseExport(token, projectId), folderId(folderId), filePath(filePath)
{
    // Kept for the destructor, which hands this result to ReleaseModuleHold.
    heldInMemory = HoldModuleInMemory();
}

ExportPlan::~ExportPlan()
{
    ReleaseModuleHold(heldInMemory);
}

GS::UniString ExportPlan::GetEndPoint() const
{
    return DocumentEndPoint(GetServiceURL(), folderId);
}

void ExportPlan::Run()
{
    const UploadOutcome outcome = Upload(filePath);
    if (outcome.transferred && IsSuccessStatus(outcome.status)) {
        // A copy for the queued work, which runs later, when `outcome` no longer exists.
        const GS::UniString answer = outcome.body;
        HandOverToPalette(GetPaletteSerial(),
                          [answer](DornavelPalette& palette) { palette.CompleteExportPlan(answer); });
    } else {
        HandOverToPalette(GetPaletteSerial(), [](DornavelPalette& palette) { palette.FailExportPlan(); });
    }
}
