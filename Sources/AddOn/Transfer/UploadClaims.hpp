// The files that upload jobs read while they run. An upload reads its file from disk as it sends
// it, so a file made anew under the same name meanwhile (the host's saves write in place) would
// reach the service cut or mixed: the subsystem that makes the file asks first, and makes no new
// file over one that is claimed.
#pragma once

#include "DocumentUpload.hpp"
#include "GSRoot.hpp"

// A claim on the file at `path`, held by an upload job from its construction to its destruction,
// which comes only after its Run() has returned. Made on the main thread, ended on any.
class UploadClaim {
public:
    explicit UploadClaim(const GS::UniString& path);
    ~UploadClaim();
    UploadClaim(const UploadClaim&) = delete;
    UploadClaim& operator=(const UploadClaim&) = delete;

private:
    GS::UniString path;
};

// True while an upload job that reads the file at `path` (the full path, as the job was given it)
// exists. Any thread.
bool IsFileInUpload(const GS::UniString& path);

// The document upload of one kind that claims its file while it exists (ExportIFC, ExportPlan).
template <DocumentUpload::Completion Completed, DocumentUpload::Failure Failed>
class ClaimingDocumentUpload : public DocumentUploadOf<Completed, Failed> {
public:
    // Main thread.
    ClaimingDocumentUpload(const GS::UniString& token, const GS::UniString& projectId, const GS::UniString& folderId,
                           const GS::UniString& filePath)
        : DocumentUploadOf<Completed, Failed>(token, projectId, folderId, filePath), claim(filePath)
    {
    }

private:
    UploadClaim claim;
};
