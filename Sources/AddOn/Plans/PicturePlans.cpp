// 2D plans saved by the host as a PNG or JPEG picture or a PDF page of the current 2D view, in the
// host's temporary folder. Everything runs on the main thread, inside the page's call, and blocks
// it while the host saves.
#include "Palette/DornavelPalette.hpp"
#include "Palette/MainThread.hpp"
#include "Plans/PlanConstants.hpp"
#include "Plans/PlanFiles.hpp"
#include "Viewpoints/Snapshot.hpp"
#include "Viewpoints/View3D.hpp"

#include <algorithm>

GS::UniString DornavelPalette::CreatePictureFile(bool png)
{
    DORNAVEL_ASSERT_MAIN_THREAD();
    IO::Location file;
    if (!GetPlanFileLocation(png ? PngExtension : JpegExtension, &file))
        return GS::UniString();
    if (SaveWindowPicture(&file, png ? APIFType_PNGFile : APIFType_JPEGFile, png ? PngColorDepth : JpegColorDepth,
                          !Is3DView()) != NoError)
        return GS::UniString();
    return GetPlanFilePath(file);
}

API_Box DornavelPalette::GetPageSize()
{
    DORNAVEL_ASSERT_MAIN_THREAD();
    const API_Box3D box = GetBoundingBox();
    // The page always reaches the origin on its minimum side; the maximum side is not extended.
    return API_Box{std::min(0.0, box.xMin), std::min(0.0, box.yMin), box.xMax, box.yMax};
}

GS::UniString DornavelPalette::CreatePdfFile()
{
    DORNAVEL_ASSERT_MAIN_THREAD();
    const API_Box page = GetPageSize();
    // Without elements that have 3D information the box is empty (its maximum below its minimum)
    // and the page would be of negative infinite size: there is no plan to make.
    if (!(page.xMax >= page.xMin && page.yMax >= page.yMin))
        return GS::UniString();
    IO::Location file;
    if (!GetPlanFileLocation(PdfExtension, &file))
        return GS::UniString();
    API_FileSavePars fileSave;
    fileSave.fileTypeID = APIFType_PdfFile;
    fileSave.file = &file;
    API_SavePars_Pdf pdf;
    pdf.leftMargin = PdfMargin;
    pdf.topMargin = PdfMargin;
    pdf.rightMargin = PdfMargin;
    pdf.bottomMargin = PdfMargin;
    // The extents in double precision, the page measures in single precision, as the host takes them.
    const float width = float(page.xMax - page.xMin);
    const float height = float(page.yMax - page.yMin);
    pdf.sizeX = width * PdfUnitsPerModelUnit + PdfPageExtra;
    pdf.sizeY = height * PdfUnitsPerModelUnit + PdfPageExtra;
    if (ACAPI_Automate(APIDo_SaveID, &fileSave, &pdf) != NoError)
        return GS::UniString();
    return GetPlanFilePath(file);
}
