// The plan upload: a PDF, DWG, PNG or JPEG plan as a document of a service folder, ending in
// CompleteExportPlan or FailExportPlan. The plan's file is claimed while the job exists, so that
// no other plan is renamed onto it meanwhile.
#pragma once

#include "Palette/DornavelPalette.hpp"
#include "Transfer/UploadClaims.hpp"

using ExportPlan = ClaimingDocumentUpload<&DornavelPalette::CompleteExportPlan, &DornavelPalette::FailExportPlan>;
