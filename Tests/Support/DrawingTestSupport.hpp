// Helpers of the tests of drawings, pictures and plans: temporary folders, pictures decoded by
// independent readers (cairo's PNG reader, libjpeg's decoder), PDF files read by poppler's
// command lines and DXF drawings by ezdxf, small scenes.
#pragma once

#include "Drawing/Drawing.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace DrawingTesting {

// A new, empty folder below the system's temporary folder, removed with everything in it.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    std::string operator/(const std::string& name) const { return path + "/" + name; }
    // The names of the files in the folder, sorted.
    std::vector<std::string> Names() const;

private:
    std::string path;
};

struct Colour {
    int red = 0, green = 0, blue = 0;
};

// A decoded picture; `error` says why none could be read.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<Colour> pixels;  // row by row from the top
    std::string error;

    Colour At(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
    // Paper white, within `tolerance` per channel (JPEG blurs).
    bool IsWhite(int x, int y, int tolerance = 12) const;
    bool AnyNonWhite(int left, int top, int right, int bottom, int tolerance = 12) const;
    std::size_t CountColours() const;
};

Picture ReadPng(const std::string& path);
Picture ReadJpeg(const std::string& path);

// Runs a command line through the shell; answers its exit status, its output (both streams) in *output.
int Run(const std::string& command, std::string* output);

// Reads a DXF drawing with ezdxf (Tests/Support/ReadDxf.py): answers the reader's exit status and,
// in *output, its JSON {"insunits", "auditErrors", "polylines": [{"layer", "closed", "points", "lineweight"}],
// "texts": [{"layer", "text", "align", "height"}], "others"?} or what it said.
int ReadDxfAsJson(const std::string& path, std::string* output);
// The first page's size in points as pdfinfo reads it; false (with what it said in *output) when
// poppler cannot read the file.
bool ReadPdfPageSize(const std::string& path, double* width, double* height, std::string* output);
// The first page rendered by pdftoppm as PNG (`options` choose its resolution), decoded.
Picture RenderPdfPage(const std::string& path, const std::string& options);

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& content);

// Two boxes side by side: "A" (0, 0, 0)-(4, 2, 3), a wall, and "B" (6, 0, 0)-(10, 2, 1), a slab.
// Seen from above or from the south they fill the middle of the picture, with a gap around x = 5.
Drawing::Scene TwoBoxes();
Drawing::Shape Box(double xMin, double yMin, double zMin, double xMax, double yMax, double zMax,
                   const std::string& label = "", const std::string& kind = "Wall");

}  // namespace DrawingTesting
