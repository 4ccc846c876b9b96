// 'SAVE' of the file types that save the front window (PNG and JPEG pictures, PDF pages): the kind
// of the front window decides what is drawn. A table from file type and window kind to a saver;
// each saver lives in a file of its own beside this one, and a new one is one row in
// WindowPictureSavers() (WindowPictures.cpp). Their file types' rows in FileFormats() name
// SaveFrontWindow as their save handler.
#pragma once

#include "Api/DrawResultCode.hpp"
#include "Api/FileFormats.hpp"
#include "Drawing/Drawing.hpp"
#include "Project/ProjectScene.hpp"

#include <string>
#include <unordered_set>

namespace Emulator {

// Saves the front window into `path` (the location of pars, already a path); `formatPars` is the
// caller's par2, may be null.
using WindowSaver = GSErrCode (*)(Host& host, const std::string& path, const void* formatPars);

struct WindowSaverRow {
    API_FTypeID fileType = APIFType_None;
    API_WindowTypeID frontWindow = APIWind_MyDrawID;
    WindowSaver save = nullptr;
};

// The save handler of FileFormats() for these types: the row of the type and the front window;
// none: APIERR_REFUSEDCMD (this host cannot draw that window into that type). The picture types'
// parameters are then checked as the host checks them (CheckPictureParameters).
GSErrCode SaveFrontWindow(Host& host, const API_FileSavePars& pars, void* formatPars);

// APIERR_BADPARS unless `picture` is what the host saves a picture of that type of that window
// with: a colour depth the type has (PNG: 24-bit or 32-bit true colour, 8 or 9; JPEG: 24-bit, 8),
// no dithering (the host dithers only pictures of 256 colours or fewer, and saves true colour
// only), and the 2D-view flag set exactly when the window is a 2D window. The crop flag and the
// selection highlight may be either way: a 2D picture not cropped holds the whole drawing, and the
// selection shows highlighted only when it is kept.
GSErrCode CheckPictureParameters(API_FTypeID type, API_WindowTypeID window, const API_SavePars_Picture* picture);

// The picture parameters as a short text for the call log ("depth 9, flags 0011": dithered, 2D
// view, crop, keep selection highlight).
std::string PictureParametersText(const void* pictureParameters);
// The PDF parameters likewise ("margins 10 10 10 10, page 24020 x 16020": left, top, right,
// bottom; width x height).
std::string PdfParametersText(const void* pdfParameters);

// ---- for the savers: the scene is Project/ProjectScene.hpp, the host's answer to a drawing
//      result DrawResultCode (Api/DrawResultCode.hpp)

// The elements the saved picture shows highlighted: the selection, when it is to be kept.
std::unordered_set<API_Guid> HighlightedElements(const Host& host, bool keepSelectionHighlight);

// Notes a file drawn (host.views.savedDrawings) when the drawing succeeded, and answers the host's
// code for the result.
GSErrCode RecordDrawing(Host& host, const std::string& path, const char* format, API_WindowTypeID window,
                        const std::string& parameters, int width, int height, const ProjectDrawing& drawing,
                        Drawing::DrawResult result);

// ---- the savers (a file each)

// The 3D window as a PNG picture (Window3DPicture.cpp): depth 8 RGB, 9 RGB with alpha.
GSErrCode Save3DWindowPicture(Host& host, const std::string& path, const void* pictureParameters);

// The floor plan of the current storey or the section (Window2DPlans.cpp; FrontPlanDrawing): a
// PNG (colour depth 8: RGB, 9: RGB with alpha) or JPEG (depth 8) picture at the 2D windows' pixel
// size (not cropped: as large as the whole drawing at that scale), or a PDF page of the size and
// margins of its API_SavePars_Pdf. A missing or unusable record: APIERR_BADPARS.
GSErrCode Save2DWindowPng(Host& host, const std::string& path, const void* pictureParameters);
GSErrCode Save2DWindowJpeg(Host& host, const std::string& path, const void* pictureParameters);
GSErrCode Save2DWindowPdf(Host& host, const std::string& path, const void* pdfParameters);

// The drawing of the front 2D window: the floor plan of the current storey, or the section; false
// for another window.
bool FrontPlanDrawing(const Host& host, const std::unordered_set<API_Guid>& highlighted, ProjectDrawing* drawing);

}  // namespace Emulator
