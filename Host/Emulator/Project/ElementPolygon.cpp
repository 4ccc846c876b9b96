// The polygons of polygon elements: which types have one, the box's rectangle that stands in for
// one not given, and what makes a list of points no polygon.
#include "Project/Project.hpp"

#include <cmath>

namespace Emulator {

bool HasPolygon(API_ElemTypeID type)
{
    return type == API_SlabID || type == API_RoofID || type == API_ZoneID;
}

std::vector<API_Coord> PolygonOf(const Element& element)
{
    if (!HasPolygon(element.type))
        return {};
    if (!element.polygon.empty())
        return element.polygon;
    const API_Box3D& box = element.box;
    if (!element.has3D || !(box.xMin < box.xMax) || !(box.yMin < box.yMax))
        return {};
    return {{box.xMin, box.yMin}, {box.xMax, box.yMin}, {box.xMax, box.yMax}, {box.xMin, box.yMax}};
}

std::string PolygonFault(const std::vector<API_Coord>& points)
{
    if (points.size() < 3)
        return "a polygon needs at least 3 points, not " + std::to_string(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y))
            return "point " + std::to_string(i) + " is not a finite number pair";
    }
    for (std::size_t i = 0; i < points.size(); ++i) {
        const API_Coord& a = points[i];
        const API_Coord& b = points[(i + 1) % points.size()];
        if (a.x == b.x && a.y == b.y) {
            return i + 1 == points.size()
                       ? std::string("the last point repeats the first: the outline closes by itself")
                       : "point " + std::to_string(i + 1) + " repeats the one before it";
        }
    }
    // Twice the signed area (shoelace), measured from the first point to keep it exact enough.
    double area = 0.0;
    for (std::size_t i = 1; i + 1 < points.size(); ++i) {
        area += (points[i].x - points[0].x) * (points[i + 1].y - points[0].y) -
                (points[i + 1].x - points[0].x) * (points[i].y - points[0].y);
    }
    if (area == 0.0)
        return "the points enclose no area";
    return std::string();
}

}  // namespace Emulator
