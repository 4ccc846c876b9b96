// The project as the drawing engine's scene, and the views the host draws of it.
#include "Project/ProjectScene.hpp"

namespace Emulator {

namespace {

// Leaves `highlighted` at the shape's own default. ProjectScene uses the shape as it is, while Add
// sets the flag for the host's views.
Drawing::Shape ShapeOf(const Element& element)
{
    Drawing::Shape shape;
    shape.xMin = element.box.xMin;
    shape.yMin = element.box.yMin;
    shape.zMin = element.box.zMin;
    shape.xMax = element.box.xMax;
    shape.yMax = element.box.yMax;
    shape.zMax = element.box.zMax;
    shape.label = element.id.ToUtf8();
    shape.kind = element.typeName;
    // A slab's, roof's or zone's own outline; the others (and polygon elements without one) are
    // drawn as their box's rectangle.
    for (const API_Coord& point : element.polygon)
        shape.outline.push_back({point.x, point.y});
    return shape;
}

// Pushes the shape and its element's GUID together, so entry i of `drawing->elements` names shape
// i of the scene. Adding to one list without the other would shift every later shape onto the
// wrong element.
void Add(const Element& element, const std::unordered_set<API_Guid>& highlighted, ProjectDrawing* drawing)
{
    Drawing::Shape shape = ShapeOf(element);
    shape.highlighted = highlighted.count(element.guid) != 0;
    drawing->scene.shapes.push_back(std::move(shape));
    drawing->elements.push_back(element.guid);
}

}  // namespace

Drawing::Scene ProjectScene(const Project& project, SceneElements which)
{
    Drawing::Scene scene;
    scene.shapes.reserve(project.elements.size());
    for (const Element& element : project.elements) {
        if (!element.has3D || (which == SceneElements::ShownIn3D && !element.shownIn3D))
            continue;
        scene.shapes.push_back(ShapeOf(element));
    }
    return scene;
}

ProjectDrawing FloorPlanDrawing(const Project& project, Int32 storey, const std::unordered_set<API_Guid>& highlighted)
{
    const std::vector<Storey> storeys = StoreysOf(project);
    // A position outside the list falls back to the first storey. StoreysOf gives at least one
    // storey, so the indexing below stays in range.
    if (storey < 0 || std::size_t(storey) >= storeys.size())
        storey = 0;
    // With storey 1 at 3.0 m the plan cuts at 4.1 m.
    const double cut = storeys[std::size_t(storey)].level + FloorPlanCutHeight;
    ProjectDrawing drawing;
    drawing.view = Drawing::FloorPlanView(cut);
    for (const Element& element : project.elements) {
        if (!element.has3D)
            continue;
        const Int32 home = HomeStorey(storeys, element);
        // A wall of storey 0 from 0 to 6 m is cut at 4.1 m and so also shows on storey 1; one
        // ending exactly at 4.1 m does not, as the top is exclusive.
        const bool reachesThrough = home < storey && element.box.zMin <= cut && cut < element.box.zMax;
        if (home == storey || reachesThrough)
            Add(element, highlighted, &drawing);
    }
    return drawing;
}

ProjectDrawing SectionDrawing(const Project& project, const std::unordered_set<API_Guid>& highlighted)
{
    ProjectDrawing drawing;
    if (project.section) {
        const SectionMarker& marker = *project.section;
        drawing.view = Drawing::SectionView(Drawing::SectionLine{Drawing::Point2{marker.start.x, marker.start.y},
                                                                 Drawing::Point2{marker.end.x, marker.end.y}});
    } else {
        drawing.view = Drawing::SectionView();
    }
    // Elements hidden in the 3D window are still cut here; only ModelDrawing leaves them out.
    for (const Element& element : project.elements) {
        if (element.has3D)
            Add(element, highlighted, &drawing);
    }
    return drawing;
}

ProjectDrawing ModelDrawing(const Project& project, const Drawing::Camera& camera,
                            const std::unordered_set<API_Guid>& highlighted)
{
    ProjectDrawing drawing;
    drawing.view = Drawing::ModelView(camera);
    for (const Element& element : project.elements) {
        if (element.has3D && element.shownIn3D)
            Add(element, highlighted, &drawing);
    }
    return drawing;
}

}  // namespace Emulator
