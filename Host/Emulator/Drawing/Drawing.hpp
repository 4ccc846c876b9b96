// The emulator's drawing engine: a scene of labelled boxes drawn as a floor plan (cut by a
// horizontal plane), a section (cut along a line) or a 3D view into real files: PNG and JPEG pictures (cairo, libjpeg),
// PDF pages (cairo) and DXF drawings of the outlines (dxflib).
//
// Every writer checks its arguments first and draws nothing when they are unusable (an earlier
// file of that name stays as it was); then it writes the target in place, as the host's saves do:
// the file there is emptied and rewritten, so a reader holding it sees the new bytes, and a write
// that fails part-way leaves the file damaged.
//
// Threads: any thread may call the writers, several at once; they take turns on one lock inside
// the engine (the libraries below share process-wide caches). A scene must not change while a
// writer draws it.
#pragma once

#include "Drawing/Camera.hpp"
#include "Drawing/Scene.hpp"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace Drawing {

enum class ViewKind {
    FloorPlan,  // the model cut by a horizontal plane, seen from above: x to the right, y up
    Section,    // the model cut by a vertical plane along a line, seen from one side: along the line, z up
    Model3D     // the boxes' faces and edges through the view's camera
};

// The host's usual floor plan cut: this far above the storey's level.
constexpr double DefaultCutHeight = 1.1;

// A section's line in the model's plan (x, y). The cut is the vertical plane through it; the
// viewer looks to the left of the way from `start` to `end` (from the south for a line running
// east), and the section's horizontal coordinate is the distance along the line from `start`.
struct SectionLine {
    Point2 start;
    Point2 end;
};

struct View {
    ViewKind kind = ViewKind::FloorPlan;
    Camera camera;                        // only for Model3D
    double cutHeight = DefaultCutHeight;  // only for FloorPlan: the cut plane's height
    bool hasLine = false;                 // only for Section: false cuts through the scene's middle
    SectionLine line;                     //   from west to east, looking north
};

// A floor plan: shapes that the plane at `cutHeight` passes through are drawn cut (bold, filled,
// hatched where the kind is structural), shapes wholly below it as thin outlines, shapes above it
// not at all.
inline View FloorPlanView(double cutHeight = DefaultCutHeight)
{
    View view;
    view.kind = ViewKind::FloorPlan;
    view.cutHeight = cutHeight;
    return view;
}
// A section: shapes that the plane meets are drawn cut (bold, filled), shapes wholly in front of
// the viewer beyond the plane thin and in view (nearer ones covering farther ones), shapes behind
// the viewer not at all.
inline View SectionView()
{
    View view;
    view.kind = ViewKind::Section;
    return view;
}
inline View SectionView(const SectionLine& line)
{
    View view;
    view.kind = ViewKind::Section;
    view.hasLine = true;
    view.line = line;
    return view;
}
inline View ModelView(const Camera& camera)
{
    View view;
    view.kind = ViewKind::Model3D;
    view.camera = camera;
    return view;
}

// What a drawn shape is in its view.
enum class Role {
    Cut,     // met by the cut plane: drawn in section, bold and filled
    Below,   // floor plans: wholly below the cut plane, a thin outline
    Beyond,  // sections: wholly beyond the cut plane, seen in view, thin
    Model    // 3D views: the box's faces
};
// "cut", "below", "beyond", "model".
const char* RoleName(Role role);

// One outline the writer drew, in the view's own coordinates in model units (floor plans: x, y;
// sections: along the line, height; 3D views: none). A shape cut into several pieces (a
// footprint that the section line crosses more than once) is drawn as several.
struct DrawnShape {
    std::size_t shape = 0;  // its index in the scene
    Role role = Role::Cut;
    bool highlighted = false;
    std::vector<Point2> outline;
};

// One label the writer placed: its text as drawn (a long one shortened with "…"), its box on the
// picture or page (device units, y down; no two labels' boxes overlap, each lies wholly inside
// the drawing's area), and the same box in the view's coordinates (model units, y up).
struct PlacedLabel {
    std::size_t shape = 0;
    std::string text;
    double left = 0.0, top = 0.0, width = 0.0, height = 0.0;
    double fontSize = 0.0;
    double viewLeft = 0.0, viewBottom = 0.0, viewRight = 0.0, viewTop = 0.0;
};

