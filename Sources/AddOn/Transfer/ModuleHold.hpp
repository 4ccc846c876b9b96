// A job's request that the host keep the add-on's code loaded while the job exists: made as the
// last step of its constructor, withdrawn as the first step of its destructor.
#pragma once

#include "ACAPinc.hpp"

// True when the host granted the request.
inline bool HoldModuleInMemory()
{
    return ACAPI_KeepInMemory(true) == NoError;
}

// Withdraws a request that was granted; a refused one holds nothing to withdraw.
inline void ReleaseModuleHold(bool held)
{
    if (held)
        ACAPI_KeepInMemory(false);
}
