// The plan upload: a PDF, DWG, PNG or JPEG plan as a document of a service folder, ending in
// CompleteExportPlan or FailExportPlan.
#pragma once

#include "Transfer/DocumentUpload.hpp"

class ExportPlan : public DocumentUpload {
public:
    // Main thread.
    ExportPlan(const GS::UniString& token, const GS::UniString& projectId, const GS::UniString& folderId,
               const GS::UniString& filePath);
};
