// The document upload that the IFC model and the plan share: the file as a document of a service
// folder, ending in one of two completions that the job's subsystem gives.
#pragma once

#include "BaseExport.hpp"

class DocumentUpload : public BaseExport {
public:
    // What the subsystem that starts the upload does with its end, on the main thread with the
    // palette the job was made for: `completed` with the service's answer after a success status,
    // `failed` after any other status and a failed transfer, so that an error page never becomes
    // the page's record of an upload and the page never waits for an answer that cannot come.
    struct Ending {
        void (*completed)(DornavelPalette& palette, const GS::UniString& answer);
        void (*failed)(DornavelPalette& palette);
    };

    // Main thread.
    DocumentUpload(const GS::UniString& token, const GS::UniString& projectId, const GS::UniString& folderId,
                   const GS::UniString& filePath, Ending ending);
    ~DocumentUpload() override;

    // The job's thread.
    void Run() override;
    GS::UniString GetEndPoint() const override;

private:
    GS::UniString folderId;
    GS::UniString filePath;
    Ending ending;
};

// The upload job of one kind of document: `Kind::ending` is the ending its subsystem gives
// (ExportIFC, ExportPlan).
template <typename Kind>
class DocumentUploadOf : public DocumentUpload {
public:
    // Main thread.
    DocumentUploadOf(const GS::UniString& token, const GS::UniString& projectId, const GS::UniString& folderId,
                     const GS::UniString& filePath)
        : DocumentUpload(token, projectId, folderId, filePath, Kind::ending)
    {
    }
};
