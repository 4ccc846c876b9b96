// DXF drawings of a 2D view's outlines and labels (dxflib, AutoCAD 2000 format), laid out as the
// pictures and pages are.
#include "Drawing/Geometry.hpp"
#include "Drawing/Labels.hpp"
#include "Drawing/OutputFile.hpp"
#include "Drawing/PlanLayout.hpp"
#include "Drawing/Render.hpp"

#include <dl_dxf.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

namespace Drawing {

namespace {

// $INSUNITS: the model's lengths are metres.
constexpr int DxfMetres = 6;
// DXF strings of this version hold at most 255 characters.
constexpr std::size_t MaxDxfText = 250;
const char* const TextStyle = "Standard";

// A layer name from a kind: letters, digits, "_" and "-" kept, anything else "_"; "0" (the
// layer every drawing has) for no kind.
std::string LayerOf(const std::string& kind)
{
    std::string name;
    for (char c : kind) {
        const bool plain =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        name.push_back(plain ? c : '_');
    }
    return name.empty() ? std::string("0") : name.substr(0, MaxDxfText);
}

// A label as DXF text: printable ASCII as it is, every other character (and "\" and "%", which
// DXF text would read as codes) as \U+XXXX; characters beyond the basic plane, which that form
// cannot hold, as U+FFFD.
std::string DxfText(const std::string& label)
{
    std::string text;
    for (char32_t c : Detail::LabelCharacters(label)) {
        std::string piece;
        if (c >= 0x20 && c < 0x7F && c != '\\' && c != '%') {
            piece.push_back(static_cast<char>(c));
        } else {
            char escaped[16];
            std::snprintf(escaped, sizeof escaped, "\\U+%04X", static_cast<unsigned>(c > 0xFFFF ? 0xFFFD : c));
            piece = escaped;
        }
        if (text.size() + piece.size() > MaxDxfText)
            break;
        text += piece;
    }
    return text;
}

// Line weights in hundredths of a millimetre: cut outlines heavy, the others fine.
constexpr int CutLineWeight = 50;
constexpr int ThinLineWeight = 18;
// A text's height in DXF is about its capital letters', this share of the font's size.
constexpr double CapitalShare = 0.72;

// True when the file ends with the end-of-file group: the stream writer reports no errors, and
// a failed write loses everything after it.
bool EndsComplete(const std::string& path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return false;
    const std::streamoff size = in.tellg();
    const char expected[] = "\nEOF\n";
    const std::streamoff length = sizeof expected - 1;
    if (size < length)
        return false;
    in.seekg(size - length);
    char tail[sizeof expected] = {};
    in.read(tail, length);
    return in && std::memcmp(tail, expected, length) == 0;
}

void WriteTables(DL_Dxf& dxf, DL_WriterA& dw, const std::vector<std::pair<std::string, int>>& layers)
{
    dw.sectionTables();
    dxf.writeVPort(dw);

    dw.tableLinetypes(3);
    dxf.writeLinetype(dw, DL_LinetypeData("BYBLOCK", "", 0, 0, 0.0));
    dxf.writeLinetype(dw, DL_LinetypeData("BYLAYER", "", 0, 0, 0.0));
    dxf.writeLinetype(dw, DL_LinetypeData("CONTINUOUS", "Solid line", 0, 0, 0.0));
    dw.tableEnd();

    dw.tableLayers(int(layers.size()));
    for (const auto& [name, colour] : layers)
        dxf.writeLayer(dw, DL_LayerData(name, 0), DL_Attributes("", colour, 100, "CONTINUOUS", 1.0));
    dw.tableEnd();

    dw.tableStyle(1);
    dxf.writeStyle(dw, DL_StyleData(TextStyle, 0, 0.0, 1.0, 0.0, 0, 1.0, "txt", ""));
    dw.tableEnd();

    dxf.writeView(dw);
    dxf.writeUcs(dw);
    dw.tableAppid(1);
    dxf.writeAppid(dw, "ACAD");
    dw.tableEnd();
    dxf.writeDimStyle(dw, 1, 1, 1, 1, 1);
    dxf.writeBlockRecord(dw);
    dw.tableEnd();
    dw.sectionEnd();

    dw.sectionBlocks();
    for (const char* block : {"*Model_Space", "*Paper_Space", "*Paper_Space0"}) {
        dxf.writeBlock(dw, DL_BlockData(block, 0, 0.0, 0.0, 0.0));
        dxf.writeEndBlock(dw, block);
    }
    dw.sectionEnd();
}

}  // namespace

DrawResult WriteDxf(const Scene& scene, const View& view, const std::string& path)
{
    const std::lock_guard<std::mutex> turn(Detail::DrawingLock());
    if (view.kind == ViewKind::Model3D)
        return DrawResult{DrawError::BadView, "DXF drawings are made of floor plans and sections only"};
    if (DrawResult result = Detail::CheckDrawing(scene, view); !result)
        return result;
    // The labels as the published page places them.
    const PdfPage& page = DxfLabelPage;
    Detail::Layout layout;
    const Detail::Rect area{page.leftMargin, page.topMargin, page.width - page.leftMargin - page.rightMargin,
                            page.height - page.topMargin - page.bottomMargin};
    if (DrawResult result = Detail::LayOutView(scene, view, area, &layout); !result)
        return result;
    Detail::OutputFile file(path);
    if (DrawResult result = file.Open(); !result)
        return result;
    // dxflib opens the file by its name.
    file.CloseStream();

    std::vector<std::pair<std::string, int>> layers{{"0", 7}};
    double minX = MaxCoordinate, minY = MaxCoordinate, maxX = -MaxCoordinate, maxY = -MaxCoordinate;
    for (const DrawnShape& drawn : layout.drawn.shapes) {
        const Shape& shape = scene.shapes[drawn.shape];
        const std::string layer = LayerOf(shape.kind);
        if (std::none_of(layers.begin(), layers.end(), [&](const auto& known) { return known.first == layer; }))
            layers.emplace_back(layer, Detail::StyleOf(shape.kind).dxfColour);
        for (const Point2& p : drawn.outline) {
            minX = std::min(minX, p.x);
            minY = std::min(minY, p.y);
            maxX = std::max(maxX, p.x);
            maxY = std::max(maxY, p.y);
        }
    }

    {
        DL_Dxf dxf;
        std::unique_ptr<DL_WriterA> dw(dxf.out(file.Path().c_str(), DL_Codes::AC1015));
        if (!dw || dw->openFailed())
            return DrawResult{DrawError::CannotWrite, "cannot open " + file.Path()};

        dxf.writeHeader(*dw);
        dw->dxfString(9, "$INSUNITS");
        dw->dxfInt(70, DxfMetres);
        dw->dxfString(9, "$EXTMIN");
        dw->dxfReal(10, minX);
        dw->dxfReal(20, minY);
        dw->dxfReal(30, 0.0);
        dw->dxfString(9, "$EXTMAX");
        dw->dxfReal(10, maxX);
        dw->dxfReal(20, maxY);
        dw->dxfReal(30, 0.0);
        dw->sectionEnd();

        WriteTables(dxf, *dw, layers);

        dw->sectionEntities();
        for (const DrawnShape& drawn : layout.drawn.shapes) {
            const Shape& shape = scene.shapes[drawn.shape];
            const DL_Attributes attributes(LayerOf(shape.kind), DL_Codes::bylayer,
                                           drawn.role == Role::Cut ? CutLineWeight : ThinLineWeight, "BYLAYER", 1.0);
            dxf.writePolyline(*dw, DL_PolylineData(int(drawn.outline.size()), 0, 0, 1 /* closed */), attributes);
            for (const Point2& p : drawn.outline)
                dxf.writeVertex(*dw, DL_VertexData(p.x, p.y));
            dxf.writePolylineEnd(*dw);
        }
        const double scale = layout.fit.Scale();
        for (const PlacedLabel& label : layout.drawn.labels) {
            const Shape& shape = scene.shapes[label.shape];
            const DL_Attributes attributes(LayerOf(shape.kind), DL_Codes::bylayer, -1, "BYLAYER", 1.0);
            const double cx = (label.viewLeft + label.viewRight) * 0.5;
            const double cy = (label.viewBottom + label.viewTop) * 0.5;
            // Centred horizontally (1) and vertically (2) on the alignment point.
            dxf.writeText(*dw,
                          DL_TextData(cx, cy, 0.0, cx, cy, 0.0, label.fontSize * CapitalShare / scale, 1.0, 0, 1, 2,
                                      DxfText(label.text), TextStyle, 0.0),
                          attributes);
        }
        dw->sectionEnd();

        dxf.writeObjects(*dw);
        dxf.writeObjectsEnd(*dw);
        dw->dxfEOF();
        dw->close();
    }
    if (!EndsComplete(file.Path()))
        return DrawResult{DrawError::CannotWrite, "cannot write " + path + ": the drawing was cut short"};
    DrawResult result = file.Commit();
    if (result)
        result.drawn = std::move(layout.drawn);
    return result;
}

}  // namespace Drawing
