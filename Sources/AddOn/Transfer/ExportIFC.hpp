// The IFC model upload: the saved model as a document of a service folder.
#pragma once

#include "BaseExport.hpp"

class ExportIFC : public BaseExport {
public:
    // Main thread.
    ExportIFC(const GS::UniString& token, const GS::UniString& projectId, const GS::UniString& folderId,
              const GS::UniString& filePath);
    ~ExportIFC() override;

    // The job's thread. A success status hands the answer to CompleteExportModel; a failed
    // transfer or any other status to FailExportModel, so that an error page never becomes the
    // page's record of an export.
    void Run() override;
    GS::UniString GetEndPoint() const override;

private:
    GS::UniString folderId;
    GS::UniString filePath;
    bool heldInMemory = false;
};
