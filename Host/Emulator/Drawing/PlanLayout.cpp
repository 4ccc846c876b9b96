// Floor plans and sections: the shapes cut, below and beyond, and labels placed where they overlap
// no other label and stay inside the picture.
#include "Drawing/PlanLayout.hpp"

#include "Drawing/Labels.hpp"
#include "Drawing/Render.hpp"
#include "Text/Utf8.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <unordered_map>

namespace Drawing::Detail {

namespace {

const char* const LabelFont = "DejaVu Sans";
const std::string Ellipsis = "\xE2\x80\xA6";  // "…"

// Label texts measured for one drawing at most; past it the remaining labels are left out, so a
// drawing of a hundred thousand elements costs a bounded time.
constexpr std::size_t MaxMeasuredTexts = 40000;
// A label shortened to stand beside its shape keeps this many characters.
constexpr std::size_t ShortLabelCharacters = 14;
// A shortened label keeps at least this many characters; shorter says nothing.
constexpr std::size_t FewestLabelCharacters = 4;

// Shoelace sum over the closed ring; the modulo joins the last corner to the first. The absolute
// value makes the winding irrelevant, and an empty polygon gives 0. A 4 by 0.3 rectangle sums to
// 2.4 and returns 1.2.
double AreaOf(const std::vector<Point2>& polygon)
{
    double twice = 0.0;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const Point2& a = polygon[i];
        const Point2& b = polygon[(i + 1) % polygon.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return std::fabs(twice) * 0.5;
}

// Corners run counter-clockwise from the lower left when y points up. Floor plans use it with x
// and y, sections with the position along the line and z.
std::vector<Point2> Rectangle(double left, double bottom, double right, double top)
{
    return {Point2{left, bottom}, Point2{right, bottom}, Point2{right, top}, Point2{left, top}};
}

// A shape to draw, with the keys of the drawing order.
struct Piece {
    DrawnShape drawn;
    int layer = 0;       // drawn in layers: lower first
    // Keys for "larger first" or "farthest first" are stored negated, so one ascending sort in
    // ViewShapes serves all cases.
    double order = 0.0;  // within a layer: lower first
};

bool IsZone(const Shape& shape)
{
    return shape.kind == "Zone";
}

// Layers: what lies under the cut (below or beyond), then the cut zones, then the other cut shapes.
int LayerOf(Role role, const Shape& shape)
{
    if (role != Role::Cut)
        return 0;
    return IsZone(shape) ? 1 : 2;
}

std::vector<Piece> FloorPlanPieces(const Scene& scene, double cut)
{
    std::vector<Piece> pieces;
    for (std::size_t i = 0; i < scene.shapes.size(); ++i) {
        const Shape& shape = scene.shapes[i];
        Role role;
        // The range is half open: a shape standing exactly on the cut plane is cut, one ending
        // exactly at it is below. With the cut at 1.0, a shape from 1.0 to 2.0 is Cut and one from
        // 0.0 to 1.0 is Below, so stacked shapes that meet at the plane are not both cut.
        if (shape.zMin <= cut && cut < shape.zMax)
            role = Role::Cut;
        else if (shape.zMax <= cut)
            role = Role::Below;
        else
            continue;  // above the cut plane
        Piece piece;
        piece.drawn = DrawnShape{i, role, shape.highlighted, FootprintOf(shape)};
        piece.layer = LayerOf(role, shape);
        // Below: the higher cover the lower. Cut: the larger first, so what lies in them shows.
        piece.order = role == Role::Below ? shape.zMax : -AreaOf(piece.drawn.outline);
        pieces.push_back(std::move(piece));
    }
    return pieces;
}

SectionLine LineOf(const Scene& scene, const View& view)
{
    if (view.hasLine)
        return view.line;
    // Through the middle of the footprints, from west to east, looking north.
    double minX = std::numeric_limits<double>::infinity(), minY = minX;
    double maxX = -minX, maxY = -minX;
    for (const Shape& shape : scene.shapes)
        for (const Point2& p : FootprintOf(shape)) {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
    const double middle = (minY + maxY) * 0.5;
    // SectionPieces divides by the line's length, so footprints without any width must not give a
    // line of zero length. With minX and maxX both 5, the line runs from 5 to 6.
    return SectionLine{Point2{minX, middle}, Point2{std::max(maxX, minX + 1.0), middle}};
}

// Turns the shapes into rectangles whose horizontal axis is the distance along the line from its
// start and whose vertical axis is z. The line gives a position and a direction only: shapes
// before its start or past its end are kept. It must have a length above zero.
std::vector<Piece> SectionPieces(const Scene& scene, const SectionLine& line)
{
    const double dx = line.end.x - line.start.x;
    const double dy = line.end.y - line.start.y;
    const double length = std::hypot(dx, dy);
    // Unit length makes the dot products below plain distances in the scene's units.
    const Point2 along{dx / length, dy / length};
    // The direction of the line turned a quarter to the left: a line from west to east (1, 0)
    // looks north (0, 1). Swapping start and end therefore looks the other way.
    const Point2 towards{-along.y, along.x};  // the way the viewer looks
    std::vector<Piece> pieces;
    for (std::size_t i = 0; i < scene.shapes.size(); ++i) {
        const Shape& shape = scene.shapes[i];
        const std::vector<Point2> footprint = FootprintOf(shape);
        std::vector<double> depth(footprint.size()), position(footprint.size());
        double nearest = std::numeric_limits<double>::infinity(), farthest = -nearest;
        double first = nearest, last = -nearest;
        for (std::size_t k = 0; k < footprint.size(); ++k) {
            const double x = footprint[k].x - line.start.x;
            const double y = footprint[k].y - line.start.y;
            // Signed distance from the plane: negative is on the viewer's side, positive is
            // beyond.
            depth[k] = x * towards.x + y * towards.y;
            position[k] = x * along.x + y * along.y;
            nearest = std::min(nearest, depth[k]);
            farthest = std::max(farthest, depth[k]);
            first = std::min(first, position[k]);
            last = std::max(last, position[k]);
        }
        // A shape that touches the plane from behind is dropped too. One lying flat in the plane
        // has both values at 0, passes this test and ends up as Beyond at depth 0.
        if (farthest <= 0.0 && nearest < 0.0)
            continue;  // behind the viewer; what lies in the plane is seen
        if (nearest < 0.0) {
            // The plane meets the footprint: where its edges cross the line, in pairs.
            std::vector<double> crossings;
            for (std::size_t k = 0; k < footprint.size(); ++k) {
                const std::size_t n = (k + 1) % footprint.size();
                // A corner exactly on the plane counts as beyond, so a crossing through a corner
                // is not counted twice, and a closed outline gives an even number of crossings.
                if ((depth[k] < 0.0) != (depth[n] < 0.0)) {
                    // The two depths lie on different sides, so the divisor cannot be zero. Depths
                    // -1 and 3 give t = 0.25; with positions 2 and 6 the crossing is at 3.
                    const double t = depth[k] / (depth[k] - depth[n]);
                    crossings.push_back(position[k] + (position[n] - position[k]) * t);
                }
            }
            // After sorting, the outline's inside lies between the first and second crossing, the
            // third and fourth, and so on. A U-shaped footprint cut through both arms gives four
            // crossings and so two rectangles, both pointing to the same shape.
            std::sort(crossings.begin(), crossings.end());
            bool anyCut = false;
            for (std::size_t k = 0; k + 1 < crossings.size(); k += 2) {
                // A pair without width would be an invisible rectangle. When no pair has width, as
                // for a footprint of no thickness crossing the plane, anyCut stays false and the
                // shape is shown as Beyond below.
                if (!(crossings[k + 1] > crossings[k]))
                    continue;
                Piece piece;
                piece.drawn = DrawnShape{i, Role::Cut, shape.highlighted,
                                         Rectangle(crossings[k], shape.zMin, crossings[k + 1], shape.zMax)};
                piece.layer = LayerOf(Role::Cut, shape);
                // The area of the whole footprint, not of this rectangle, so the pieces of one
                // shape share a key and a narrow cut through a large shape still comes before the
                // small shapes within it.
                piece.order = -AreaOf(footprint);
                pieces.push_back(std::move(piece));
                anyCut = true;
            }
            if (anyCut)
                continue;
        }
        Piece piece;
        piece.drawn = DrawnShape{i, Role::Beyond, shape.highlighted, Rectangle(first, shape.zMin, last, shape.zMax)};
        piece.layer = 0;
        // A shape that reaches through the plane without a cut piece has a negative nearest depth
        // and counts as 0, hence last in this layer. Depths 10 and 2 give keys -10 and -2, so the
        // one at 10 is drawn first.
        piece.order = -std::max(nearest, 0.0);  // the farthest first
        pieces.push_back(std::move(piece));
    }
    return pieces;
}

// ---- labels

struct Box {
    // Page coordinates with y growing downwards, so top is the smaller number.
    double left, top, right, bottom;
};

// The comparisons are strict: boxes that merely share an edge do not overlap.
bool Overlap(const Box& a, const Box& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The placed labels' boxes in a grid of cells, so that a new box is compared with its neighbours only.
class LabelGrid {
public:
    // The lower bound keeps the divisions in ForCells away from zero and the number of cells per
    // box small.
    explicit LabelGrid(double cell) : cell(std::max(cell, 1.0)) {}

    // Add enters a box in all the cells it touches, so two overlapping boxes share at least one
    // cell and looking in the new box's own cells is enough. A box met in several cells is
    // compared again, which costs time but does not change the answer.
    bool Free(const Box& box) const
    {
        bool free = true;
        ForCells(box, [&](long long key) {
            const auto found = cells.find(key);
            if (found == cells.end())
                return;
            for (std::size_t index : found->second)
                free = free && !Overlap(box, boxes[index]);
        });
        return free;
    }

    void Add(const Box& box)
    {
        // The cells hold positions in boxes, which stay valid when the vector grows; boxes are
        // never removed or reordered.
        const std::size_t index = boxes.size();
        boxes.push_back(box);
        ForCells(box, [&](long long key) { cells[key].push_back(index); });
    }

private:
    // Visits the keys of all cells from the box's first to its last, both included: with cells of
    // 40, a box from 30 to 95 covers columns 0 to 2. Should two cells ever share a key, their
    // lists merge and Free makes more comparisons, but its result holds because it tests the boxes
    // themselves.
    template <typename Visit>
    void ForCells(const Box& box, Visit visit) const
    {
        const long long left = static_cast<long long>(std::floor(box.left / cell));
        const long long right = static_cast<long long>(std::floor(box.right / cell));
        const long long top = static_cast<long long>(std::floor(box.top / cell));
        const long long bottom = static_cast<long long>(std::floor(box.bottom / cell));
        for (long long y = top; y <= bottom; ++y)
            for (long long x = left; x <= right; ++x)
                visit(y * 4000037LL + x);
    }

    double cell;
    std::vector<Box> boxes;
    std::unordered_map<long long, std::vector<std::size_t>> cells;
};

// A text at a size: its advance and the font's ascent and descent, so all labels of a size have
// boxes of one height.
struct Measured {
    double advance = 0.0;
    double ascent = 0.0;
    double descent = 0.0;
};

// Places labels one after another, first come first served: a placed label is never moved, so the
// order of the calls to Place decides who gets the room. The cairo context is borrowed and must
// outlive the placer, and nobody else may change its font meanwhile.
class LabelPlacer {
public:
    LabelPlacer(cairo_t* measure, const Rect& area, const Measures& measures)
        : measure(measure), area(area), measures(measures), gap(measures.smallestFont * 0.2),
          grid(measures.largestFont * 4.0)
    {
        // The face and options are set once here; Measure changes only the size.
        UseLabelFont(measure);
    }

    // Places the label of a shape whose outline covers `outline` on the page; false when it is
    // left out.
    bool Place(const std::string& text, const Box& outline, PlacedLabel* label)
    {
        // The attempts go from best to worst: the whole text inside, the whole text beside, a
        // shortened text inside, a shortened text beside. An attempt that fails leaves the grid
        // and the label untouched, so the next one starts clean.
        const double width = outline.right - outline.left;
        const double height = outline.bottom - outline.top;
        // One size for all labels, smaller where that lets a label fit inside its outline.
        double size = measures.largestFont;
        Measured m;
        if (!Measure(text, size, &m))
            return false;
        if (m.advance > width * 0.9) {
            // Scales the size by the ratio of room to advance: at size 10, an advance of 90 in a
            // width of 50 gives 10 * 45 / 90 = 5, raised to the smallest font if that is larger.
            // The text is then measured again, as the raised size may still be too wide.
            size = std::max(measures.smallestFont, size * width * 0.9 / m.advance);
            if (!Measure(text, size, &m))
                return false;
        }
        // Fitting is not enough: another label may already cover the middle, and then the text
        // goes beside the outline at full size.
        if (Fits(m, width, height) && TryInside(text, size, m, outline, label))
            return true;
        if (TryBeside(text, measures.largestFont, outline, label))
            return true;

        // Shortening counts characters, not bytes, so it cannot split a UTF-8 sequence.
        const std::u32string characters = LabelCharacters(text);
        // Shortened to fit inside the outline at the smallest size.
        if (Measure(text, measures.smallestFont, &m) && m.advance > 0.0) {
            // An estimate from the average character: 20 characters with an advance of 100 in a
            // width of 40 give 20 * 38 / 100, so 7. The characters kept may be wider than the
            // average, which is why the shortened text is measured and checked again.
            const std::size_t fits = std::size_t(double(characters.size()) * (width * 0.95) / m.advance);
            if (fits >= FewestLabelCharacters && fits < characters.size()) {
                const std::string shortened = Shortened(characters, fits);
                Measured s;
                if (Measure(shortened, measures.smallestFont, &s) && Fits(s, width, height) &&
                    TryInside(shortened, measures.smallestFont, s, outline, label))
                    return true;
            }
        }
        // Shortened to stand beside it.
        if (characters.size() > ShortLabelCharacters &&
            TryBeside(Shortened(characters, ShortLabelCharacters), measures.largestFont, outline, label))
            return true;
        return false;
    }

private:
    // False when the budget is spent or the text has no usable advance, so callers may divide by
    // the advance after a true. The budget counts measurements, not labels: one label can take up
    // to six.
    bool Measure(const std::string& text, double size, Measured* m)
    {
        if (measured >= MaxMeasuredTexts)
            return false;
        ++measured;
        // Attempts use different sizes on the same context, so the size is set anew before both
        // the text and the font are measured.
        cairo_set_font_size(measure, size);
        cairo_text_extents_t extents;
        cairo_text_extents(measure, text.c_str(), &extents);
        cairo_font_extents_t font;
        cairo_font_extents(measure, &font);
        m->advance = extents.x_advance;
        m->ascent = font.ascent;
        m->descent = font.descent;
        return std::isfinite(m->advance) && m->advance > 0.0;
    }

    // The first and last characters with "…" between, `keep` characters in all.
    static std::string Shortened(const std::u32string& characters, std::size_t keep)
    {
        // The ellipsis takes one of the characters kept, and the head gets the odd one: 14 gives 7
        // in front and 6 behind, 4 gives 2 and 1. The text must be longer than keep, as both
        // callers ensure, or head and tail would repeat characters.
        const std::size_t tail = (keep - 1) / 2;
        const std::size_t head = keep - 1 - tail;
        std::string text;
        for (std::size_t i = 0; i < head; ++i)
            Utf8::Append(&text, characters[i]);
        text += Ellipsis;
        for (std::size_t i = characters.size() - tail; i < characters.size(); ++i)
            Utf8::Append(&text, characters[i]);
        return text;
    }

    // True when a label of these measures lies inside an outline of that size (its height may
    // reach a little beyond a thin one).
    static bool Fits(const Measured& m, double width, double height)
    {
        // Place aims at 0.9 of the width, so the 0.95 here leaves room for an advance that does
        // not scale exactly with the size. In height, a label of 12 is accepted in an outline of
        // 10, one of 13 is not.
        return m.advance <= width * 0.95 && m.ascent + m.descent <= height * 1.25;
    }

    // The label's box with its left end at x and its baseline at y.
    static Box BoxAt(double x, double baseline, const Measured& m)
    {
        return Box{x, baseline - m.ascent, x + m.advance, baseline + m.descent};
    }

    bool TryInside(const std::string& text, double size, const Measured& m, const Box& outline, PlacedLabel* label)
    {
        const double cx = (outline.left + outline.right) * 0.5;
        const double cy = (outline.top + outline.bottom) * 0.5;
        // Shifting the baseline by half of ascent minus descent centres the whole box: with ascent
        // 8, descent 2 and the centre at 100, the baseline is at 103 and the box runs from 95 to
        // 105.
        return TryBox(text, size, BoxAt(cx - m.advance * 0.5, cy + (m.ascent - m.descent) * 0.5, m), label);
    }

    // Beside the outline's long sides first: above and below a wide one, right and left of a tall one.
    bool TryBeside(const std::string& text, double size, const Box& outline, PlacedLabel* label)
    {
        Measured m;
        if (!Measure(text, size, &m))
            return false;
        const double cx = (outline.left + outline.right) * 0.5;
        const double cy = (outline.top + outline.bottom) * 0.5;
        const double middle = cy + (m.ascent - m.descent) * 0.5;
        // BoxAt takes a baseline, so the descent is taken off here and the ascent added below;
        // that leaves exactly the gap between outline and box.
        const Box above = BoxAt(cx - m.advance * 0.5, outline.top - gap - m.descent, m);
        const Box below = BoxAt(cx - m.advance * 0.5, outline.bottom + gap + m.ascent, m);
        const Box right = BoxAt(outline.right + gap, middle, m);
        const Box left = BoxAt(outline.left - gap - m.advance, middle, m);
        // A square outline counts as wide, so its label is first tried above.
        const bool tall = outline.bottom - outline.top > outline.right - outline.left;
        const Box* candidates[] = {tall ? &right : &above, tall ? &left : &below, tall ? &above : &right,
                                   tall ? &below : &left};
        for (const Box* box : candidates)
            if (TryBox(text, size, *box, label))
                return true;
        return false;
    }

    // Tests and commits in one step: on success the box is taken in the grid and the label filled,
    // so a caller must stop at the first true.
    bool TryBox(const std::string& text, double size, const Box& box, PlacedLabel* label)
    {
        // The area is tested with the bare box, so a label may touch the picture's edge.
        const bool inside = box.left >= area.x && box.top >= area.y && box.right <= area.x + area.width &&
                            box.bottom <= area.y + area.height;
        // Kept apart by a small gap, so that two labels never touch.
        const Box spaced{box.left - gap * 0.5, box.top - gap * 0.5, box.right + gap * 0.5, box.bottom + gap * 0.5};
        if (!inside || !grid.Free(spaced))
            return false;
        // The widened box is stored and compared with other widened boxes, so two labels stay a
        // full gap apart; the label itself gets the bare box.
        grid.Add(spaced);
        label->text = text;
        label->fontSize = size;
        label->left = box.left;
        label->top = box.top;
        label->width = box.right - box.left;
        label->height = box.bottom - box.top;
        return true;
    }

    cairo_t* measure;
    Rect area;
    Measures measures;
    double gap;
    LabelGrid grid;
    // Runs over all labels of the drawing and is never reset; once the budget is spent, Place
    // fails at its first measurement.
    std::size_t measured = 0;
};

// Starts inside out, so the first point sets all four sides.
struct Bounds2 {
    double minX = std::numeric_limits<double>::infinity();
    double minY = std::numeric_limits<double>::infinity();
    double maxX = -std::numeric_limits<double>::infinity();
    double maxY = -std::numeric_limits<double>::infinity();
};

}  // namespace

Measures MeasuresFor(const Rect& area)
{
    // The shorter side decides. At 600 the unit is 1, giving a line of 1.2 and fonts from 6 to 10;
    // at 150 it is 0.25, and the lower limits take over with a line of 0.5 and both fonts at 4.
    const double unit = std::min(area.width, area.height) / 600.0;
    Measures m;
    m.lineWidth = std::max(0.5, 1.2 * unit);
    // FreeType refuses glyphs of about 100000 units and more.
    m.largestFont = std::clamp(10.0 * unit, 4.0, 20000.0);
    // On huge areas the largest font stops at its upper limit; without this bound the smallest
    // would grow past it.
    m.smallestFont = std::min(std::max(6.0 * unit, 4.0), m.largestFont);
    return m;
}

void UseLabelFont(cairo_t* cr)
{
    cairo_select_font_face(cr, LabelFont, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_font_options_t* options = cairo_font_options_create();
    // Unhinted metrics are not rounded to whole pixels, so advances measured on one surface hold
    // on another.
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_set_font_options(cr, options);
    // The context keeps its own copy of the options, so ours is released here.
    cairo_font_options_destroy(options);
}

std::vector<Point2> FootprintOf(const Shape& shape)
{
    if (!shape.outline.empty())
        return shape.outline;
    return Rectangle(shape.xMin, shape.yMin, shape.xMax, shape.yMax);
}

std::vector<DrawnShape> ViewShapes(const Scene& scene, const View& view)
{
    // Whatever is not a section is treated as a floor plan, so callers must turn 3D views away
    // first, as LayOut and WholeViewSize do.
    std::vector<Piece> pieces = view.kind == ViewKind::Section ? SectionPieces(scene, LineOf(scene, view))
                                                               : FloorPlanPieces(scene, view.cutHeight);
    // Stable, so shapes with equal keys keep the scene's order and the same scene gives the same
    // drawing each time.
    std::stable_sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) {
        return a.layer != b.layer ? a.layer < b.layer : a.order < b.order;
    });
    std::vector<DrawnShape> shapes;
    shapes.reserve(pieces.size());
    for (Piece& piece : pieces)
        shapes.push_back(std::move(piece.drawn));
    return shapes;
}

DrawResult LayOutView(cairo_t* measure, const Scene& scene, const View& view, const Rect& area, Layout* layout)
{
    // Filled here and moved out only at the end, so an error return leaves the caller's layout as
    // it was.
    Layout result;
    result.drawn.kind = view.kind;
    result.drawn.areaLeft = area.x;
    result.drawn.areaTop = area.y;
    result.drawn.areaWidth = area.width;
    result.drawn.areaHeight = area.height;
    result.drawn.shapes = ViewShapes(scene, view);
    if (result.drawn.shapes.empty())
        return DrawResult{DrawError::EmptyScene, view.kind == ViewKind::Section
                                                     ? "no shape is cut or seen beyond the section line"
                                                     : "no shape lies at or below the cut plane"};
    Bounds2 bounds;
    for (const DrawnShape& shape : result.drawn.shapes)
        for (const Point2& p : shape.outline) {
            bounds.minX = std::min(bounds.minX, p.x);
            bounds.minY = std::min(bounds.minY, p.y);
            bounds.maxX = std::max(bounds.maxX, p.x);
            bounds.maxY = std::max(bounds.maxY, p.y);
        }
    // Extent in one direction is enough, as for a single wall seen as a line. Written as a
    // negation, the test also turns away NaN.
    if (!(bounds.maxX - bounds.minX > MinExtent || bounds.maxY - bounds.minY > MinExtent))
        return DrawResult{DrawError::NoExtent, "the shapes cover no length in this view"};
    // Leaves a margin of 5 percent of the shorter side. Labels are checked against the whole area,
    // so they may stand in that margin.
    result.fit = FitTransform(bounds.minX, bounds.minY, bounds.maxX, bounds.maxY, area,
                              std::min(area.width, area.height) * 0.05);

    // Labels: cut shapes first, then the others; within each, the larger on the page first. One
    // label a shape, on its largest piece.
    struct Candidate {
        std::size_t shape;
        bool cut;
        double area;
        Box outline;
    };
    std::vector<Candidate> candidates;
    // For each shape of the scene, the position of its candidate, or -1 while it has none.
    std::vector<long> candidateOf(scene.shapes.size(), -1);
    for (const DrawnShape& drawn : result.drawn.shapes) {
        Box box{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
                -std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
        // Bounds are taken after the transformation because the page's y runs against the view's,
        // which swaps top and bottom.
        for (const Point2& p : drawn.outline) {
            const Vec2 d = result.fit.Apply(p.x, p.y);
            box.left = std::min(box.left, d.x);
            box.right = std::max(box.right, d.x);
            box.top = std::min(box.top, d.y);
            box.bottom = std::max(box.bottom, d.y);
        }
        const double size = (box.right - box.left) * (box.bottom - box.top);
        long& index = candidateOf[drawn.shape];
        if (index < 0) {
            index = long(candidates.size());
            candidates.push_back({drawn.shape, drawn.role == Role::Cut, size, box});
        } else if (size > candidates[std::size_t(index)].area) {
            // A section may cut one shape into several rectangles. The cut flag needs no update,
            // since the pieces of one shape share a role within a view.
            candidates[std::size_t(index)].area = size;
            candidates[std::size_t(index)].outline = box;
        }
    }
    // The placer serves in this order, so when room is short it is the small shapes and those not
    // cut that lose their labels.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.cut != b.cut ? a.cut : a.area > b.area; });
    LabelPlacer placer(measure, area, MeasuresFor(area));
    const double scale = result.fit.Scale();
    for (const Candidate& candidate : candidates) {
        const std::string text = CleanLabel(scene.shapes[candidate.shape].label);
        // A shape without label text is not counted as left out; that count is for labels that
        // found no place.
        if (text.empty())
            continue;
        PlacedLabel label;
        label.shape = candidate.shape;
        if (!placer.Place(text, candidate.outline, &label)) {
            ++result.drawn.labelsLeftOut;
            continue;
        }
        // The same box in the view's coordinates, where y points up: viewTop is larger than
        // viewBottom, and the height is subtracted after dividing by the scale.
        const Vec2 topLeft = result.fit.Unapply(label.left, label.top);
        label.viewLeft = topLeft.x;
        label.viewTop = topLeft.y;
        label.viewRight = topLeft.x + label.width / scale;
        label.viewBottom = topLeft.y - label.height / scale;
        result.drawn.labels.push_back(std::move(label));
    }
    *layout = std::move(result);
    return DrawResult();
}

DrawResult LayOutView(const Scene& scene, const View& view, const Rect& area, Layout* layout)
{
    // Nothing is drawn on it, so one pixel is enough; the context serves to measure text.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(surface);
    DrawResult result = LayOutView(cr, scene, view, area, layout);
    // Cairo keeps the first error in the context, so one look after all measurements covers them
    // all, and it must happen before the context is destroyed. The layout's own error, if there is
    // one, takes precedence over this status.
    const cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    if (result && status != CAIRO_STATUS_SUCCESS)
        return DrawResult{DrawError::RenderFailed,
                          std::string("cannot measure the labels: ") + cairo_status_to_string(status)};
    return result;
}

}  // namespace Drawing::Detail

namespace Drawing {

DrawResult LayOut(const Scene& scene, const View& view, double width, double height)
{
    // Held until the function returns. The mutex is not recursive, so a thread already holding
    // DrawingLock must not call this.
    const std::lock_guard<std::mutex> turn(Detail::DrawingLock());
    if (view.kind == ViewKind::Model3D)
        return DrawResult{DrawError::BadView, "only floor plans and sections are laid out"};
    if (DrawResult result = Detail::CheckDrawing(scene, view); !result)
        return result;
    if (!(std::isfinite(width) && std::isfinite(height) && width >= 1.0 && height >= 1.0 && width <= MaxPdfPageSide &&
          height <= MaxPdfPageSide))
        return DrawResult{DrawError::BadSize, "an area of " + std::to_string(width) + " x " + std::to_string(height) +
                                                  " cannot be laid out"};
    Detail::Layout layout;
    DrawResult result = Detail::LayOutView(scene, view, Detail::Rect{0.0, 0.0, width, height}, &layout);
    // Only the drawn part goes to the caller; the transformation is needed no further, as the
    // labels already carry both page and view coordinates.
    if (result)
        result.drawn = std::move(layout.drawn);
    return result;
}

DrawResult WholeViewSize(const Scene& scene, const View& view, int width, int height, int* wholeWidth, int* wholeHeight)
{
    // Needs nothing shared, so it is checked before waiting for the lock.
    if (width < 1 || height < 1 || width > MaxPictureSide || height > MaxPictureSide)
        return DrawResult{DrawError::BadSize, "a picture of " + std::to_string(width) + " x " + std::to_string(height) +
                                                  " pixels cannot be drawn"};
    const std::lock_guard<std::mutex> turn(Detail::DrawingLock());
    if (view.kind == ViewKind::Model3D)
        return DrawResult{DrawError::BadView, "only floor plans and sections have a whole extent"};
    if (DrawResult result = Detail::CheckDrawing(scene, view); !result)
        return result;
    // Shapes alone decide the extent; no label is measured, and one standing beside its shape does
    // not enlarge the result.
    const std::vector<DrawnShape> shapes = Detail::ViewShapes(scene, view);
    if (shapes.empty())
        return DrawResult{DrawError::EmptyScene, "the view shows no shape"};
    double minX = std::numeric_limits<double>::infinity(), minY = minX;
    double maxX = -minX, maxY = -minX;
    for (const DrawnShape& shape : shapes)
        for (const Point2& p : shape.outline) {
            minX = std::min(minX, p.x);
            minY = std::min(minY, p.y);
            maxX = std::max(maxX, p.x);
            maxY = std::max(maxY, p.y);
        }
    const Detail::Rect area{0.0, 0.0, double(width), double(height)};
    // Must match the margin LayOutView passes to FitTransform, or the scale here would differ from
    // that of the drawing.
    const double padding = std::min(area.width, area.height) * 0.05;
    const Detail::FitTransform fit(minX, minY, maxX, maxY, area, padding);
    // The drawing at that scale with the same margin around it, never larger than the window's picture.
    *wholeWidth = std::clamp(int(std::ceil((maxX - minX) * fit.Scale() + 2.0 * padding)), 1, width);
    *wholeHeight = std::clamp(int(std::ceil((maxY - minY) * fit.Scale() + 2.0 * padding)), 1, height);
    return DrawResult();
}

}  // namespace Drawing
