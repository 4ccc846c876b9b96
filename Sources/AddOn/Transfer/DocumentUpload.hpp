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
    // A completion operation of the palette, and a failure one, as an Ending calls them.
    using Completion = void (DornavelPalette::*)(const GS::UniString& answer);
    using Failure = void (DornavelPalette::*)();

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

// The upload job of one kind of document, ending in the palette's completion operations
// `Completed` and `Failed` that the job's subsystem names (ExportIFC, ExportPlan).
template <DocumentUpload::Completion Completed, DocumentUpload::Failure Failed>
class DocumentUploadOf : public DocumentUpload {
public:
    // Main thread.
    DocumentUploadOf(const GS::UniString& token, const GS::UniString& projectId, const GS::UniString& folderId,
                     const GS::UniString& filePath)
        : DocumentUpload(token, projectId, folderId, filePath,
                         {[](DornavelPalette& palette, const GS::UniString& answer) { (palette.*Completed)(answer); },
                          [](DornavelPalette& palette) { (palette.*Failed)(); }})
    {
    }
};
