// 'SAVE' of the front 2D window (the floor plan of the current storey or the section) as a PNG or
// JPEG picture at the 2D windows' pixel size, or as a one-page PDF of the page size and margins
// asked for: the drawing engine's floor plan (the storey cut 1.1 m above its level) or section
// (cut along the project's section line), labelled with the elements' ID texts.
#include "Api/WindowPictures.hpp"

#include <cmath>

namespace Emulator {

namespace {

GSErrCode SavePicture(Host& host, const std::string& path, const void* pictureParameters, bool png)
{
    // Checked by SaveFrontWindow.
    const auto& picture = *static_cast<const API_SavePars_Picture*>(pictureParameters);
    ProjectDrawing drawing;
    if (!FrontPlanDrawing(host, HighlightedElements(host, picture.keepSelectionHighlight), &drawing))
        return APIERR_REFUSEDCMD;
    int width = host.views.planWindowWidth;
    int height = host.views.planWindowHeight;
    // Not cropped to the window's zoom: the whole drawing, at the scale the window shows it.
    if (!picture.crop) {
        const Drawing::DrawResult whole =
            Drawing::WholeViewSize(drawing.scene, drawing.view, width, height, &width, &height);
        if (!whole)
            return DrawResultCode(whole);
    }
    const Drawing::PngColours colours =
        picture.colorDepth == APIColorDepth_TC32 ? Drawing::PngColours::Rgba32 : Drawing::PngColours::Rgb24;
    Drawing::DrawResult result = png ? Drawing::WritePng(drawing.scene, drawing.view, width, height, path, colours)
                                     : Drawing::WriteJpeg(drawing.scene, drawing.view, width, height, path);
    return RecordDrawing(host, path, png ? "PNG" : "JPEG", host.views.frontWindow, PictureParametersText(&picture),
                         width, height, drawing, std::move(result));
}

}  // namespace

bool FrontPlanDrawing(const Host& host, const std::unordered_set<API_Guid>& highlighted, ProjectDrawing* drawing)
{
    switch (host.views.frontWindow) {
    case APIWind_FloorPlanID:
        *drawing = FloorPlanDrawing(host.model.GetProject(), host.views.currentStorey, highlighted);
        return true;
    case APIWind_SectionID:
        *drawing = SectionDrawing(host.model.GetProject(), highlighted);
        return true;
    default:
        return false;
    }
}

GSErrCode Save2DWindowPng(Host& host, const std::string& path, const void* pictureParameters)
{
    return SavePicture(host, path, pictureParameters, true);
}

GSErrCode Save2DWindowJpeg(Host& host, const std::string& path, const void* pictureParameters)
{
    return SavePicture(host, path, pictureParameters, false);
}

GSErrCode Save2DWindowPdf(Host& host, const std::string& path, const void* pdfParameters)
{
    auto* pdf = static_cast<const API_SavePars_Pdf*>(pdfParameters);
    if (pdf == nullptr)
        return APIERR_BADPARS;
    ProjectDrawing drawing;
    // Printed, as the host prints plans: without the selection's highlight.
    if (!FrontPlanDrawing(host, {}, &drawing))
        return APIERR_REFUSEDCMD;
    Drawing::PdfPage page;
    page.width = pdf->sizeX;
    page.height = pdf->sizeY;
    page.leftMargin = pdf->leftMargin;
    page.topMargin = pdf->topMargin;
    page.rightMargin = pdf->rightMargin;
    page.bottomMargin = pdf->bottomMargin;
    const std::string title = host.model.GetProject().name.ToUtf8();
    Drawing::DrawResult result = Drawing::WritePdf(drawing.scene, drawing.view, page, path, title);
    // The page's size is a finite one once the page was made.
    const int width = result ? int(std::lround(page.width)) : 0;
    const int height = result ? int(std::lround(page.height)) : 0;
    return RecordDrawing(host, path, "PDF", host.views.frontWindow, PdfParametersText(pdf), width, height, drawing,
                         std::move(result));
}

}  // namespace Emulator
