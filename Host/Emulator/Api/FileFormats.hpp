// 'SAVE' and 'OPEN' by file type. Each format the host writes or reads keeps its handlers in a file
// of its own and has one row in FileFormats() (Api/FileFormats.cpp); a type without a row, or
// without the handler asked for, is refused as the host refuses a format it cannot write or read.
#pragma once

#include "Application/Host.hpp"

#include <map>
#include <string>

namespace Emulator {

struct FileFormat {
    // 'SAVE': `pars` checked (a target is given); `formatPars` is the caller's par2, may be null.
    GSErrCode (*save)(Host& host, const API_FileSavePars& pars, void* formatPars) = nullptr;
    // 'OPEN': `pars` checked (a file is given); `formatPars` is the caller's par2, may be null.
    GSErrCode (*open)(Host& host, const API_FileOpenPars& pars, void* formatPars) = nullptr;
    // The format's own parameters as a short text for the call log; null: none shown.
    std::string (*describe)(const void* formatPars) = nullptr;
};

const std::map<API_FTypeID, FileFormat>& FileFormats();

// The call-log texts of 'SAVE' and 'OPEN': "type N, FILE" and the format's own parameters.
std::string SaveParametersText(const void* par1, const void* par2);
std::string OpenParametersText(const void* par1, const void* par2);

// The two dispatcher handlers of ACAPI_Automate.
GSErrCode SaveFile(Host& host, void* par1, void* par2, void* par3);
GSErrCode OpenFile(Host& host, void* par1, void* par2, void* par3);

}  // namespace Emulator