// What a writer drew: the area it drew into (device units: picture pixels or page points; for
// DXF drawings the page the labels were placed on), the shapes in drawing order and the labels.
// Labels that found no free place are left out and counted.
struct DrawnView {
    ViewKind kind = ViewKind::FloorPlan;
    double areaLeft = 0.0, areaTop = 0.0, areaWidth = 0.0, areaHeight = 0.0;
    std::vector<DrawnShape> shapes;
    std::vector<PlacedLabel> labels;
    std::size_t labelsLeftOut = 0;
};

enum class DrawError {
    None,
    EmptyScene,   // no shapes, or none that the view shows (a floor plan with everything above its cut)
    BadShape,     // a coordinate that is not a finite number, a minimum above its maximum, an outline of
                  // fewer than three corners
    OutOfRange,   // a coordinate beyond ±MaxCoordinate
    NoExtent,     // a 2D or parallel view in which the shapes, all together, cover no length
    BadCamera,    // eye on the target, view cone outside (0, 180) degrees, or numbers not finite
    BadSize,      // picture or page size, margins or JPEG quality unusable
    BadView,      // a view the writer does not draw (DXF: 3D views), a cut height that is not finite,
                  // a section line without length
    CannotWrite,  // the file could not be created or written
    RenderFailed  // cairo or libjpeg failed (out of memory among others)
};

struct DrawResult {
    DrawError error = DrawError::None;
    std::string message;  // what went wrong, in English, for logs and tests
    DrawnView drawn;      // what was drawn, when the file was written

    DrawResult() = default;
    DrawResult(DrawError error, std::string message) : error(error), message(std::move(message)) {}
    explicit operator bool() const { return error == DrawError::None; }
};

// "EmptyScene", "BadShape", ...
const char* DrawErrorName(DrawError error);

// Pictures: width × height pixels, each from 1 to MaxPictureSide, at most MaxPicturePixels in all.
constexpr int MaxPictureSide = 32767;
constexpr long long MaxPicturePixels = 64LL * 1024 * 1024;

// PNG colours: 32-bit with an alpha channel (the paper opaque) or 24-bit without.
enum class PngColours { Rgba32, Rgb24 };

DrawResult WritePng(const Scene& scene, const View& view, int width, int height, const std::string& path,
                    PngColours colours = PngColours::Rgba32);
// quality: libjpeg's 1 to 100.
DrawResult WriteJpeg(const Scene& scene, const View& view, int width, int height, const std::string& path,
                     int quality = 90);

// One PDF page; all values in PDF points (1/72 inch). The host's PDF save parameters are taken as
// points unchanged, so a page that the host is asked to make 24020 × 16020 is a PDF page of
// 24020 × 16020 points. The view is fitted into the page less its margins.
struct PdfPage {
    double width = 0.0;
    double height = 0.0;
    double leftMargin = 0.0;
    double topMargin = 0.0;
    double rightMargin = 0.0;
    double bottomMargin = 0.0;
};
// Larger pages are refused: cairo keeps coordinates in 24.8 fixed point (about ±8.3 million).
// Viewers differ above 14400 points (Acrobat's page limit); cairo and poppler take any size below.
constexpr double MaxPdfPageSide = 4.0e6;

// title: the document title in the PDF's information, none when empty.
DrawResult WritePdf(const Scene& scene, const View& view, const PdfPage& page, const std::string& path,
                    const std::string& title = std::string());

// A DXF drawing (AutoCAD 2000 format) of a floor plan or a section: per drawn outline one closed
// polyline in the view's coordinates, in model units (drawing units metres), cut outlines with a
// heavy line weight and the others with a fine one, and the labels as texts centred on their
// places, all on a layer named after the shape's kind ("0" when it has none). The labels are
// placed as on the published A3 page (DxfLabelPage), so the drawing shows the labels the PDF shows.
DrawResult WriteDxf(const Scene& scene, const View& view, const std::string& path);

// The page on which DXF drawings place their labels: A3 landscape with a centimetre's margin.
constexpr PdfPage DxfLabelPage = {1190.55, 841.89, 28.35, 28.35, 28.35, 28.35};

// What a writer would draw into `width` × `height` device units (a picture's pixels, a page
// less its margins), without writing anything: the error the writer would give, or the drawn view.
DrawResult LayOut(const Scene& scene, const View& view, double width, double height);

// The size of a picture that holds the whole floor plan or section at the scale it is drawn with
// in `width` × `height` pixels, with the same free margin, and no more: the picture not cropped
// to the window. False, with the reason, for what the writers refuse.
DrawResult WholeViewSize(const Scene& scene, const View& view, int width, int height, int* wholeWidth,
                         int* wholeHeight);

}  // namespace Drawing
