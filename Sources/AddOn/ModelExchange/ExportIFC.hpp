// The IFC model upload: the saved model as a document of a service folder, ending in
// CompleteExportModel or FailExportModel.
#pragma once

#include "Transfer/DocumentUpload.hpp"

class ExportIFC : public DocumentUpload {
public:
    // Main thread.
    ExportIFC(const GS::UniString& token, const GS::UniString& projectId, const GS::UniString& folderId,
              const GS::UniString& filePath);
};
