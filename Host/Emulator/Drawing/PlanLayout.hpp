// Inside the drawing engine: what a floor plan or a section shows and where its labels go. Every
// writer of a 2D view draws from this one layout, so pictures, PDF pages and DXF drawings show the
// same shapes in the same roles and the same labels.
#pragma once

#include "Drawing/Geometry.hpp"

#include <cairo.h>

namespace Drawing::Detail {

// Sizes relative to the area, so a picture, a small page and a huge page look alike (and so lay
// out alike).
struct Measures {
    double lineWidth;
    double largestFont;  // the labels' size, where they fit
    double smallestFont;
};
Measures MeasuresFor(const Rect& area);

// The font of labels, set on `cr` at no size yet, with metrics that do not depend on the surface
// (hinting off), so measuring and drawing agree on every surface.
void UseLabelFont(cairo_t* cr);

// The shapes a 2D view shows, with their roles and outlines in the view's coordinates, in drawing
// order: floor plans the outlines below the cut (lower first), then the cut zones, then the other
// cut shapes (larger footprints first, so a window lies on its wall); sections the shapes beyond
// (farthest first), then the cut ones in the same order.
std::vector<DrawnShape> ViewShapes(const Scene& scene, const View& view);

// The footprint of a shape: its outline, or its box's rectangle.
std::vector<Point2> FootprintOf(const Shape& shape);

struct Layout {
    DrawnView drawn;
    FitTransform fit;  // from the view's coordinates into the area
};

// Lays a checked 2D view out in `area`, measuring label texts with `measure` (any cairo context;
// its font is changed). EmptyScene when the view shows no shape, NoExtent when what it shows
// covers no length.
DrawResult LayOutView(cairo_t* measure, const Scene& scene, const View& view, const Rect& area, Layout* layout);

// The same with a measuring context of its own.
DrawResult LayOutView(const Scene& scene, const View& view, const Rect& area, Layout* layout);

}  // namespace Drawing::Detail
