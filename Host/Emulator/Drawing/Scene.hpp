// The plain scene the drawing engine draws: labelled axis-aligned boxes in model units, each with
// an optional footprint polygon.
#pragma once

#include <string>
#include <vector>

namespace Drawing {

struct Point2 {
    double x = 0.0;
    double y = 0.0;
};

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
    // The footprint seen from above (model x and y), its corners in order, either way round: at
    // least three when given. Empty: the box's rectangle. Floor plans and sections draw and cut
    // the footprint between the box's heights; 3D views draw the box.
    std::vector<Point2> outline;
    // Drawn in the host's selection colour (a selected element kept highlighted).
    bool highlighted = false;
};

// Shapes in drawing order where two overlap at the same height or depth.
struct Scene {
    std::vector<Shape> shapes;
};

// Coordinates beyond this (in model units) are refused: differences between them stay exact
// enough for drawing, and every writer can print them.
constexpr double MaxCoordinate = 1.0e9;

}  // namespace Drawing
