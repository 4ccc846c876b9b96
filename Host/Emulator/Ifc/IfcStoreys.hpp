// The storeys of a model that IFC++ has read, and the storey each product is in. Inside the
// library only.
#pragma once

#include "IfcModel.hpp"

#include <ifcpp/model/BuildingModel.h>

#include <functional>
#include <string>
#include <vector>

class IfcProduct;
class IfcRoot;

namespace Emulator::Ifc {

// Fills model->storeys from the file's IfcBuildingStorey instances (each at the height of its
// placement, else of its Elevation; storeys at one height are one) and the storey of each of
// `products` (model->products, in the same order): the storey an IfcRelContainedInSpatialStructure
// puts it in, directly or through the space it is contained in, or the storey of the product or
// storey it is a part of (IfcRelAggregates). `nameOf` answers an instance's name. The caller
// holds IfcPlusPlusReadLock().
void ReadStoreys(const shared_ptr<BuildingModel>& building, const std::vector<shared_ptr<IfcProduct>>& products,
                 const std::function<std::string(const shared_ptr<IfcRoot>&)>& nameOf, Model* model,
                 std::vector<std::string>* warnings);

}  // namespace Emulator::Ifc
