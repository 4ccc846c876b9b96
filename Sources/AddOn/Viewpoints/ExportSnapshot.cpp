// The snapshot upload and its completion in the palette, on the main thread, handed over by the
// job's thread only while the palette the job was started for exists: the image id is stored
// before the page hears of it.
#include "Viewpoints/ExportSnapshot.hpp"

#include "Palette/DornavelPalette.hpp"
#include "Palette/PageCallBacks.hpp"

ExportSnapshot::ExportSnapshot(const GS::UniString& token, const GS::UniString& projectId,
                               const GS::UniString& filePath)
    : BaseExport(token, projectId), filePath(filePath)
{
}

ExportSnapshot::~ExportSnapshot() = default;

GS::UniString ExportSnapshot::GetEndPoint() const
{
    return ResourceEndPoint(GetServiceURL());
}

void ExportSnapshot::Run()
{
    const UploadOutcome outcome = Upload(filePath);
    if (!outcome.Succeeded())
        return;
    const GS::UniString imageId = outcome.body;
    HandOver([imageId](DornavelPalette& palette) { palette.InsertViewpoint(imageId); });
}

void DornavelPalette::InsertViewpoint(const GS::UniString& response)
{
    StoreAndCallBack(&snapshotResponse, response, InsertViewpointCallBack);
}
