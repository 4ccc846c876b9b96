// Reading the publisher sets of a project file (used by the project file reader).
#pragma once

#include "Project/PublisherSets.hpp"

#include <nlohmann/json.hpp>

namespace Emulator {

// The project file's member "publisherSets" (absent: no sets):
//   [{"name": text, "guid": "8-4-4-4-12", "rootGuid": "8-4-4-4-12", "items": [ITEM, ...]}, ...]
//   ITEM: {"guid": "8-4-4-4-12", "name": text, "view": "floorplan"|"section"|"3d"}  a view
//         {"guid": "8-4-4-4-12", "name": text, "items": [ITEM, ...]}                a folder
// Every GUID of the sets and their items is distinct and not null; folders nest at most
// MaxPublisherFolderDepth deep. Errors are reported in *error.
bool ParsePublisherSets(const nlohmann::ordered_json& project, std::vector<PublisherSet>* sets, std::string* error);

}  // namespace Emulator
