// The IFC model upload: the saved model as a document of a service folder, ending in
// CompleteExportModel or FailExportModel.
#pragma once

#include "Transfer/DocumentUpload.hpp"

struct ModelUpload {
    static const DocumentUpload::Ending ending;
};
using ExportIFC = DocumentUploadOf<ModelUpload>;
