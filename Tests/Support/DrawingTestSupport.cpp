// Helpers of the tests of drawings, pictures and plans.
#include "DrawingTestSupport.hpp"

#include <cairo.h>
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>

#include <sys/wait.h>

namespace DrawingTesting {

// Gives drawing tests a temporary folder, sample scenes and ways to read back what was drawn.
// ReadPng and ReadJpeg both decode into a Picture, row by row from the top, which tests then ask
// about white areas and colours; on failure it has no pixels and its error is set. DXF and PDF
// files go through external tools started by Run, and RenderPdfPage feeds the tool's picture back
// into ReadPng.
TemporaryFolder::TemporaryFolder()
{
    std::error_code ignored;
    std::filesystem::path base = std::filesystem::temp_directory_path(ignored);
    std::string pattern = ((base.empty() ? std::filesystem::path("/tmp") : base) / "dornavel-drawing-XXXXXX").string();
    // mkdtemp replaces the X's in place, so after the call `pattern` is the name of the new
    // folder.
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot create a temporary folder from " + pattern);
    path = pattern;
}

TemporaryFolder::~TemporaryFolder()
{
    std::error_code ignored;
    // Errors are ignored because a destructor must not throw; a folder that cannot be removed does
    // not fail the test.
    std::filesystem::remove_all(path, ignored);
}

std::vector<std::string> TemporaryFolder::Names() const
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path))
        names.push_back(entry.path().filename().string());
    // The directory is listed in no set order; sorting lets a test compare the names with a fixed
    // list.
    std::sort(names.begin(), names.end());
    return names;
}

bool Picture::IsWhite(int x, int y, int tolerance) const
{
    const Colour c = At(x, y);
    // With a tolerance of 5 each channel must reach 250: (255, 250, 250) counts as white, (255,
    // 249, 255) does not.
    return c.red >= 255 - tolerance && c.green >= 255 - tolerance && c.blue >= 255 - tolerance;
}

bool Picture::AnyNonWhite(int left, int top, int right, int bottom, int tolerance) const
{
    // The right and bottom edges are exclusive, and the area is cut to the picture, so it may
    // reach beyond it. An area left empty gives false.
    for (int y = std::max(top, 0); y < std::min(bottom, height); ++y)
        for (int x = std::max(left, 0); x < std::min(right, width); ++x)
            if (!IsWhite(x, y, tolerance))
                return true;
    return false;
}

std::size_t Picture::CountColours() const
{
    std::set<int> colours;
    // Each channel takes eight bits of its own, so different colours give different numbers: (255,
    // 128, 0) becomes 0xFF8000.
    for (const Colour& c : pixels)
        colours.insert((c.red << 16) | (c.green << 8) | c.blue);
    return colours.size();
}

Picture ReadPng(const std::string& path)
{
    Picture picture;
    cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
    // Cairo reports a failed read through the status of the surface, not by a null pointer, and
    // that surface is destroyed as well.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        picture.error = cairo_status_to_string(cairo_surface_status(surface));
        cairo_surface_destroy(surface);
        return picture;
    }
    picture.width = cairo_image_surface_get_width(surface);
    picture.height = cairo_image_surface_get_height(surface);
    // A row may be padded beyond its pixels, so rows are found by the stride, not by the width.
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    // Without an alpha channel the top byte of a pixel is unused and must not be read as
    // transparency.
    const bool alpha = cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32;
    for (int y = 0; y < picture.height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * stride);
        for (int x = 0; x < picture.width; ++x) {
            const std::uint32_t p = row[x];
            // Premultiplied: composed over white as a viewer shows it.
            const int blank = alpha ? 255 - int(p >> 24) : 0;
            // Half-transparent red, 0x80800000, has alpha 128 and so 127 of white to add: red 128
            // + 127 = 255, green and blue 0 + 127 = 127.
            picture.pixels.push_back(
                Colour{int((p >> 16) & 0xFF) + blank, int((p >> 8) & 0xFF) + blank, int(p & 0xFF) + blank});
        }
    }
    cairo_surface_destroy(surface);
    return picture;
}

namespace {

// The manager must stay the first member: libjpeg knows only its address, which JumpOnError casts
// back to the whole structure.
struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// libjpeg expects this handler not to return, and its default one ends the program. The message is
// formatted before the jump, while the decoder still exists.
void JumpOnError(j_common_ptr info)
{
    JpegErrors* errors = reinterpret_cast<JpegErrors*>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->jump, 1);
}

