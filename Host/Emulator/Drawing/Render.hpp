// Inside the drawing engine: a view of a scene drawn with cairo into a rectangle of a surface.
#pragma once

#include "Drawing/Geometry.hpp"

#include <cairo.h>

#include <mutex>
#include <string>

namespace Drawing::Detail {

struct KindStyle {
    double red, green, blue;  // fill colour, 0 to 1
    int dxfColour;            // AutoCAD colour index of the kind's layer
};
const KindStyle& StyleOf(const std::string& kind);

// Held by every writer for its whole call. cairo, fontconfig and the C library's time zone keep
// caches shared by the whole process, synchronised in ways that checking tools cannot see; the
// host draws on its main thread anyway, so taking turns costs nothing and leaves no doubt.
std::mutex& DrawingLock();

// Draws the view into `area` on a white ground and tells in *drawn what it drew; the scene and
// view must have passed CheckDrawing. Answers what the layout of a 2D view refuses (nothing to
// show) and cairo's failure, if any.
DrawResult RenderView(cairo_t* cr, const Scene& scene, const View& view, const Rect& area, DrawnView* drawn);

}  // namespace Drawing::Detail
