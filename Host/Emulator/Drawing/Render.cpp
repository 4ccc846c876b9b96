// Drawing a view with cairo: outlines and labels of 2D views, shaded faces and edges of 3D views.
#include "Drawing/Render.hpp"
#include "Drawing/PlanLayout.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numeric>

namespace Drawing::Detail {

namespace {

struct NamedStyle {
    const char* kind;
    KindStyle style;
};

const NamedStyle Styles[] = {
    {"Wall", {0.62, 0.64, 0.70, 8}},   {"Slab", {0.80, 0.77, 0.68, 9}},   {"Column", {0.50, 0.52, 0.58, 250}},
    {"Beam", {0.70, 0.58, 0.45, 42}},  {"Window", {0.55, 0.78, 0.93, 4}}, {"Door", {0.78, 0.55, 0.32, 30}},
    {"Object", {0.60, 0.80, 0.55, 3}}, {"Roof", {0.82, 0.42, 0.36, 1}},   {"Zone", {0.95, 0.88, 0.52, 2}},
    {"Stair", {0.70, 0.63, 0.82, 6}},
};
const KindStyle OtherStyle{0.75, 0.75, 0.75, 7};

// Shading of the box faces in FacesOf's order (top, bottom, south, north, west, east): a light
// from above, slightly from the south-east.
const double FaceShade[] = {1.0, 0.55, 0.86, 0.68, 0.74, 0.93};

const double InkGrey = 0.15;
// The host's selection colour.
const KindStyle HighlightStyle{0.10, 0.45, 0.95, 5};

// Kinds whose cut is hatched, as plans draw load-bearing construction.
bool Hatched(const std::string& kind)
{
    return kind == "Wall" || kind == "Column" || kind == "Beam" || kind == "Slab" || kind == "Roof";
}

void Fill(cairo_t* cr, const KindStyle& style, double shade, double alpha)
{
    cairo_set_source_rgba(cr, style.red * shade, style.green * shade, style.blue * shade, alpha);
    cairo_fill_preserve(cr);
}

void Stroke(cairo_t* cr, double width, double grey = InkGrey)
{
    cairo_set_source_rgb(cr, grey, grey, grey);
    cairo_set_line_width(cr, width);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    cairo_stroke(cr);
}

void PathOf(cairo_t* cr, const DrawnShape& shape, const FitTransform& fit)
{
    const Vec2 first = fit.Apply(shape.outline[0].x, shape.outline[0].y);
    cairo_move_to(cr, first.x, first.y);
    for (std::size_t i = 1; i < shape.outline.size(); ++i) {
        const Vec2 p = fit.Apply(shape.outline[i].x, shape.outline[i].y);
        cairo_line_to(cr, p.x, p.y);
    }
    cairo_close_path(cr);
}

// Diagonal lines across the current path's inside (the path is kept).
void Hatch(cairo_t* cr, double spacing, double lineWidth)
{
    // A hatch of more lines than this would be a grey fill anyway.
    constexpr int MaxHatchLines = 400;
    double x0, y0, x1, y1;
    cairo_path_extents(cr, &x0, &y0, &x1, &y1);
    const double reach = (x1 - x0) + (y1 - y0);
    if (!(reach > spacing * 2.0))
        return;
    spacing = std::max(spacing, reach / MaxHatchLines);
    cairo_save(cr);
    cairo_clip_preserve(cr);
    cairo_new_path(cr);
    for (double d = spacing * 0.5; d < reach; d += spacing) {
        cairo_move_to(cr, x0 + d, y0);
        cairo_line_to(cr, x0 + d - (y1 - y0), y1);
    }
    cairo_set_source_rgba(cr, InkGrey, InkGrey, InkGrey, 0.55);
    cairo_set_line_width(cr, lineWidth);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void DrawShape2D(cairo_t* cr, const Scene& scene, const DrawnShape& drawn, const FitTransform& fit,
                 const Measures& measures)
{
    const Shape& shape = scene.shapes[drawn.shape];
    const KindStyle& style = StyleOf(shape.kind);
    const double thin = measures.lineWidth * 0.6;
    // Each step below uses the path up: fills keep it, the hatch and strokes end it.
    PathOf(cr, drawn, fit);
    double outlineWidth = thin;
    double outlineGrey = 0.35;
    switch (drawn.role) {
    case Role::Cut:
        if (shape.kind == "Zone") {
            Fill(cr, style, 1.0, 0.35);
            outlineGrey = InkGrey;
            break;
        }
        Fill(cr, style, 0.85, 1.0);
        if (Hatched(shape.kind)) {
            Hatch(cr, measures.lineWidth * 4.0, thin * 0.8);
            PathOf(cr, drawn, fit);
        }
        outlineWidth = measures.lineWidth * 2.0;
        outlineGrey = InkGrey;
        break;
    case Role::Beyond:
        // Opaque, so that what is nearer hides what lies farther.
        cairo_set_source_rgb(cr, 1.0 - (1.0 - style.red) * 0.3, 1.0 - (1.0 - style.green) * 0.3,
                             1.0 - (1.0 - style.blue) * 0.3);
        cairo_fill_preserve(cr);
        break;
    case Role::Below:
    case Role::Model:
        break;
    }
    if (drawn.highlighted) {
        Fill(cr, HighlightStyle, 1.0, 0.35);
        cairo_set_source_rgb(cr, HighlightStyle.red, HighlightStyle.green, HighlightStyle.blue);
        cairo_set_line_width(cr, std::max(outlineWidth, measures.lineWidth * 1.5));
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
        cairo_stroke(cr);
        return;
    }
    Stroke(cr, outlineWidth, outlineGrey);
}

DrawResult Render2D(cairo_t* cr, const Scene& scene, const View& view, const Rect& area, DrawnView* drawn)
{
    Layout layout;
    if (DrawResult result = LayOutView(scene, view, area, &layout); !result)
        return result;
    const Measures measures = MeasuresFor(area);
    for (const DrawnShape& shape : layout.drawn.shapes)
        DrawShape2D(cr, scene, shape, layout.fit, measures);

    // Each label on a light ground of its own, readable on hatches and fills.
    UseLabelFont(cr);
    for (const PlacedLabel& label : layout.drawn.labels) {
        cairo_rectangle(cr, label.left, label.top, label.width, label.height);
        cairo_set_source_rgba(cr, 1.0, 1.0, 1.0, 0.8);
        cairo_fill(cr);
        cairo_set_font_size(cr, label.fontSize);
        cairo_font_extents_t font;
        cairo_font_extents(cr, &font);
        cairo_set_source_rgb(cr, 0.0, 0.0, 0.0);
        cairo_move_to(cr, label.left, label.top + font.ascent);
        cairo_show_text(cr, label.text.c_str());
    }
    *drawn = std::move(layout.drawn);
    return DrawResult();
}

// A face to draw, with its place in the painter's order.
struct DrawnFace {
    double depth;  // larger is drawn earlier
    int level;     // at equal depth, lower is drawn earlier
    const KindStyle* style;
    double shade;
    std::vector<Vec2> points;
    // The face's plane and its rectangle in that plane, for faces lying on larger ones.
    int plane;  // the normal's axis (0 to 2) and side (+3 for positive)
    double offset;
    double minU, minV, maxU, maxV;
};

// A face lying within a larger face of the same plane (a window in its wall, a door in its
// opening) has no depth of its own to the painter: it is drawn right after the face it lies on.
// Planes shared by very many faces (a grid of equal boxes) are left to the depth order.
void PlaceFacesOnTheirPlanes(std::vector<DrawnFace>* faces)
{
    constexpr std::size_t MaxFacesCompared = 64;
    std::map<std::pair<int, double>, std::vector<std::size_t>> planes;
    for (std::size_t i = 0; i < faces->size(); ++i)
        planes[{(*faces)[i].plane, (*faces)[i].offset}].push_back(i);
    for (auto& entry : planes) {
        std::vector<std::size_t>& members = entry.second;
        if (members.size() < 2 || members.size() > MaxFacesCompared)
            continue;
        const auto area = [&](std::size_t i) {
            const DrawnFace& f = (*faces)[i];
            return (f.maxU - f.minU) * (f.maxV - f.minV);
        };
        std::stable_sort(members.begin(), members.end(),
                         [&](std::size_t a, std::size_t b) { return area(a) > area(b); });
        for (std::size_t k = 1; k < members.size(); ++k) {
            DrawnFace& inner = (*faces)[members[k]];
            // The smallest larger face holding it, so nested faces keep their nesting.
            for (std::size_t j = k; j-- > 0;) {
                const DrawnFace& outer = (*faces)[members[j]];
                if (outer.minU <= inner.minU && outer.minV <= inner.minV && outer.maxU >= inner.maxU &&
                    outer.maxV >= inner.maxV && area(members[j]) > area(members[k])) {
                    inner.depth = outer.depth;
                    inner.level = outer.level + 1;
                    break;
                }
            }
        }
    }
}

// For each shape, the smallest other box that holds it whole (a window in its wall), or -1. The
// faces of a held box that lie inside its holder are hidden by it. The search is bounded: past
// the budget, the remaining shapes count as held by none.
std::vector<long> FindHolders(const Scene& scene)
{
    constexpr std::size_t Budget = 20000000;
    const std::vector<Shape>& shapes = scene.shapes;
    const auto volume = [&](std::size_t i) {
        const Shape& s = shapes[i];
        return (s.xMax - s.xMin) * (s.yMax - s.yMin) * (s.zMax - s.zMin);
    };
    const auto holds = [&](std::size_t a, std::size_t b) {
        const Shape& o = shapes[a];
        const Shape& i = shapes[b];
        return o.xMin <= i.xMin && o.yMin <= i.yMin && o.zMin <= i.zMin && o.xMax >= i.xMax && o.yMax >= i.yMax &&
               o.zMax >= i.zMax;
    };
    std::vector<std::size_t> byStart(shapes.size());
    std::iota(byStart.begin(), byStart.end(), 0);
    std::stable_sort(byStart.begin(), byStart.end(),
                     [&](std::size_t a, std::size_t b) { return shapes[a].xMin < shapes[b].xMin; });
    std::vector<long> holder(shapes.size(), -1);
    std::size_t spent = 0;
    // A holder starts no later than what it holds: only the shapes starting before or with it are tried.
    for (std::size_t k = 0; k < byStart.size() && spent < Budget; ++k) {
        const std::size_t inner = byStart[k];
        for (std::size_t j = 0; j < byStart.size() && spent < Budget; ++j, ++spent) {
            const std::size_t outer = byStart[j];
            if (shapes[outer].xMin > shapes[inner].xMin)
                break;
            if (outer == inner || !holds(outer, inner))
                continue;
            // Equal boxes: the earlier one holds the later, never both each other.
            const bool larger = volume(outer) > volume(inner) || (holds(inner, outer) && outer < inner);
            if (!larger)
                continue;
            if (holder[inner] < 0 || volume(outer) < volume(std::size_t(holder[inner])))
                holder[inner] = long(outer);
        }
    }
    return holder;
}

// True when the face lies strictly inside the holder's box on its normal's axis (and so, as the
// holder holds its box, within the holder's volume).
bool InsideHolder(const Face& face, const Shape& holder)
{
    const Point3& c = face.corners[0];
    if (face.normal.x != 0.0)
        return c.x > holder.xMin && c.x < holder.xMax;
    if (face.normal.y != 0.0)
        return c.y > holder.yMin && c.y < holder.yMax;
    return c.z > holder.zMin && c.z < holder.zMax;
}

void Render3D(cairo_t* cr, const Scene& scene, const Camera& camera, const Rect& area, const Measures& measures,
              DrawnView* drawn)
{
    drawn->kind = ViewKind::Model3D;
    drawn->areaLeft = area.x;
    drawn->areaTop = area.y;
    drawn->areaWidth = area.width;
    drawn->areaHeight = area.height;
    for (std::size_t s = 0; s < scene.shapes.size(); ++s)
        drawn->shapes.push_back(DrawnShape{s, Role::Model, scene.shapes[s].highlighted, {}});
    const Projector projector(camera, scene, area);
    const std::vector<long> holders = FindHolders(scene);
    std::vector<DrawnFace> faces;
    for (std::size_t s = 0; s < scene.shapes.size(); ++s) {
        const Shape& shape = scene.shapes[s];
        const Shape* holder = holders[s] >= 0 ? &scene.shapes[std::size_t(holders[s])] : nullptr;
        // A camera inside the holder sees its inside, and so what it holds.
        if (holder != nullptr && camera.kind == Camera::Kind::Perspective) {
            const Point3& eye = camera.position;
            if (eye.x > holder->xMin && eye.x < holder->xMax && eye.y > holder->yMin && eye.y < holder->yMax &&
                eye.z > holder->zMin && eye.z < holder->zMax)
                holder = nullptr;
        }
        const std::array<Face, 6> shapeFaces = FacesOf(shape);
        for (std::size_t i = 0; i < shapeFaces.size(); ++i) {
            const Face& face = shapeFaces[i];
            if (!projector.FacesViewer(face))
                continue;
            if (holder != nullptr && InsideHolder(face, *holder))
                continue;
            std::vector<Vec2> points = projector.Project({face.corners.begin(), face.corners.end()});
            if (points.size() < 2)
                continue;
            Point3 centre;
            for (const Point3& c : face.corners) {
                centre.x += c.x * 0.25;
                centre.y += c.y * 0.25;
                centre.z += c.z * 0.25;
            }
            DrawnFace drawn{projector.Depth(centre),
                            0,
                            shape.highlighted ? &HighlightStyle : &StyleOf(shape.kind),
                            FaceShade[i],
                            std::move(points),
                            0,
                            0.0,
                            0.0,
                            0.0,
                            0.0,
                            0.0};
            const double normal[] = {face.normal.x, face.normal.y, face.normal.z};
            const double lows[] = {shape.xMin, shape.yMin, shape.zMin};
            const double highs[] = {shape.xMax, shape.yMax, shape.zMax};
            const int axis = normal[0] != 0.0 ? 0 : normal[1] != 0.0 ? 1 : 2;
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            drawn.plane = axis + (normal[axis] > 0.0 ? 3 : 0);
            drawn.offset = normal[axis] > 0.0 ? highs[axis] : lows[axis];
            drawn.minU = lows[u], drawn.maxU = highs[u], drawn.minV = lows[v], drawn.maxV = highs[v];
            faces.push_back(std::move(drawn));
        }
    }
    PlaceFacesOnTheirPlanes(&faces);
    // Painter's order: the farthest first.
    std::stable_sort(faces.begin(), faces.end(), [](const DrawnFace& a, const DrawnFace& b) {
        return a.depth != b.depth ? a.depth > b.depth : a.level < b.level;
    });
    for (const DrawnFace& face : faces) {
        cairo_move_to(cr, face.points[0].x, face.points[0].y);
        for (std::size_t i = 1; i < face.points.size(); ++i)
            cairo_line_to(cr, face.points[i].x, face.points[i].y);
        cairo_close_path(cr);
        Fill(cr, *face.style, face.shade, 1.0);
        Stroke(cr, measures.lineWidth);
    }
}

}  // namespace

std::mutex& DrawingLock()
{
    static std::mutex lock;
    return lock;
}

const KindStyle& StyleOf(const std::string& kind)
{
    for (const NamedStyle& named : Styles)
        if (kind == named.kind)
            return named.style;
    return OtherStyle;
}

DrawResult RenderView(cairo_t* cr, const Scene& scene, const View& view, const Rect& area, DrawnView* drawn)
{
    cairo_save(cr);
    cairo_rectangle(cr, area.x, area.y, area.width, area.height);
    cairo_clip_preserve(cr);
    cairo_set_source_rgb(cr, 1.0, 1.0, 1.0);
    cairo_fill(cr);
    DrawResult result;
    if (view.kind == ViewKind::Model3D)
        Render3D(cr, scene, view.camera, area, MeasuresFor(area), drawn);
    else
        result = Render2D(cr, scene, view, area, drawn);
    cairo_restore(cr);
    if (!result)
        return result;
    if (cairo_status_t status = cairo_status(cr); status != CAIRO_STATUS_SUCCESS)
        return DrawResult{DrawError::RenderFailed, std::string("drawing failed: ") + cairo_status_to_string(status)};
    return DrawResult();
}

}  // namespace Drawing::Detail
