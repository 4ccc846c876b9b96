// Storeys of read IFC files: their heights and names, and which storey each product is in.
#include "IfcStoreys.hpp"

#include "IfcGeometry.hpp"

#include <ifcpp/IFC4/include/IfcBuildingStorey.h>
#include <ifcpp/IFC4/include/IfcLengthMeasure.h>
#include <ifcpp/IFC4/include/IfcObjectDefinition.h>
#include <ifcpp/IFC4/include/IfcProduct.h>
#include <ifcpp/IFC4/include/IfcRelAggregates.h>
#include <ifcpp/IFC4/include/IfcRelContainedInSpatialStructure.h>
#include <ifcpp/IFC4/include/IfcSpatialElement.h>
#include <ifcpp/model/UnitConverter.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <unordered_map>

namespace Emulator::Ifc {

namespace {

// Storeys closer than this (metres) are one.
constexpr double SameHeight = 1e-6;
// Parts of parts of ...: deeper chains (or cycles, in a broken file) are not followed.
constexpr int MaxPartDepth = 32;

// Where each instance lies in the spatial structure: the structure it is contained in and the
// whole it is a part of, by entity id.
struct Structure {
    // Both maps go from the id of the lower instance to the id of the one above it. They are
    // filled with emplace, so when two relations name the same instance the first one met stays
    // and the later one is ignored.
    std::unordered_map<int, int> containedIn;
    std::unordered_map<int, int> partOf;
};

// One pass over the file's entities turns the two kinds of relation round, from "whole lists its
// parts" to "part knows its whole", so that StoreyOf can climb by plain lookups. Relations without
// a relating object, and empty entries in their lists, are skipped.
Structure ReadStructure(const shared_ptr<BuildingModel>& building)
{
    Structure structure;
    for (const auto& entry : building->getMapIfcEntities()) {
        if (auto contained = dynamic_pointer_cast<IfcRelContainedInSpatialStructure>(entry.second)) {
            if (!contained->m_RelatingStructure)
                continue;
            for (const shared_ptr<IfcProduct>& element : contained->m_RelatedElements) {
                if (element)
                    structure.containedIn.emplace(element->m_entity_id, contained->m_RelatingStructure->m_entity_id);
            }
        } else if (auto aggregates = dynamic_pointer_cast<IfcRelAggregates>(entry.second)) {
            if (!aggregates->m_RelatingObject)
                continue;
            for (const shared_ptr<IfcObjectDefinition>& part : aggregates->m_RelatedObjects) {
                if (part)
                    structure.partOf.emplace(part->m_entity_id, aggregates->m_RelatingObject->m_entity_id);
            }
        }
    }
    return structure;
}

// The storey (a position) of instance `id`, or -1.
long StoreyOf(int id, const Structure& structure, const std::unordered_map<int, std::size_t>& storeyOfEntity)
{
    // Climbs one step a turn until the id is a known storey. A chair contained in a space that is
    // part of a storey takes three turns: the chair's id, the space's, the storey's. Containment
    // goes before aggregation, and a chain that ends or outlasts MaxPartDepth gives -1.
    for (int depth = 0; depth < MaxPartDepth; ++depth) {
        const auto storey = storeyOfEntity.find(id);
        if (storey != storeyOfEntity.end())
            return long(storey->second);
        const auto contained = structure.containedIn.find(id);
        if (contained != structure.containedIn.end()) {
            id = contained->second;  // a storey, or a space (or another structure) to look further up
            continue;
        }
        const auto whole = structure.partOf.find(id);
        if (whole == structure.partOf.end())
            return -1;
        id = whole->second;
    }
    return -1;
}

}  // namespace

// Storeys are collected, given a height, sorted and merged first, because the products can be
// assigned only once each storey entity has its final position in model->storeys.
void ReadStoreys(const shared_ptr<BuildingModel>& building, const std::vector<shared_ptr<IfcProduct>>& products,
                 const std::function<std::string(const shared_ptr<IfcRoot>&)>& nameOf, Model* model,
                 std::vector<std::string>* warnings)
{
    std::vector<shared_ptr<IfcBuildingStorey>> found;
    for (const auto& entry : building->getMapIfcEntities()) {
        if (auto storey = dynamic_pointer_cast<IfcBuildingStorey>(entry.second))
            found.push_back(storey);
    }
    // Order by id makes the result independent of the map's order. With the stable sort below,
    // storeys at exactly one height stay in id order, so the lowest id names the merged storey.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a->m_entity_id < b->m_entity_id; });
    const std::vector<shared_ptr<IfcProduct>> placed(found.begin(), found.end());
    const std::vector<ProductShape> shapes = ComputeShapes(building, placed, warnings);
    double metresPerUnit = 1.0;
    // The Elevation attribute is in the file's length unit: 3000 in a millimetre file is 3000 *
    // 0.001 = 3.0 metres. Without a converter the value is taken as metres.
    if (building->getUnitConverter())
        metresPerUnit = building->getUnitConverter()->getLengthInMeterFactor();

    struct Read {
        shared_ptr<IfcBuildingStorey> storey;
        double elevation;
    };
    std::vector<Read> read;
    for (std::size_t i = 0; i < found.size(); ++i) {
        double elevation = 0.0;
        if (shapes[i].box)
            elevation = shapes[i].box->zMin;
        else if (found[i]->m_Elevation)
            elevation = found[i]->m_Elevation->m_value * metresPerUnit;
        // A NaN would break the ordering that the sort relies on. A storey dropped here is missing
        // from storeyOfEntity too, so StoreyOf climbs past it.
        if (std::isfinite(elevation))
            read.push_back({found[i], elevation});
    }
    std::stable_sort(read.begin(), read.end(), [](const Read& a, const Read& b) { return a.elevation < b.elevation; });

    std::unordered_map<int, std::size_t> storeyOfEntity;
    model->storeys.clear();
    for (const Read& storey : read) {
        // The comparison is with the last storey kept, not the last one read: heights 0, 0.0000008
        // and 0.0000016 give two storeys, since the third is more than SameHeight above the first.
        if (model->storeys.empty() || storey.elevation - model->storeys.back().elevation > SameHeight)
            model->storeys.push_back(Storey{nameOf(storey.storey), storey.elevation});
        // Merged storeys share one position, so products of either entity end up in the same
        // storey.
        storeyOfEntity[storey.storey->m_entity_id] = model->storeys.size() - 1;
    }

    const Structure structure = ReadStructure(building);
    // The two lists are matched by position; the second bound keeps the index inside the model if
    // it holds fewer products.
    for (std::size_t i = 0; i < products.size() && i < model->products.size(); ++i) {
        const long storey = StoreyOf(products[i]->m_entity_id, structure, storeyOfEntity);
        if (storey >= 0)
            model->products[i].storey = std::size_t(storey);
        else
            model->products[i].storey.reset();
    }
}

}  // namespace Emulator::Ifc
