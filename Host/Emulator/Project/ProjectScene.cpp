// The project as the drawing engine's scene.
#include "Project/ProjectScene.hpp"

namespace Emulator {

Drawing::Scene ProjectScene(const Project& project, SceneElements which)
{
    Drawing::Scene scene;
    scene.shapes.reserve(project.elements.size());
    for (const Element& element : project.elements) {
        if (!element.has3D || (which == SceneElements::ShownIn3D && !element.shownIn3D))
            continue;
        Drawing::Shape shape;
        shape.xMin = element.box.xMin;
        shape.yMin = element.box.yMin;
        shape.zMin = element.box.zMin;
        shape.xMax = element.box.xMax;
        shape.yMax = element.box.yMax;
        shape.zMax = element.box.zMax;
        shape.label = element.id.ToUtf8();
        shape.kind = element.typeName;
        scene.shapes.push_back(std::move(shape));
    }
    return scene;
}

}  // namespace Emulator
