// The choice of plan by the page's plan type: the DWG drawing (DwgPlan.cpp), a picture or the PDF
// page (PicturePlans.cpp). Main thread, inside the page's call.
#include "Palette/DornavelPalette.hpp"
#include "Palette/MainThread.hpp"
#include "Plans/PlanConstants.hpp"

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
