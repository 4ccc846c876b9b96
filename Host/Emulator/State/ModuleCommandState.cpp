// The parameter lists of module commands.
#include "State/ModuleCommandState.hpp"

namespace Emulator {

const ModuleParameter* ParameterList::Find(const std::string& name) const
{
    // Nothing here rules out two parameters of one name; the first one added is found.
    for (const auto& parameter : parameters) {
        if (parameter->name == name)
            return parameter.get();
    }
    return nullptr;
}

void ModuleCommandState::Reset()
{
    parameterLists.clear();
}

ParameterList* ModuleCommandState::FindList(GSHandle handle)
{
    auto found = parameterLists.find(handle);
    // Map entries keep their address, so the pointer stays valid while other lists come and go.
    return found == parameterLists.end() ? nullptr : &found->second;
}

}  // namespace Emulator
