// The boxes and plan outlines of products of a model that IFC++ has read. Inside the library only: IFC++'s geometry
// headers take half a minute to compile, so they stay in IfcGeometry.cpp.
#pragma once

#include "IfcModel.hpp"

#include <ifcpp/model/BuildingModel.h>

#include <optional>
#include <string>
#include <vector>

class IfcProduct;

namespace Emulator::Ifc {

struct ProductShape {
    std::optional<Box> box;
    std::vector<Point2D> footprint;  // empty: the shape has no outline of its own
};

// One shape per product, in metres in the project's coordinates. The box: of its "Body"
// representations when they give points, else of all its representations, else its placement's
// origin; none for a product with neither geometry nor placement. Openings are not cut (they do
// not change a box). The footprint: the outer outline of the profile of a body that is one solid
// extruded straight up (or down); empty for every other body.
// The caller holds IfcPlusPlusReadLock().
std::vector<ProductShape> ComputeShapes(shared_ptr<BuildingModel> model,
                                        const std::vector<shared_ptr<IfcProduct>>& products,
                                        std::vector<std::string>* warnings);

}  // namespace Emulator::Ifc
