// One-page PDF documents of a view (cairo's PDF surface).
#include "Drawing/Labels.hpp"
#include "Drawing/OutputFile.hpp"
#include "Drawing/Render.hpp"

#include <cairo-pdf.h>
#include <cairo.h>

#include <cmath>
#include <string>

namespace Drawing {

namespace {

// Turns a view of a scene into a one-page PDF. The scene, view and page are checked, cairo draws
// into a string in memory, and the target is opened only once the whole document is there, so a
// refused or failed drawing leaves an existing file alone. The drawing lock is held throughout,
// and the title goes through CleanLabel before cairo gets it.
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

// The closure is WritePdf's `document`; cairo may call this many times, so each piece is appended
// in order.
cairo_status_t WriteToBuffer(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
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
    // The document is made in memory first: a view that turns out to have nothing to draw is
    // refused before the target is touched, as the other writers' checks are.
    std::string document;
    // On failure cairo returns a surface in an error state rather than null, and the calls below
    // then do nothing; the status read after finishing reports it.
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(WriteToBuffer, &document, page.width, page.height);
    const std::string cleanTitle = Detail::CleanLabel(title);
    if (!cleanTitle.empty())
        cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, cleanTitle.c_str());
    cairo_t* cr = cairo_create(surface);
    // White covers the whole page, margins included; only the view is confined to `area`.
    cairo_set_source_rgb(cr, 1.0, 1.0, 1.0);
    cairo_paint(cr);
    // A page 600 wide with margins 50 and 30 gives an area from x = 50 that is 520 wide.
    const Detail::Rect area{page.leftMargin, page.topMargin, page.width - page.leftMargin - page.rightMargin,
                            page.height - page.topMargin - page.bottomMargin};
    DrawnView drawn;
    DrawResult result = Detail::RenderView(cr, scene, view, area, &drawn);
    cairo_destroy(cr);
    // Finishing writes the page and the document's end into the buffer.
    cairo_surface_finish(surface);
    // Read after finishing, which can itself fail, and before the surface is released.
    const cairo_status_t status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    // A refusal from RenderView takes precedence over cairo's own status.
    if (!result)
        return result;
    if (status != CAIRO_STATUS_SUCCESS)
        return DrawResult{DrawError::RenderFailed,
                          std::string("cannot make the PDF: ") + cairo_status_to_string(status)};
    Detail::OutputFile file(path);
    if (DrawResult opened = file.Open(); !opened)
        return opened;
    file.Write(document.data(), document.size());  // a failure is reported by Commit
    result = file.Commit();
    // Only a file fully written reports what was drawn.
    if (result)
        result.drawn = std::move(drawn);
    return result;
}

}  // namespace Drawing
