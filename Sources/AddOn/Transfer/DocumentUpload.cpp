// The document upload and the hand-over of its end.
#include "DocumentUpload.hpp"

// Sends one file to its folder's document endpoint on the job's thread, then queues exactly one of
// the two `ending` functions for the main thread, chosen by the upload's outcome.
DocumentUpload::DocumentUpload(const GS::UniString& token, const GS::UniString& projectId,
                               const GS::UniString& folderId, const GS::UniString& filePath, Ending ending)
    : BaseExport(token, projectId), folderId(folderId), filePath(filePath), ending(ending)
{
}

DocumentUpload::~DocumentUpload() = default;

GS::UniString DocumentUpload::GetEndPoint() const
{
    return DocumentEndPoint(GetServiceURL(), folderId);
}

void DocumentUpload::Run()
{
    const UploadOutcome outcome = Upload(filePath);
    if (outcome.Succeeded()) {
        const GS::UniString answer = outcome.body;
        // The work captures copies and not `this`, so it can run after the job has ended.
        HandOver([answer, completed = ending.completed](DornavelPalette& palette) { completed(palette, answer); });
    } else {
        HandOver([failed = ending.failed](DornavelPalette& palette) { failed(palette); });
    }
}
