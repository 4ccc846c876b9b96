// The parameter lists of module commands that the host holds for add-ons: made with 'ICLP',
// filled with 'ACLP' and 'CCLP', read with 'GCLP' and 'NCLP', released with 'FCLP'. Each list is
// known by the memory handle the host gave for it, so a list never released shows as a live
// handle.
#pragma once

#include "APIdefs.hpp"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Emulator {

struct ModuleParameter {
    std::string name;
    API_MDCLParTypeID type = API_MDCLParTypeID(0);
    Int32 intValue = 0;
    bool boolValue = false;
    double floatValue = 0.0;
    void* pointerValue = nullptr;
    std::string stringValue;
};

struct ParameterList {
    // Stable addresses: 'GCLP' hands out pointers to the names and texts.
    std::vector<std::unique_ptr<ModuleParameter>> parameters;
    const ModuleParameter* Find(const std::string& name) const;
};

class ModuleCommandState {
public:
    // No lists. (Their handles are the add-on's to release; a reset host forgets them.)
    void Reset();

    std::map<GSHandle, ParameterList> parameterLists;
    // Null for a handle that is no live list.
    ParameterList* FindList(GSHandle handle);
};

}  // namespace Emulator
