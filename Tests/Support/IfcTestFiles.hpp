// IFC files that tests make themselves: a chain of placements too deep to follow.
#pragma once

#include <cstddef>
#include <string>

namespace IfcTestFiles {

// A whole IFC4 file: a project and one proxy (GlobalId "3ZYW59sxj8lei475l7EhLU", named "Deep")
// placed at the end of a chain of `placements` IfcLocalPlacement, each relative to the one before
// and 1 mm further along x: the proxy lies at x = `placements` mm.
std::string DeepPlacementIfcText(std::size_t placements);

}  // namespace IfcTestFiles
