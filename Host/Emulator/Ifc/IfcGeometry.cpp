// Boxes from IFC++'s geometry converter (Carve), product by product: each product's meshes are
// made, measured in the project's coordinates and let go before the next, so memory holds one
// product's geometry at a time.
#include "IfcGeometry.hpp"

#include "IfcPlusPlus.hpp"

#include <ifcpp/IFC4/include/IfcLabel.h>
#include <ifcpp/IFC4/include/IfcProduct.h>
#include <ifcpp/IFC4/include/IfcProductRepresentation.h>
#include <ifcpp/IFC4/include/IfcRepresentation.h>
#include <ifcpp/geometry/Carve/GeometryConverter.h>

#include <algorithm>
#include <unordered_set>

namespace Emulator::Ifc {

namespace {

// Grows a box point by point.
class BoxBuilder {
public:
    void Add(const carve::geom::vector<3>& point)
    {
        if (!any) {
            box = Box{point.x, point.y, point.z, point.x, point.y, point.z};
            any = true;
            return;
        }
        box.xMin = std::min(box.xMin, point.x);
        box.yMin = std::min(box.yMin, point.y);
        box.zMin = std::min(box.zMin, point.z);
        box.xMax = std::max(box.xMax, point.x);
        box.yMax = std::max(box.yMax, point.y);
        box.zMax = std::max(box.zMax, point.z);
    }
    bool Any() const { return any; }
    const Box& Get() const { return box; }

private:
    Box box;
    bool any = false;
};

void AddMeshSets(const std::vector<shared_ptr<carve::mesh::MeshSet<3>>>& meshSets, const carve::math::Matrix& matrix,
                 BoxBuilder& builder)
{
    for (const shared_ptr<carve::mesh::MeshSet<3>>& meshSet : meshSets) {
        if (!meshSet)
            continue;
        for (const carve::mesh::Vertex<3>& vertex : meshSet->vertex_storage)
            builder.Add(matrix * vertex.v);
    }
}

// Every point of the representation's items, in the project's coordinates.
void AddRepresentation(const RepresentationData& representation, const carve::math::Matrix& matrix, BoxBuilder& builder)
{
    for (const shared_ptr<ItemShapeData>& item : representation.m_vec_item_data) {
        if (!item)
            continue;
        AddMeshSets(item->m_meshsets, matrix, builder);
        AddMeshSets(item->m_meshsets_open, matrix, builder);
        for (const shared_ptr<carve::input::PolylineSetData>& polyline : item->m_polylines) {
            if (polyline) {
                for (const carve::geom::vector<3>& point : polyline->points)
                    builder.Add(matrix * point);
            }
        }
        for (const shared_ptr<carve::input::VertexData>& vertices : item->getVertexPoints()) {
            if (vertices) {
                for (const carve::geom::vector<3>& point : vertices->points)
                    builder.Add(matrix * point);
            }
        }
    }
}

bool IsBody(const shared_ptr<IfcRepresentation>& representation)
{
    return representation->m_RepresentationIdentifier && representation->m_RepresentationIdentifier->m_value == L"Body";
}

// One representation's points; what IFC++ cannot convert is passed over with a warning.
void ConvertRepresentation(RepresentationConverter& converter, const shared_ptr<IfcRepresentation>& representation,
                           const carve::math::Matrix& matrix, BoxBuilder& builder, MessageCollector& messages)
{
    try {
        shared_ptr<RepresentationData> data = std::make_shared<RepresentationData>();
        converter.convertIfcRepresentation(representation, data);
        AddRepresentation(*data, matrix, builder);
    } catch (const BuildingException& e) {
        messages.Add(representation->m_entity_id, e.what());
    } catch (const carve::exception& e) {
        messages.Add(representation->m_entity_id, e.str());
    } catch (const std::exception& e) {
        messages.Add(representation->m_entity_id, e.what());
    }
}

std::optional<Box> ProductBox(GeometryConverter& converter, const shared_ptr<IfcProduct>& product,
                              MessageCollector& messages)
{
    RepresentationConverter& representations = *converter.getRepresentationConverter();
    shared_ptr<ProductShapeData> shape = std::make_shared<ProductShapeData>(product->m_entity_id);
    shape->m_ifc_object_definition = product;
    if (product->m_ObjectPlacement) {
        std::unordered_set<IfcObjectPlacement*> applied;
        representations.getPlacementConverter()->convertIfcObjectPlacement(product->m_ObjectPlacement, shape, applied,
                                                                           false);
    }
    const carve::math::Matrix matrix = shape->getTransform();

    BoxBuilder body;
    BoxBuilder other;
    if (product->m_Representation) {
        for (const shared_ptr<IfcRepresentation>& representation : product->m_Representation->m_Representations) {
            if (representation)
                ConvertRepresentation(representations, representation, matrix, IsBody(representation) ? body : other,
                                      messages);
        }
    }
    if (body.Any())
        return body.Get();
    if (other.Any())
        return other.Get();
    if (product->m_ObjectPlacement) {
        BoxBuilder origin;
        origin.Add(matrix * carve::geom::VECTOR(0.0, 0.0, 0.0));
        return origin.Get();
    }
    return std::nullopt;
}

}  // namespace

std::vector<std::optional<Box>> ComputeBoxes(shared_ptr<BuildingModel> model,
                                             const std::vector<shared_ptr<IfcProduct>>& products,
                                             std::vector<std::string>* warnings)
{
    GeometryConverter converter(model);
    MessageCollector messages(warnings);
    messages.Attach(converter);
    // As IFC++'s own conversion of a whole model does: Carve's tolerance follows the file's unit.
    double metresPerUnit = 1.0;
    if (model->getUnitConverter())
        metresPerUnit = model->getUnitConverter()->getLengthInMeterFactor();
    carve::setEpsilon(1.5e-05 * metresPerUnit);

    std::vector<std::optional<Box>> boxes;
    boxes.reserve(products.size());
    for (const shared_ptr<IfcProduct>& product : products) {
        try {
            boxes.push_back(ProductBox(converter, product, messages));
        } catch (const std::exception& e) {
            // The placement itself could not be read.
            boxes.push_back(std::nullopt);
            messages.Add(product->m_entity_id, e.what());
        }
    }
    converter.clearInputCache();
    messages.Close();
    return boxes;
}

}  // namespace Emulator::Ifc
