// The plan upload: a PDF, DWG, PNG or JPEG plan as a document of a service folder, ending in
// CompleteExportPlan or FailExportPlan.
#pragma once

#include "Transfer/DocumentUpload.hpp"

struct PlanUpload {
    static const DocumentUpload::Ending ending;
};
using ExportPlan = DocumentUploadOf<PlanUpload>;
