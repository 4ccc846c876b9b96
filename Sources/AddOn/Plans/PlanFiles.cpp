// 2D plans: the current 2D view saved by the host as a PNG or JPEG picture or a PDF page in the
// host's temporary folder, and the choice of plan by the page's plan type (DWG: DwgPlan.cpp).
// Everything runs on the main thread, inside the page's call, and blocks it while the host saves.
#include "Plans/PlanFiles.hpp"

#include "Palette/DornavelPalette.hpp"
#include "Palette/MainThread.hpp"
#include "Palette/TextHelpers.hpp"
#include "Plans/PlanConstants.hpp"
#include "Viewpoints/View3D.hpp"

#include <algorithm>

bool GetPlanFileLocation(const char* extension, IO::Location* file)
{
    API_SpecFolderID folderId = API_TemporaryFolderID;
    IO::Location folder;
    if (ACAPI_Environment(APIEnv_GetSpecFolderID, &folderId, &folder) != NoError)
        return false;
    if (folder.AppendToLocal(IO::Name(GetTimeString() + extension)) != NoError)
        return false;
    *file = folder;
    return true;
}

GS::UniString GetPlanFilePath(const IO::Location& file)
{
    GS::UniString path;
    if (file.ToPath(&path) != NoError)
        return GS::UniString();
    return path;
}

GS::UniString DornavelPalette::Create2dPlan(int planType)
{
    DORNAVEL_ASSERT_MAIN_THREAD();
    GS::UniString result;
    switch (planType) {
    case DwgPlanType:
        result = CreateDwgFile();
        break;
    case PngPlanType:
        result = CreatePictureFile(true);
        break;
    case JpegPlanType:
        result = CreatePictureFile(false);
        break;
    case PdfPlanType:
        result = CreatePdfFile();
        break;
    default:
        // Not a plan type: nothing is made.
        break;
    }
    // Also the empty text: a failed plan must not be uploaded as the one made before it.
    if (HasInstance())
        GetInstance().planFilePath = result;
    return result;
}

GS::UniString DornavelPalette::CreatePictureFile(bool png)
{
    DORNAVEL_ASSERT_MAIN_THREAD();
    IO::Location file;
    if (!GetPlanFileLocation(png ? PngExtension : JpegExtension, &file))
        return GS::UniString();
    API_FileSavePars fileSave;
    fileSave.fileTypeID = png ? APIFType_PNGFile : APIFType_JPEGFile;
    fileSave.file = &file;
    API_SavePars_Picture picture;
    picture.colorDepth = png ? PngColorDepth : JpegColorDepth;
    picture.dithered = false;
    picture.view2D = !Is3DView();
    picture.crop = true;
    picture.keepSelectionHighlight = true;
    if (ACAPI_Automate(APIDo_SaveID, &fileSave, &picture) != NoError)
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
