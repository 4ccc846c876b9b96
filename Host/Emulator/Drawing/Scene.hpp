// The plain scene the drawing engine draws: labelled axis-aligned boxes in model units.
#pragma once

#include <string>
#include <vector>

namespace Drawing {

struct Point3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// One box of the model, e.g. one element with 3D information.
struct Shape {
    double xMin = 0.0;
    double yMin = 0.0;
    double zMin = 0.0;
    double xMax = 0.0;
    double yMax = 0.0;
    double zMax = 0.0;
    // Drawn beside the outline (UTF-8; invalid bytes become U+FFFD, control characters spaces).
    std::string label;
    // Chooses the colour and, in DXF drawings, the layer: the host's element type name ("Wall",
    // "Slab", "Column", "Beam", "Window", "Door", "Object", "Roof", "Zone", "Stair"); any other
    // text is drawn in a neutral grey.
    std::string kind;
};

// Shapes in drawing order where two overlap at the same height or depth.
struct Scene {
    std::vector<Shape> shapes;
};

// Coordinates beyond this (in model units) are refused: differences between them stay exact
// enough for drawing, and every writer can print them.
constexpr double MaxCoordinate = 1.0e9;

}  // namespace Drawing
