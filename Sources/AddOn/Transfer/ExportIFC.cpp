// The IFC model upload and its hand-over to the palette.
#include "ExportIFC.hpp"

#include "ModuleHold.hpp"
#include "Palette/DornavelPalette.hpp"
#include "Palette/PaletteHandOver.hpp"
#include "TransferRequests.hpp"

// Uploads one file on the job's thread, then queues one of two palette completions for the main
// thread: one takes the answer's text, the other only signals failure.
ExportIFC::ExportIFC(const GS::UniString& token, const GS::UniString& projectId, const GS::UniString& folderId,
                     const GS::UniString& filePath)
    : BaseExport(token, projectId), folderId(folderId), filePath(filePath)
{
    heldInMemory = HoldModuleInMemory();
}

ExportIFC::~ExportIFC()
{
    // Passes back what the constructor's hold returned, so the release matches that hold.
    ReleaseModuleHold(heldInMemory);
}

GS::UniString ExportIFC::GetEndPoint() const
{
    return DocumentEndPoint(GetServiceURL(), folderId);
}

void ExportIFC::Run()
{
    const UploadOutcome outcome = Upload(filePath);
    // Both tests count: a 404 is transferred too, but its body must not be taken for an answer.
    if (outcome.transferred && IsSuccessStatus(outcome.status)) {
        const GS::UniString answer = outcome.body;
        HandOverToPalette(GetPaletteSerial(),
                          [answer](DornavelPalette& palette) { palette.CompleteExportModel(answer); });
    } else {
        HandOverToPalette(GetPaletteSerial(), [](DornavelPalette& palette) { palette.FailExportModel(); });
    }
}
