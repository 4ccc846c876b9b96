// The snapshot upload: the picture of the 3D view as a resource, whose id the next viewpoint
// carries as its image; it ends in InsertViewpoint.
#pragma once

#include "Transfer/BaseExport.hpp"

class ExportSnapshot : public BaseExport {
public:
    // Main thread.
    ExportSnapshot(const GS::UniString& token, const GS::UniString& projectId, const GS::UniString& filePath);
    ~ExportSnapshot() override;

    // The job's thread. Only a success status hands the answer to InsertViewpoint; anything else
    // ends quietly, so that an error page never becomes a viewpoint's image id.
    void Run() override;
    GS::UniString GetEndPoint() const override;

private:
    GS::UniString filePath;
};
