// The plan upload: a PDF, DWG, PNG or JPEG plan as a document of a service folder.
#pragma once

#include "BaseExport.hpp"

class ExportPlan : public BaseExport {
public:
    // Main thread.
    ExportPlan(const GS::UniString& token, const GS::UniString& projectId, const GS::UniString& folderId,
               const GS::UniString& filePath);
    ~ExportPlan() override;

    // The job's thread. A success status hands the answer to CompleteExportPlan; any other status
    // and a failed transfer end in FailExportPlan, so the page never waits for an answer that
    // cannot come.
    void Run() override;
    GS::UniString GetEndPoint() const override;

private:
    GS::UniString folderId;
    GS::UniString filePath;
    bool heldInMemory = false;
};
