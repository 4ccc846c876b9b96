// The dispatcher families of the add-on interface (ACAPI_Environment, ACAPI_Automate, ...): a
// table per family from four-character code to handler, and the one entrance they share. Helpers
// for readable argument texts in the call log.
//
// A new operation is a handler function (in the file of the family, or of the state part it
// works on) and one row in its family's table.
#pragma once

#include "Application/Host.hpp"

#include <map>
#include <string>

namespace Emulator {

struct DispatchedOperation {
    // Runs the operation on the host's state; answers the host's error code.
    GSErrCode (*run)(Host& host, void* par1, void* par2, void* par3) = nullptr;
    // The arguments as a short text for the call log; null: the log shows none.
    std::string (*describe)(const void* par1, const void* par2) = nullptr;
};

using OperationTable = std::map<GSType, DispatchedOperation>;

// Logs the call under its four-character code, applies the thread rule and injected faults
// (Host::Enter), then runs the code's handler. A code without a handler answers APIERR_BADID.
GSErrCode Dispatch(const OperationTable& table, GSType code, void* par1, void* par2, void* par3);

// 'GP3D' and the like as their four characters.
std::string CodeText(GSType code);

inline std::string GuidText(const API_Guid& guid)
{
    return APIGuidToString(guid).ToUtf8();
}

inline std::string PointerText(const void* pointer)
{
    return pointer == nullptr ? "null" : "set";
}

}  // namespace Emulator
