// The IFC file type (41) of 'SAVE' and 'OPEN': the project, or a list of its elements, written as
// an IFC4 file; an IFC4 or IFC2x3 file opened as the current project.
#pragma once

#include "Api/Dispatch.hpp"
#include "Api/FileFormats.hpp"

namespace Emulator {

// `formatPars`: API_SavePars_Ifc*.
GSErrCode SaveIfc(Host& host, const API_FileSavePars& pars, void* formatPars);
GSErrCode OpenIfc(Host& host, const API_FileOpenPars& pars, void* formatPars);
std::string IfcParametersText(const void* formatPars);

}  // namespace Emulator
