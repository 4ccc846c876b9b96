// PNG pictures (cairo's image, encoded by libpng: cairo itself writes an opaque picture without
// its alpha channel) and JPEG pictures (cairo's image, compressed by libjpeg).
#include "Drawing/OutputFile.hpp"
#include "Drawing/Render.hpp"

#include <cairo.h>
#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace Drawing {

namespace {

using Detail::OutputFile;

// Draws a view on a cairo image in memory and turns that image into a PNG or JPEG file.
// RenderPicture does the checks and the drawing for both writers, before either opens its target;
// the encoders then convert cairo's 32-bit pixels line by line. PNG data goes straight into the
// OutputFile as it is encoded, while JPEG data is completed in memory first. Both libraries leave
// on errors by a long jump, so the line buffers and files belong to the writers, not to the
// encoding functions.
struct SurfaceDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using SurfacePointer = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

DrawResult CheckPictureSize(int width, int height)
{
    // The product is taken in long long: 50000 x 50000 is 2500000000, more than a 32-bit int
    // holds.
    if (width < 1 || height < 1 || width > MaxPictureSide || height > MaxPictureSide ||
        static_cast<long long>(width) * height > MaxPicturePixels)
        return DrawResult{DrawError::BadSize, "a picture of " + std::to_string(width) + " x " + std::to_string(height) +
                                                  " pixels cannot be drawn"};
    return DrawResult();
}

// The view drawn on an opaque white picture; `format` CAIRO_FORMAT_ARGB32 or CAIRO_FORMAT_RGB24.
DrawResult RenderPicture(const Scene& scene, const View& view, int width, int height, cairo_format_t format,
                         SurfacePointer* picture, DrawnView* drawn)
{
    if (DrawResult result = Detail::CheckDrawing(scene, view); !result)
        return result;
    if (DrawResult result = CheckPictureSize(width, height); !result)
        return result;
    SurfacePointer surface(cairo_image_surface_create(format, width, height));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        return DrawResult{DrawError::RenderFailed, std::string("cannot make the picture: ") +
                                                       cairo_status_to_string(cairo_surface_status(surface.get()))};
    cairo_t* cr = cairo_create(surface.get());
    const DrawResult result =
        Detail::RenderView(cr, scene, view, Detail::Rect{0.0, 0.0, double(width), double(height)}, drawn);
    cairo_destroy(cr);
    if (!result)
        return result;
    // Pending drawing must reach the memory before the encoders read the pixels directly.
    // `*picture` is set only on success.
    cairo_surface_flush(surface.get());
    *picture = std::move(surface);
    return DrawResult();
}

// libjpeg reports errors through a call-back that must not return: it jumps back to Compress.
struct JpegErrors {
    // Must stay the first member: JumpOnJpegError gets a pointer to it and casts that to the whole
    // struct.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void JumpOnJpegError(j_common_ptr info)
{
    // The text is formatted before the jump, while the libjpeg object that holds its parameters
    // still exists.
    JpegErrors* errors = reinterpret_cast<JpegErrors*>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->jump, 1);
}

void IgnoreJpegMessage(j_common_ptr) {}

// Compresses the picture (cairo's premultiplied ARGB, composed over white) into a buffer that
// libjpeg allocates with malloc; `row` holds one RGB line. Only plain data lives in this frame,
// as the error jump skips destructors.
bool Compress(cairo_surface_t* picture, int quality, unsigned char* row, unsigned char** buffer, unsigned long* size,
              char* message)
{
    const int width = cairo_image_surface_get_width(picture);
    const int height = cairo_image_surface_get_height(picture);
    const int stride = cairo_image_surface_get_stride(picture);
    const unsigned char* pixels = cairo_image_surface_get_data(picture);

    jpeg_compress_struct info;
    JpegErrors errors;
    // The error manager and the jump target are set before jpeg_create_compress, because that call
    // can already fail.
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = JumpOnJpegError;
    errors.manager.output_message = IgnoreJpegMessage;
    errors.message[0] = '\0';
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&info);
        std::free(*buffer);
        *buffer = nullptr;
        // `errors` ends with this frame, so its text is copied out to the caller.
        std::snprintf(message, JMSG_LENGTH_MAX, "%s", errors.message);
        return false;
    }
    jpeg_create_compress(&info);
    // WriteJpeg passes a null buffer and size 0, which makes libjpeg allocate and grow the memory
    // itself; pointer and size are final only after jpeg_finish_compress.
    jpeg_mem_dest(&info, buffer, size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so that is set first; they also set a quality, so the
    // caller's comes after.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    // jpeg_write_scanlines advances next_scanline, which ends the loop.
    while (info.next_scanline < info.image_height) {
        // The stride is in bytes and can exceed 4 * width, so lines are found by it.
        const auto* source = reinterpret_cast<const std::uint32_t*>(pixels + std::size_t(info.next_scanline) * stride);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t argb = source[x];
            // White shows through by 255 - alpha. Half-transparent red, stored as alpha 128 and
            // red 128, has blank 127 and becomes 255, 127, 127. A premultiplied channel is at most
            // its alpha, so the sum stays within 255.
            const unsigned blank = 255 - (argb >> 24);
            row[3 * x] = static_cast<unsigned char>(((argb >> 16) & 0xFF) + blank);
            row[3 * x + 1] = static_cast<unsigned char>(((argb >> 8) & 0xFF) + blank);
            row[3 * x + 2] = static_cast<unsigned char>((argb & 0xFF) + blank);
        }
        JSAMPROW rows[1] = {row};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

// libpng reports errors through a call-back that must not return: it jumps back to EncodePng.
void JumpOnPngError(png_structp png, png_const_charp message)
{
    // The error pointer is the `message` given to png_create_write_struct; 200 is the size of that
    // array in WritePng.
    std::snprintf(static_cast<char*>(png_get_error_ptr(png)), 200, "%s", message);
    png_longjmp(png, 1);
}

void IgnorePngWarning(png_structp, png_const_charp) {}

// WritePng compares the message with this text to tell a failed write from an encoding error.
const char* const PngWriteFailed = "the file could not be written";

// png_error does not return: it ends in JumpOnPngError, which leaves libpng for the setjmp in
// EncodePng.
void WritePngData(png_structp png, png_bytep data, png_size_t length)
{
    if (!static_cast<OutputFile*>(png_get_io_ptr(png))->Write(data, length))
        png_error(png, PngWriteFailed);
}

// Nothing to do here, as OutputFile::Commit flushes the stream.
void FlushPng(png_structp) {}

// Encodes the picture (cairo's premultiplied ARGB, or RGB) as 8-bit RGB with or without alpha;
// `row` holds one line. Only plain data lives in this frame, as the error jump skips destructors.
bool EncodePng(cairo_surface_t* picture, bool alpha, unsigned char* row, OutputFile* file, char* message)
{
    const int width = cairo_image_surface_get_width(picture);
    const int height = cairo_image_surface_get_height(picture);
    const int stride = cairo_image_surface_get_stride(picture);
    const unsigned char* pixels = cairo_image_surface_get_data(picture);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, message, JumpOnPngError, IgnorePngWarning);
    if (png == nullptr) {
        std::snprintf(message, 200, "libpng could not start");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    // Errors in the calls below come back here with setjmp non-zero. `png` and `info` are used
    // after the jump, so they must not change once setjmp has been called.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, file, WritePngData, FlushPng);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8,
                 alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const int channels = alpha ? 4 : 3;
    for (int y = 0; y < height; ++y) {
        const auto* source = reinterpret_cast<const std::uint32_t*>(pixels + std::size_t(y) * stride);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t argb = source[x];
            // The top byte of an RGB24 pixel is undefined in cairo, so 255 is used instead;
            // `straight` then returns each channel unchanged.
            const unsigned a = alpha ? argb >> 24 : 255;
            // PNG stores colours not multiplied by alpha. Adding a / 2 rounds to nearest: 64 at
            // alpha 128 gives (16320 + 64) / 128 = 128. Alpha 0 would divide by zero and gives 0.
            const auto straight = [a](unsigned premultiplied) {
                return static_cast<unsigned char>(a == 0 ? 0 : std::min(255u, (premultiplied * 255 + a / 2) / a));
            };
            unsigned char* out = row + std::size_t(x) * channels;
            out[0] = straight((argb >> 16) & 0xFF);
            out[1] = straight((argb >> 8) & 0xFF);
            out[2] = straight(argb & 0xFF);
            if (alpha)
                out[3] = static_cast<unsigned char>(a);
        }
        png_write_row(png, row);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

DrawResult WritePng(const Scene& scene, const View& view, int width, int height, const std::string& path,
                    PngColours colours)
{
    const std::lock_guard<std::mutex> turn(Detail::DrawingLock());
    SurfacePointer picture;
    DrawnView drawn;
    // Only Rgb24 selects a surface without alpha, and only Rgba32 makes EncodePng write a fourth
    // channel, even if the picture is opaque.
    const cairo_format_t format = colours == PngColours::Rgb24 ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32;
    if (DrawResult result = RenderPicture(scene, view, width, height, format, &picture, &drawn); !result)
        return result;
    OutputFile file(path);
    if (DrawResult result = file.Open(); !result)
        return result;
    // Four bytes a pixel are enough for either layout.
    std::vector<unsigned char> row(std::size_t(width) * 4);
    char message[200] = {};
    if (!EncodePng(picture.get(), colours == PngColours::Rgba32, row.data(), &file, message)) {
        // A write that failed: committing reports the system's reason; the target is left as far
        // as it was written.
        if (std::string(message) == PngWriteFailed)
            return file.Commit();
        // Without a Commit, the destructor of `file` closes the stream.
        return DrawResult{DrawError::RenderFailed, std::string("cannot encode the PNG picture: ") + message};
    }
    DrawResult result = file.Commit();
    if (result)
        result.drawn = std::move(drawn);
    return result;
}

DrawResult WriteJpeg(const Scene& scene, const View& view, int width, int height, const std::string& path, int quality)
{
    const std::lock_guard<std::mutex> turn(Detail::DrawingLock());
    if (quality < 1 || quality > 100)
        return DrawResult{DrawError::BadSize, "JPEG quality " + std::to_string(quality) + " is not from 1 to 100"};
    SurfacePointer picture;
    DrawnView drawn;
    // ARGB32 because Compress reads the top byte as alpha.
    if (DrawResult result = RenderPicture(scene, view, width, height, CAIRO_FORMAT_ARGB32, &picture, &drawn); !result)
        return result;
    std::vector<unsigned char> row(std::size_t(width) * 3);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    char message[JMSG_LENGTH_MAX] = {};
    if (!Compress(picture.get(), quality, row.data(), &buffer, &size, message))
        return DrawResult{DrawError::RenderFailed, std::string("cannot encode the JPEG picture: ") + message};
    // libjpeg allocated the buffer with malloc, so it is released with free, also when opening the
    // target fails.
    std::unique_ptr<unsigned char, decltype(&std::free)> compressed(buffer, &std::free);
    OutputFile file(path);
    if (DrawResult result = file.Open(); !result)
        return result;
    // The result can be ignored: OutputFile remembers the failure and Commit reports it.
    file.Write(compressed.get(), size);
    DrawResult result = file.Commit();
    if (result)
        result.drawn = std::move(drawn);
    return result;
}

}  // namespace Drawing
