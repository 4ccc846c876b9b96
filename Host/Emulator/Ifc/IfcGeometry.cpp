// Boxes from IFC++'s geometry converter (Carve), product by product: each product's meshes are
// made, measured in the project's coordinates and let go before the next, so memory holds one
// product's geometry at a time. Footprints from the profiles of extruded bodies.
#include "IfcGeometry.hpp"

#include "IfcPlusPlus.hpp"

#include <ifcpp/IFC4/include/IfcDirection.h>
#include <ifcpp/IFC4/include/IfcExtrudedAreaSolid.h>
#include <ifcpp/IFC4/include/IfcLabel.h>
#include <ifcpp/IFC4/include/IfcProduct.h>
#include <ifcpp/IFC4/include/IfcProductRepresentation.h>
#include <ifcpp/IFC4/include/IfcRepresentation.h>
#include <ifcpp/geometry/Carve/GeometryConverter.h>

#include <algorithm>
#include <cmath>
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

// The body's one extruded solid; null when the body is anything else.
shared_ptr<IfcExtrudedAreaSolid> OneExtrusion(const shared_ptr<IfcProduct>& product)
{
    shared_ptr<IfcExtrudedAreaSolid> solid;
    if (!product->m_Representation)
        return solid;
    for (const shared_ptr<IfcRepresentation>& representation : product->m_Representation->m_Representations) {
        if (!representation || !IsBody(representation))
            continue;
        for (const shared_ptr<IfcRepresentationItem>& item : representation->m_Items) {
            shared_ptr<IfcExtrudedAreaSolid> extrusion = dynamic_pointer_cast<IfcExtrudedAreaSolid>(item);
            if (!extrusion || solid)
                return nullptr;
            solid = extrusion;
        }
    }
    return solid;
}

// Twice the area the outline encloses, by its sign its sense.
double TwiceArea(const std::vector<Point2D>& outline)
{
    double area = 0.0;
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const Point2D& a = outline[i];
        const Point2D& b = outline[(i + 1) % outline.size()];
        area += a.x * b.y - b.x * a.y;
    }
    return area;
}

// The plan outline of a body that is one solid extruded vertically: its profile's outer loop in
// the project's coordinates (seen from above a vertical extrusion covers its profile's plan).
std::vector<Point2D> Footprint(RepresentationConverter& representations, const shared_ptr<IfcProduct>& product,
                               const carve::math::Matrix& matrix)
{
    shared_ptr<IfcExtrudedAreaSolid> solid = OneExtrusion(product);
    if (!solid || !solid->m_SweptArea || !solid->m_ExtrudedDirection ||
        solid->m_ExtrudedDirection->m_DirectionRatios.size() != 3)
        return {};
    carve::math::Matrix placed = matrix;
    if (solid->m_Position) {
        shared_ptr<TransformData> position;
        representations.getPlacementConverter()->convertIfcAxis2Placement3D(solid->m_Position, position);
        if (position)
            placed = matrix * position->m_matrix;
    }
    double ratios[3];
    for (std::size_t i = 0; i < 3; ++i) {
        const shared_ptr<IfcReal>& ratio = solid->m_ExtrudedDirection->m_DirectionRatios[i];
        if (!ratio)
            return {};
        ratios[i] = ratio->m_value;
    }
    const carve::geom::vector<3> origin = placed * carve::geom::VECTOR(0.0, 0.0, 0.0);
    const carve::geom::vector<3> direction = placed * carve::geom::VECTOR(ratios[0], ratios[1], ratios[2]) - origin;
    if (!(std::abs(direction.z) > 0.0) || std::hypot(direction.x, direction.y) > 1e-9 * std::abs(direction.z))
        return {};

    shared_ptr<ProfileConverter> profile = representations.getProfileCache()->getProfileConverter(solid->m_SweptArea);
    if (!profile || profile->getCoordinates().empty())
        return {};
    std::vector<Point2D> outline;
    for (const carve::geom::vector<2>& point : profile->getCoordinates().front()) {
        const carve::geom::vector<3> world = placed * carve::geom::VECTOR(point.x, point.y, 0.0);
        const Point2D planned{world.x, world.y};
        if (!outline.empty() && outline.back().x == planned.x && outline.back().y == planned.y)
            continue;
        outline.push_back(planned);
    }
    if (outline.size() > 1 && outline.front().x == outline.back().x && outline.front().y == outline.back().y)
        outline.pop_back();
    if (outline.size() < 3 || TwiceArea(outline) == 0.0)
        return {};
    return outline;
}

std::optional<Box> ProductBox(GeometryConverter& converter, const shared_ptr<IfcProduct>& product,
                              MessageCollector& messages, std::vector<Point2D>* footprint)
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
    try {
        *footprint = Footprint(representations, product, matrix);
    } catch (const BuildingException& e) {
        messages.Add(product->m_entity_id, e.what());
    } catch (const carve::exception& e) {
        messages.Add(product->m_entity_id, e.str());
    } catch (const std::exception& e) {
        messages.Add(product->m_entity_id, e.what());
    }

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

std::vector<ProductShape> ComputeShapes(shared_ptr<BuildingModel> model,
                                        const std::vector<shared_ptr<IfcProduct>>& products,
                                        std::vector<std::string>* warnings)
{
    GeometryConverter converter(model);
    // The converter makes itself the model's message target (and so its unit converter's); the
    // model outlives it, so the target is taken back on every way out, or a later message of the
    // model would reach a converter that is gone.
    struct TargetBack {
        BuildingModel& model;
        ~TargetBack() { model.setMessageTarget(nullptr); }
    } targetBack{*model};
    MessageCollector messages(warnings);
    messages.Attach(converter);
    // As IFC++'s own conversion of a whole model does: Carve's tolerance follows the file's unit.
    double metresPerUnit = 1.0;
    if (model->getUnitConverter())
        metresPerUnit = model->getUnitConverter()->getLengthInMeterFactor();
    carve::setEpsilon(1.5e-05 * metresPerUnit);

    std::vector<ProductShape> shapes(products.size());
    for (std::size_t i = 0; i < products.size(); ++i) {
        try {
            shapes[i].box = ProductBox(converter, products[i], messages, &shapes[i].footprint);
        } catch (const std::exception& e) {
            // The placement itself could not be read.
            shapes[i] = ProductShape();
            messages.Add(products[i]->m_entity_id, e.what());
        }
    }
    converter.clearInputCache();
    messages.Close();
    return shapes;
}

}  // namespace Emulator::Ifc
