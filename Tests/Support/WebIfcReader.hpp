// web-ifc, an IFC reader independent of IFC++, run by the machine's Node.js on a file: the
// products it finds there.
#pragma once

#include <nlohmann/json.hpp>

#include <map>
#include <string>

namespace WebIfcTesting {

// False when Node.js or web-ifc (installed into Tests/Tools by scripts/setup.sh) is missing;
// *why says which.
bool WebIfcAvailable(std::string* why);

// web-ifc's products of the file by GlobalId, each {"type", "name", "box": [6 numbers] or null};
// spatial structure, openings, annotations and virtual elements left out, as the emulator leaves
// them out. `scratchFolder` receives the program's output. Fails the test when web-ifc fails.
std::map<std::string, nlohmann::json> WebIfcProducts(const std::string& file, const std::string& scratchFolder);

}  // namespace WebIfcTesting
