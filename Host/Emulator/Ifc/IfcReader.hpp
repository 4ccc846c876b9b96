// Reading IFC files (IFC4 or IFC2x3) into the plain model: the project's name and GlobalId, and
// every element product (walls, slabs, windows, doors, columns, beams, members, roofs, stairs,
// furnishing, proxies, ... and spaces; not openings, virtual elements or annotations) with its
// GlobalId, entity, name, a box in metres from IFC++'s geometry converter and the footprint of an
// extruded body.
#pragma once

#include "IfcModel.hpp"

#include <cstddef>
#include <string>
#include <vector>

namespace Emulator::Ifc {

// The longest chain of references a file may hold (#1 referring to #2 referring to #3 ... counts
// each instance): IFC++ follows some chains by recursion, and a deeper one would exhaust the
// reading thread's stack. Real models stay far below it.
constexpr std::size_t MaxReferenceDepth = 1000;

struct ReadReport {
    std::string schema;                 // as the file names it, upper case: "IFC4" or "IFC2X3"
    std::vector<std::string> warnings;  // IFC++'s messages about entities it could not read or convert
    // The entities passed over because they cannot be read, each named with its line: not an
    // entity instance, a string that ends inside an escape, an entity the schema does not have.
    std::vector<std::string> passedOver;
    std::size_t referenceDepth = 0;  // the longest chain of references
};

// False, with the reason in *error, for a file that cannot be read, is empty, is not an IFC file,
// is truncated, names a schema other than IFC2X3 and IFC4, holds no entity that can be read, nests
// its references deeper than MaxReferenceDepth, or holds no project. Entities that cannot be read
// are passed over (ReadReport::passedOver) and the others read. A product whose geometry gives no
// point has the box of its placement's origin (a point); one without placement either has no box.
//
// Any thread; reads run one at a time in the process (IFC++'s geometry conversion keeps global
// state), so a second read waits for the first.
bool ReadIfcFile(const std::string& path, Model* model, std::string* error, ReadReport* report = nullptr);

// The same for a file's whole text (which is consumed).
bool ReadIfcText(std::string text, Model* model, std::string* error, ReadReport* report = nullptr);

}  // namespace Emulator::Ifc
