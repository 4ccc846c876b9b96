// The process window's operations of ACAPI_Interface ('IPRW', 'NPRP', 'IPRC', 'CPRW'), in a file
// of their own, one row each in the family's table (Api/Database.cpp).
#pragma once

#include "Api/Dispatch.hpp"

namespace Emulator {

// 'IPRW' par1 const GS::UniString* title, par2 const Int32* phase count (1 or more; else
// APIERR_BADPARS); refused as a misuse while a window is open. Takes the user's prepared Cancel.
const DispatchedOperation& InitProcessWindowOperation();
// 'NPRP' par1 const GS::UniString* the phase's text; refused as a misuse without an open window or
// past the announced phases.
const DispatchedOperation& SetNextProcessPhaseOperation();
// 'IPRC' par1 bool*; refused as a misuse without an open window.
const DispatchedOperation& IsProcessCanceledOperation();
// 'CPRW'; refused as a misuse without an open window.
const DispatchedOperation& CloseProcessWindowOperation();

}  // namespace Emulator
