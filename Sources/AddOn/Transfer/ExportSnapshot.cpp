// The snapshot upload and its hand-over to the palette.
#include "ExportSnapshot.hpp"

#include "ModuleHold.hpp"
#include "Palette/DornavelPalette.hpp"
#include "Palette/PaletteHandOver.hpp"
#include "TransferRequests.hpp"

ExportSnapshot::ExportSnapshot(const GS::UniString& token, const GS::UniString& projectId,
                               const GS::UniString& filePath)
    : BaseExport(token, projectId), filePath(filePath)
{
    // The destructor hands this same result back to ReleaseModuleHold, so the hold is taken once
    // and given up once per job.
    heldInMemory = HoldModuleInMemory();
}

ExportSnapshot::~ExportSnapshot()
{
    ReleaseModuleHold(heldInMemory);
}

GS::UniString ExportSnapshot::GetEndPoint() const
{
    return ResourceEndPoint(GetServiceURL());
}

void ExportSnapshot::Run()
{
    const UploadOutcome outcome = Upload(filePath);
    // The palette hears only of an upload that both completed and got a success status.
    if (!outcome.transferred || !IsSuccessStatus(outcome.status))
        return;
    const GS::UniString imageId = outcome.body;
    // The id is captured by copy, since the call runs on another thread.
    HandOverToPalette(GetPaletteSerial(), [imageId](DornavelPalette& palette) { palette.InsertViewpoint(imageId); });
}
