// The IFC model upload: the saved model as a document of a service folder, ending in
// CompleteExportModel or FailExportModel. The model's file is claimed while the job exists, so
// that no export of the same name saves over it meanwhile.
#pragma once

#include "Palette/DornavelPalette.hpp"
#include "Transfer/UploadClaims.hpp"

using ExportIFC = ClaimingDocumentUpload<&DornavelPalette::CompleteExportModel, &DornavelPalette::FailExportModel>;
