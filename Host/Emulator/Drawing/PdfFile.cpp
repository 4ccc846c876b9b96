// One-page PDF documents of a view (cairo's PDF surface).
#include "Drawing/Labels.hpp"
#include "Drawing/OutputFile.hpp"
#include "Drawing/Render.hpp"

#include <cairo-pdf.h>
#include <cairo.h>

#include <cmath>

namespace Drawing {

namespace {

DrawResult CheckPage(const PdfPage& page)
{
    const double values[] = {page.width,     page.height,      page.leftMargin,
                             page.topMargin, page.rightMargin, page.bottomMargin};
    for (double v : values)
        if (!std::isfinite(v))
            return DrawResult{DrawError::BadSize, "the page size or a margin is not a finite number"};
    if (!(page.width > 0.0 && page.height > 0.0) || page.width > MaxPdfPageSide || page.height > MaxPdfPageSide)
        return DrawResult{DrawError::BadSize, "a page of " + std::to_string(page.width) + " x " +
                                                  std::to_string(page.height) + " points cannot be made"};
    if (page.leftMargin < 0.0 || page.topMargin < 0.0 || page.rightMargin < 0.0 || page.bottomMargin < 0.0)
        return DrawResult{DrawError::BadSize, "a margin is negative"};
    if (!(page.leftMargin + page.rightMargin < page.width && page.topMargin + page.bottomMargin < page.height))
        return DrawResult{DrawError::BadSize, "the margins leave nothing of the page"};
    return DrawResult();
}

cairo_status_t WriteToOutput(void* closure, const unsigned char* data, unsigned int length)
{
    return static_cast<Detail::OutputFile*>(closure)->Write(data, length) ? CAIRO_STATUS_SUCCESS
                                                                          : CAIRO_STATUS_WRITE_ERROR;
}

}  // namespace

DrawResult WritePdf(const Scene& scene, const View& view, const PdfPage& page, const std::string& path,
                    const std::string& title)
{
    const std::lock_guard<std::mutex> turn(Detail::DrawingLock());
    if (DrawResult result = Detail::CheckDrawing(scene, view); !result)
        return result;
    if (DrawResult result = CheckPage(page); !result)
        return result;
    Detail::OutputFile file(path);
    if (DrawResult result = file.Open(); !result)
        return result;

    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(WriteToOutput, &file, page.width, page.height);
    const std::string cleanTitle = Detail::CleanLabel(title);
    if (!cleanTitle.empty())
        cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, cleanTitle.c_str());
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1.0, 1.0, 1.0);
    cairo_paint(cr);
    const Detail::Rect area{page.leftMargin, page.topMargin, page.width - page.leftMargin - page.rightMargin,
                            page.height - page.topMargin - page.bottomMargin};
    DrawnView drawn;
    DrawResult result = Detail::RenderView(cr, scene, view, area, &drawn);
    cairo_destroy(cr);
    // Finishing writes the page and the document's end through WriteToOutput.
    cairo_surface_finish(surface);
    const cairo_status_t status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (!result)
        return result;
    if (status == CAIRO_STATUS_WRITE_ERROR)
        return file.Commit();  // reports the system's reason; the target is left as far as it was written
    if (status != CAIRO_STATUS_SUCCESS)
        return DrawResult{DrawError::RenderFailed,
                          std::string("cannot make the PDF: ") + cairo_status_to_string(status)};
    result = file.Commit();
    if (result)
        result.drawn = std::move(drawn);
    return result;
}

}  // namespace Drawing
