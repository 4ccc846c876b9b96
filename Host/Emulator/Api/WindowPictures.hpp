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
// none: APIERR_REFUSEDCMD (this host cannot draw that window into that type).
GSErrCode SaveFrontWindow(Host& host, const API_FileSavePars& pars, void* formatPars);

// The picture parameters as a short text for the call log ("depth 9, flags 0011": dithered, 2D
// view, crop, keep selection highlight).
std::string PictureParametersText(const void* pictureParameters);
// The PDF parameters likewise ("margins 10 10 10 10, page 24020 x 16020": left, top, right,
// bottom; width x height).
std::string PdfParametersText(const void* pdfParameters);

// ---- for the savers: the scene is Project/ProjectScene.hpp, the host's answer to a drawing
//      result DrawResultCode (Api/DrawResultCode.hpp)

// ---- the savers (a file each)

// The 3D window as a PNG picture (Window3DPicture.cpp).
GSErrCode Save3DWindowPicture(Host& host, const std::string& path, const void* pictureParameters);

// The floor plan or a section (Window2DPlans.cpp), drawn from every element with 3D information,
// each labelled with its ID text: a PNG (colour depth 8 or 9) or JPEG (depth 8: a JPEG holds no
// alpha) picture at the 2D windows' pixel size, or a PDF page of the size and margins of its
// API_SavePars_Pdf. A missing or unusable record: APIERR_BADPARS.
GSErrCode Save2DWindowPng(Host& host, const std::string& path, const void* pictureParameters);
GSErrCode Save2DWindowJpeg(Host& host, const std::string& path, const void* pictureParameters);
GSErrCode Save2DWindowPdf(Host& host, const std::string& path, const void* pdfParameters);

}  // namespace Emulator
