// The plan types of the page, the host's codes and parameters for saving each kind of plan, and
// the PDF page's measures.
#pragma once

#include "APIdefs.hpp"

#include <cstddef>

// The page's plan types ("Create2dPlan").
constexpr int DwgPlanType = 1;
constexpr int PngPlanType = 2;
constexpr int JpegPlanType = 3;
constexpr int PdfPlanType = 4;

constexpr const char* DwgExtension = ".dwg";
constexpr const char* PngExtension = ".png";
constexpr const char* JpegExtension = ".jpg";
constexpr const char* PdfExtension = ".pdf";

// Pictures: the host's colour depth codes, 32-bit colour for PNG and true colour for JPEG.
constexpr API_ColorDepthID PngColorDepth = APIColorDepth_TC32;
constexpr API_ColorDepthID JpegColorDepth = APIColorDepth_TC24;

// PDF: the page is the model's extent (reaching the origin on its minimum side) at 2000 PDF units
// per model unit, plus room for the margins.
constexpr float PdfUnitsPerModelUnit = 2000.0f;
constexpr float PdfPageExtra = 20.0f;
constexpr float PdfMargin = 10.0f;

// The host's DWG translator add-on and its commands.
constexpr UInt32 DwgTranslatorDeveloperID = 1198731108;
constexpr UInt32 DwgTranslatorLocalID = 1322668197;
constexpr Int32 DwgCommandVersion = 1;
// Answers the location of the translator's default configuration file.
constexpr GSType DwgGetDefaultConfigurationCommand = FourCC("GDCO");
// Saves the front 2D window as a drawing.
constexpr GSType DwgSaveCommand = FourCC("SAV2");
// The translator shows no dialog.
constexpr bool DwgSilentMode = true;
constexpr const char* DwgModeParameter = "Mode";
constexpr const char* DwgDefaultMode = "Default";
constexpr const char* DwgFileNameParameter = "FileName";
constexpr const char* DwgConfigFileParameter = "ConfigFile";
// The longest location text the translator's string parameters take, in bytes.
constexpr std::size_t DwgMaxLocationBytes = 511;
