// The emulator's drawing engine: a scene of labelled boxes drawn as a floor plan, a section or a
// 3D view into real files: PNG and JPEG pictures (cairo, libjpeg), PDF pages (cairo) and DXF
// drawings of the outlines (dxflib).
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

#include <string>

namespace Drawing {

enum class ViewKind {
    FloorPlan,  // seen from above: x to the right, y up; each footprint outlined and labelled
    Section,    // seen from the south, looking north: x to the right, z up; each box outlined and labelled
    Model3D     // the boxes' faces and edges through the view's camera
};

struct View {
    ViewKind kind = ViewKind::FloorPlan;
    Camera camera;  // only for Model3D
};

inline View FloorPlanView()
{
    return View{ViewKind::FloorPlan, Camera()};
}
inline View SectionView()
{
    return View{ViewKind::Section, Camera()};
}
inline View ModelView(const Camera& camera)
{
    return View{ViewKind::Model3D, camera};
}

enum class DrawError {
    None,
    EmptyScene,   // no shapes
    BadShape,     // a coordinate that is not a finite number, or a minimum above its maximum
    OutOfRange,   // a coordinate beyond ±MaxCoordinate
    NoExtent,     // a 2D or parallel view in which the shapes, all together, cover no length
    BadCamera,    // eye on the target, view cone outside (0, 180) degrees, or numbers not finite
    BadSize,      // picture or page size, margins or JPEG quality unusable
    BadView,      // a view the writer does not draw (DXF: 3D views)
    CannotWrite,  // the file could not be created or written
    RenderFailed  // cairo or libjpeg failed (out of memory among others)
};

struct DrawResult {
    DrawError error = DrawError::None;
    std::string message;  // what went wrong, in English, for logs and tests

    explicit operator bool() const { return error == DrawError::None; }
};

// "EmptyScene", "BadShape", ...
const char* DrawErrorName(DrawError error);

// Pictures: width × height pixels, each from 1 to MaxPictureSide, at most MaxPicturePixels in all.
constexpr int MaxPictureSide = 32767;
constexpr long long MaxPicturePixels = 64LL * 1024 * 1024;

DrawResult WritePng(const Scene& scene, const View& view, int width, int height, const std::string& path);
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

// A DXF drawing (AutoCAD 2000 format) of a floor plan or a section: per shape one closed polyline
// of its outline, in model units (drawing units metres), and its label as a text centred in it, on
// a layer named after its kind ("0" when it has none).
DrawResult WriteDxf(const Scene& scene, ViewKind kind, const std::string& path);

}  // namespace Drawing
