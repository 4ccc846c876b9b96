// PNG pictures (cairo) and JPEG pictures (cairo's image, compressed by libjpeg).
#include "Drawing/OutputFile.hpp"
#include "Drawing/Render.hpp"

#include <cairo.h>
#include <jpeglib.h>

#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace Drawing {

namespace {

using Detail::OutputFile;

struct SurfaceDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using SurfacePointer = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

DrawResult CheckPictureSize(int width, int height)
{
    if (width < 1 || height < 1 || width > MaxPictureSide || height > MaxPictureSide ||
        static_cast<long long>(width) * height > MaxPicturePixels)
        return DrawResult{DrawError::BadSize, "a picture of " + std::to_string(width) + " x " + std::to_string(height) +
                                                  " pixels cannot be drawn"};
    return DrawResult();
}

// The view drawn on an opaque white picture.
DrawResult RenderPicture(const Scene& scene, const View& view, int width, int height, SurfacePointer* picture)
{
    if (DrawResult result = Detail::CheckDrawing(scene, view); !result)
        return result;
    if (DrawResult result = CheckPictureSize(width, height); !result)
        return result;
    SurfacePointer surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        return DrawResult{DrawError::RenderFailed, std::string("cannot make the picture: ") +
                                                       cairo_status_to_string(cairo_surface_status(surface.get()))};
    cairo_t* cr = cairo_create(surface.get());
    const DrawResult result =
        Detail::RenderView(cr, scene, view, Detail::Rect{0.0, 0.0, double(width), double(height)});
    cairo_destroy(cr);
    if (!result)
        return result;
    cairo_surface_flush(surface.get());
    *picture = std::move(surface);
    return DrawResult();
}

cairo_status_t WriteToOutput(void* closure, const unsigned char* data, unsigned int length)
{
    return static_cast<OutputFile*>(closure)->Write(data, length) ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

// libjpeg reports errors through a call-back that must not return: it jumps back to Compress.
struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void JumpOnJpegError(j_common_ptr info)
{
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
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = JumpOnJpegError;
    errors.manager.output_message = IgnoreJpegMessage;
    errors.message[0] = '\0';
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&info);
        std::free(*buffer);
        *buffer = nullptr;
        std::snprintf(message, JMSG_LENGTH_MAX, "%s", errors.message);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, buffer, size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        const auto* source = reinterpret_cast<const std::uint32_t*>(pixels + std::size_t(info.next_scanline) * stride);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t argb = source[x];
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

}  // namespace

DrawResult WritePng(const Scene& scene, const View& view, int width, int height, const std::string& path)
{
    const std::lock_guard<std::mutex> turn(Detail::DrawingLock());
    SurfacePointer picture;
    if (DrawResult result = RenderPicture(scene, view, width, height, &picture); !result)
        return result;
    OutputFile file(path);
    if (DrawResult result = file.Open(); !result)
        return result;
    const cairo_status_t status = cairo_surface_write_to_png_stream(picture.get(), WriteToOutput, &file);
    if (status == CAIRO_STATUS_WRITE_ERROR)
        return file.Commit();  // reports the system's reason; the target is left as far as it was written
    if (status != CAIRO_STATUS_SUCCESS)
        return DrawResult{DrawError::RenderFailed,
                          std::string("cannot encode the PNG picture: ") + cairo_status_to_string(status)};
    return file.Commit();
}

DrawResult WriteJpeg(const Scene& scene, const View& view, int width, int height, const std::string& path, int quality)
{
    const std::lock_guard<std::mutex> turn(Detail::DrawingLock());
    if (quality < 1 || quality > 100)
        return DrawResult{DrawError::BadSize, "JPEG quality " + std::to_string(quality) + " is not from 1 to 100"};
    SurfacePointer picture;
    if (DrawResult result = RenderPicture(scene, view, width, height, &picture); !result)
        return result;
    std::vector<unsigned char> row(std::size_t(width) * 3);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    char message[JMSG_LENGTH_MAX] = {};
    if (!Compress(picture.get(), quality, row.data(), &buffer, &size, message))
        return DrawResult{DrawError::RenderFailed, std::string("cannot encode the JPEG picture: ") + message};
    std::unique_ptr<unsigned char, decltype(&std::free)> compressed(buffer, &std::free);
    OutputFile file(path);
    if (DrawResult result = file.Open(); !result)
        return result;
    file.Write(compressed.get(), size);
    return file.Commit();
}

}  // namespace Drawing
