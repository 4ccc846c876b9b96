// 'SAVE' of the front 2D window (the floor plan or a section) as a PNG or JPEG picture at the 2D
// windows' pixel size, or as a one-page PDF of the page size and margins asked for: the
// footprints of the project's elements seen from above (floor plan), or their outlines seen from
// the south (section), each labelled with its ID text.
#include "Api/WindowPictures.hpp"

namespace Emulator {

namespace {

// The view of the front window; false when it is no 2D window this host draws.
bool FrontPlanView(const Host& host, Drawing::View* view)
{
    switch (host.views.frontWindow) {
    case APIWind_FloorPlanID:
        *view = Drawing::FloorPlanView();
        return true;
    case APIWind_SectionID:
        *view = Drawing::SectionView();
        return true;
    default:
        return false;
    }
}

Drawing::Scene PlanScene(const Host& host)
{
    return ProjectScene(host.model.GetProject(), SceneElements::All);
}

GSErrCode SavePicture(Host& host, const std::string& path, const void* pictureParameters, bool png)
{
    auto* picture = static_cast<const API_SavePars_Picture*>(pictureParameters);
    if (picture == nullptr)
        return APIERR_BADPARS;
    const bool knownDepth =
        picture->colorDepth == APIColorDepth_TC24 || (png && picture->colorDepth == APIColorDepth_TC32);
    if (!knownDepth)
        return APIERR_BADPARS;
    Drawing::View view;
    if (!FrontPlanView(host, &view))
        return APIERR_REFUSEDCMD;
    const int width = host.views.planWindowWidth;
    const int height = host.views.planWindowHeight;
    const Drawing::DrawResult result = png ? Drawing::WritePng(PlanScene(host), view, width, height, path)
                                           : Drawing::WriteJpeg(PlanScene(host), view, width, height, path);
    return DrawResultCode(result);
}

}  // namespace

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
    Drawing::View view;
    if (!FrontPlanView(host, &view))
        return APIERR_REFUSEDCMD;
    Drawing::PdfPage page;
    page.width = pdf->sizeX;
    page.height = pdf->sizeY;
    page.leftMargin = pdf->leftMargin;
    page.topMargin = pdf->topMargin;
    page.rightMargin = pdf->rightMargin;
    page.bottomMargin = pdf->bottomMargin;
    const std::string title = host.model.GetProject().name.ToUtf8();
    return DrawResultCode(Drawing::WritePdf(PlanScene(host), view, page, path, title));
}

}  // namespace Emulator
