// The project as the drawing engine's scene: every element with 3D information as its box,
// labelled with its ID text and coloured by its type. The 3D window, the 2D plans, the DWG
// translator and the publisher all draw this one scene.
#pragma once

#include "Drawing/Scene.hpp"
#include "Project/Project.hpp"

namespace Emulator {

enum class SceneElements {
    All,       // every element with 3D information: plans, sections, drawings
    ShownIn3D  // only those the 3D window shows
};

Drawing::Scene ProjectScene(const Project& project, SceneElements which);

}  // namespace Emulator
