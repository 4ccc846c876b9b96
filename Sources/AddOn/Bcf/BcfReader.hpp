// Reading BCF archives (.bcf, .bcfzip) of BCF 3.0, 2.1 and 2.0 into the BCF model.
#pragma once

#include "Bcf/BcfRecords.hpp"
#include "Bcf/BcfSettings.hpp"

#include <string>

// Reads the archive held in `bytes`. False with a message in `error` when the zip layer refuses
// it (BcfZip.hpp), when it has no readable bcf.version or another version than 3.0, 2.1 or 2.0,
// and when one of its XML files is malformed, has a document type declaration, nests too deep,
// or lacks or garbles what a topic or viewpoint needs (a camera's numbers, a viewpoint file that
// the markup names). A missing snapshot is no error: the viewpoint has none. Main thread.
bool ReadBcfArchive(const std::string& bytes, const BcfLimits& limits, BcfArchive* archive, GS::UniString* error);

// Reads one visualization-info text (a .bcfv file of BCF 3.0, 2.1 or 2.0) into `viewpoint`, its
// GUID from the root's Guid attribute (lower case; a BCF 2.x file may have none). False with a
// message for XML the reader refuses or a viewpoint it cannot read. Main thread.
bool ReadVisualizationInfoText(const std::string& xml, const BcfLimits& limits, BcfViewpoint* viewpoint,
                               GS::UniString* error);

// The format of a snapshot's bytes: "png", "jpg", or empty for neither.
GS::UniString PictureFormat(const std::string& bytes);
