// The project as the drawing engine's scene: every element with 3D information as its box,
// labelled with its ID text and coloured by its type. The 3D window, the 2D plans, the DWG
// translator and the publisher all draw from here: the floor plan of a storey, the section along
// the project's line, the 3D view.
#pragma once

#include "Drawing/Drawing.hpp"
#include "Project/Project.hpp"

#include <unordered_set>
#include <vector>

namespace Emulator {

enum class SceneElements {
    All,       // every element with 3D information: plans, sections, drawings
    ShownIn3D  // only those the 3D window shows
};

Drawing::Scene ProjectScene(const Project& project, SceneElements which);

// A view of the project as the host draws it: the scene, the view, and the element of each shape.
struct ProjectDrawing {
    Drawing::Scene scene;
    Drawing::View view;
    std::vector<API_Guid> elements;  // the element of each shape of the scene, in the scene's order
};

// How far above its storey's level the floor plan cuts (the host's usual cut plane).
constexpr double FloorPlanCutHeight = Drawing::DefaultCutHeight;

// The floor plan of a storey (a position in StoreysOf): the elements of that storey, and those of
// lower storeys that reach through its cut plane (a tall wall), cut 1.1 m above its level;
// elements of higher storeys are not in it. `highlighted` elements are drawn highlighted.
ProjectDrawing FloorPlanDrawing(const Project& project, Int32 storey, const std::unordered_set<API_Guid>& highlighted);
// The section: every element, cut along the project's section line (or through the model's
// middle, from west to east, looking north).
ProjectDrawing SectionDrawing(const Project& project, const std::unordered_set<API_Guid>& highlighted);
// The 3D view through a camera: the elements the 3D window shows.
ProjectDrawing ModelDrawing(const Project& project, const Drawing::Camera& camera,
                            const std::unordered_set<API_Guid>& highlighted);

}  // namespace Emulator
