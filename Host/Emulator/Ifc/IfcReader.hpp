// Reading IFC files (IFC4 or IFC2x3) into the plain model: the project's name and GlobalId, and
// every element product (walls, slabs, windows, doors, columns, beams, members, roofs, stairs,
// furnishing, proxies, ... and spaces; not openings, virtual elements or annotations) with its
// GlobalId, entity, name and a box in metres from IFC++'s geometry converter.
#pragma once

#include "IfcModel.hpp"

#include <string>
#include <vector>

namespace Emulator::Ifc {

struct ReadReport {
    std::string schema;                 // as the file names it, upper case: "IFC4" or "IFC2X3"
    std::vector<std::string> warnings;  // IFC++'s messages about entities it could not read or convert
};

// False, with the reason in *error, for a file that cannot be read, is empty, is not an IFC file,
// is truncated, names a schema other than IFC2X3 and IFC4, or holds no project. A product whose
// geometry gives no point has the box of its placement's origin (a point); one without placement
// either has no box.
//
// Any thread; reads run one at a time in the process (IFC++'s geometry conversion keeps global
// state), so a second read waits for the first.
bool ReadIfcFile(const std::string& path, Model* model, std::string* error, ReadReport* report = nullptr);

// The same for a file's whole text (which is consumed).
bool ReadIfcText(std::string text, Model* model, std::string* error, ReadReport* report = nullptr);

}  // namespace Emulator::Ifc
