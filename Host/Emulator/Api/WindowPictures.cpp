// 'SAVE' of the front window: the table of savers by file type and window kind, and what they share.
#include "Api/WindowPictures.hpp"

#include <sstream>
#include <vector>

namespace Emulator {

namespace {

// Turns a save request for the front window into one call of a saver. SaveFrontWindow checks the
// path, looks for the row that matches both file type and window, has CheckPictureParameters look
// at PNG and JPEG requests, and hands over to that row's function. The other functions supply what
// goes with a drawing: the elements to highlight, the parameters as text, and RecordDrawing, which
// turns the result into an error code and notes a success in the host's views.
const std::vector<WindowSaverRow>& WindowPictureSavers()
{
    // One row per file type and window kind: {type, front window, saver}.
    static const std::vector<WindowSaverRow> rows = {
        {APIFType_PNGFile, APIWind_3DModelID, Save3DWindowPicture},
        {APIFType_PNGFile, APIWind_FloorPlanID, Save2DWindowPng},
        {APIFType_PNGFile, APIWind_SectionID, Save2DWindowPng},
        {APIFType_JPEGFile, APIWind_FloorPlanID, Save2DWindowJpeg},
        {APIFType_JPEGFile, APIWind_SectionID, Save2DWindowJpeg},
        {APIFType_PdfFile, APIWind_FloorPlanID, Save2DWindowPdf},
        {APIFType_PdfFile, APIWind_SectionID, Save2DWindowPdf},
    };
    return rows;
}

}  // namespace

GSErrCode SaveFrontWindow(Host& host, const API_FileSavePars& pars, void* formatPars)
{
    GS::UniString path;
    // Checked before the table, so an unusable location answers APIERR_BADPARS even for a window
    // that has no row.
    if (pars.file->ToPath(&path) != NoError || path.IsEmpty())
        return APIERR_BADPARS;
    for (const WindowSaverRow& row : WindowPictureSavers()) {
        // Both keys have to match: a JPEG request with the 3D window in front passes every row by
        // and ends in APIERR_REFUSEDCMD.
        if (row.fileType != pars.fileTypeID || row.frontWindow != host.views.frontWindow)
            continue;
        // The file type alone tells what the untyped formatPars points to, so the cast to picture
        // parameters stays inside this branch. For a PDF row the pointer goes on to the saver
        // unchecked, null included.
        if (pars.fileTypeID == APIFType_PNGFile || pars.fileTypeID == APIFType_JPEGFile) {
            if (GSErrCode err = CheckPictureParameters(pars.fileTypeID, host.views.frontWindow,
                                                       static_cast<const API_SavePars_Picture*>(formatPars)))
                return err;
        }
        return row.save(host, path.ToUtf8(), formatPars);
    }
    return APIERR_REFUSEDCMD;
}

GSErrCode CheckPictureParameters(API_FTypeID type, API_WindowTypeID window, const API_SavePars_Picture* picture)
{
    if (picture == nullptr)
        return APIERR_BADPARS;
    const bool knownDepth = picture->colorDepth == APIColorDepth_TC24 ||
                            (type == APIFType_PNGFile && picture->colorDepth == APIColorDepth_TC32);
    if (!knownDepth || picture->dithered)
        return APIERR_BADPARS;
    const bool window2D = window == APIWind_FloorPlanID || window == APIWind_SectionID;
    if (picture->view2D != window2D)
        return APIERR_BADPARS;
    return NoError;
}

std::unordered_set<API_Guid> HighlightedElements(const Host& host, bool keepSelectionHighlight)
{
    if (!keepSelectionHighlight)
        return {};
    const std::vector<API_Guid>& selection = host.model.GetSelection();
    return std::unordered_set<API_Guid>(selection.begin(), selection.end());
}

GSErrCode RecordDrawing(Host& host, const std::string& path, const char* format, API_WindowTypeID window,
                        const std::string& parameters, int width, int height, const ProjectDrawing& drawing,
                        Drawing::DrawResult result)
{
    // A failed drawing leaves no record; the caller gets only the code.
    if (!result)
        return DrawResultCode(result);
    SavedDrawing saved;
    saved.file = path;
    saved.format = format;
    saved.window = window;
    // Only a floor plan depends on the current storey; a section or the 3D window is recorded with
    // 0.
    saved.storey = window == APIWind_FloorPlanID ? host.views.currentStorey : 0;
    saved.parameters = parameters;
    saved.width = width;
    saved.height = height;
    saved.elements = drawing.elements;
    // The result was passed by value, so its content can be moved out, while the drawing belongs
    // to the caller and stays as it is.
    saved.drawn = std::move(result.drawn);
    host.views.RecordDrawing(std::move(saved));
    return NoError;
}

namespace {

std::string NumberText(float value)
{
    // Stream formatting drops trailing zeros and keeps up to six significant digits: 10.0f reads
    // "10", where std::to_string would give "10.000000".
    std::ostringstream text;
    text << value;
    return text.str();
}

}  // namespace

std::string PictureParametersText(const void* pictureParameters)
{
    auto* picture = static_cast<const API_SavePars_Picture*>(pictureParameters);
    if (picture == nullptr)
        return "no picture parameters";
    auto flag = [](bool value) { return value ? "1" : "0"; };
    return "depth " + std::to_string(int(picture->colorDepth)) + ", flags " + flag(picture->dithered) +
           flag(picture->view2D) + flag(picture->crop) + flag(picture->keepSelectionHighlight);
}

std::string PdfParametersText(const void* pdfParameters)
{
    auto* pdf = static_cast<const API_SavePars_Pdf*>(pdfParameters);
    if (pdf == nullptr)
        return "no PDF parameters";
    return "margins " + NumberText(pdf->leftMargin) + " " + NumberText(pdf->topMargin) + " " +
           NumberText(pdf->rightMargin) + " " + NumberText(pdf->bottomMargin) + ", page " + NumberText(pdf->sizeX) +
           " x " + NumberText(pdf->sizeY);
}

}  // namespace Emulator