// Decodes into `rgb` (allocated here with malloc); only plain data in this frame.
bool Decode(std::FILE* file, unsigned char** rgb, int* width, int* height, char* message)
{
    jpeg_decompress_struct info;
    JpegErrors errors;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = JumpOnError;
    // setjmp gives 0 when it is set and 1 when JumpOnError comes back here, so it must precede the
    // decoding calls. The jump leaves `rgb` to the caller, who frees it.
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        std::snprintf(message, JMSG_LENGTH_MAX, "%s", errors.message);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    // Greyscale pictures are widened to three channels too, so the buffer has three bytes per
    // pixel: 12 for 2 × 2.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    *width = int(info.output_width);
    *height = int(info.output_height);
    *rgb = static_cast<unsigned char*>(std::malloc(std::size_t(*width) * *height * 3));
    // The library advances output_scanline with each row it delivers, which ends the loop.
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = *rgb + std::size_t(info.output_scanline) * *width * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

}  // namespace

Picture ReadJpeg(const std::string& path)
{
    Picture picture;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        picture.error = "cannot open " + path;
        return picture;
    }
    unsigned char* rgb = nullptr;
    char message[JMSG_LENGTH_MAX] = {};
    const bool decoded = Decode(file, &rgb, &picture.width, &picture.height, message);
    std::fclose(file);
    // Ownership is taken before the result is checked, so the buffer is also freed when decoding
    // broke off halfway.
    std::unique_ptr<unsigned char, decltype(&std::free)> owned(rgb, &std::free);
    if (!decoded) {
        // Decode may have written the size before it failed; a fresh Picture drops it.
        picture = Picture();
        picture.error = message;
        return picture;
    }
    for (std::size_t i = 0; i < std::size_t(picture.width) * picture.height; ++i)
        picture.pixels.push_back(Colour{rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]});
    return picture;
}

int Run(const std::string& command, std::string* output)
{
    output->clear();
    // Standard error joins the output, so the reason a tool failed reaches the caller's text.
    std::FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return -1;
    char buffer[4096];
    std::size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output->append(buffer, count);
    const int status = ::pclose(pipe);
    // A command ended by a signal gives -1, the same as one that could not be started.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const std::string& path, const std::string& content)
{
    // The unnamed stream is closed at the end of the statement, so the content is written out
    // before the function returns.
    std::ofstream(path, std::ios::binary) << content;
}

Drawing::Shape Box(double xMin, double yMin, double zMin, double xMax, double yMax, double zMax,
                   const std::string& label, const std::string& kind)
{
    Drawing::Shape shape;
    shape.xMin = xMin, shape.yMin = yMin, shape.zMin = zMin;
    shape.xMax = xMax, shape.yMax = yMax, shape.zMax = zMax;
    shape.label = label;
    shape.kind = kind;
    return shape;
}

Drawing::Scene TwoBoxes()
{
    Drawing::Scene scene;
    // The boxes leave a gap from x = 4 to x = 6 and differ in height, 3 against 1; together they
    // span 10 × 2 × 3.
    scene.shapes.push_back(Box(0, 0, 0, 4, 2, 3, "A", "Wall"));
    scene.shapes.push_back(Box(6, 0, 0, 10, 2, 1, "B", "Slab"));
    return scene;
}

namespace {

// Debian's own interpreter, where python3-ezdxf is installed; another python3 earlier on the
// PATH (a version manager's) would not find it.
const char* const DebianPython = "/usr/bin/python3";

}  // namespace

int ReadDxfAsJson(const std::string& path, std::string* output)
{
    return Run(std::string(DebianPython) + " '" DORNAVEL_SOURCE_DIR "/Tests/Support/ReadDxf.py' '" + path + "'",
               output);
}

bool ReadPdfPageSize(const std::string& path, double* width, double* height, std::string* output)
{
    if (Run("pdfinfo '" + path + "'", output) != 0)
        return false;
    std::smatch size;
    static const std::regex PageSize("Page size: +([0-9.]+) x ([0-9.]+) pts");
    // The matches point into *output, which must stay unchanged until both numbers are read. "Page
    // size: 595 x 842 pts" gives 595 and 842.
    if (!std::regex_search(*output, size, PageSize))
        return false;
    *width = std::stod(size[1].str());
    *height = std::stod(size[2].str());
    return true;
}

Picture RenderPdfPage(const std::string& path, const std::string& options)
{
    std::string output;
    // With -singlefile the tool adds only ".png" to the given name and no page number, which is
    // the name read below. The picture stays beside the PDF.
    if (Run("pdftoppm " + options + " -png -singlefile '" + path + "' '" + path + "-page'", &output) != 0) {
        Picture none;
        none.error = "pdftoppm failed: " + output;
        return none;
    }
    return ReadPng(path + "-page.png");
}

}  // namespace DrawingTesting
