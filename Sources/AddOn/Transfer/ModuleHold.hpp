// A job's request that the host keep the add-on's code loaded while the job exists: made when the
// job's guard member is made, withdrawn when it goes.
#pragma once

#include "ACAPinc.hpp"

class ModuleHold {
public:
    ModuleHold() : held(ACAPI_KeepInMemory(true) == NoError) {}
    // A refused request holds nothing to withdraw.
    ~ModuleHold()
    {
        if (held)
            ACAPI_KeepInMemory(false);
    }
    ModuleHold(const ModuleHold&) = delete;
    ModuleHold& operator=(const ModuleHold&) = delete;

private:
    bool held;
};
