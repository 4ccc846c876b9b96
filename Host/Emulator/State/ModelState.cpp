// The open project and the selection.
#include "State/ModelState.hpp"

#include <algorithm>

namespace Emulator {

void ModelState::Reset()
{
    project = Project();
    selection.clear();
}

void ModelState::SetProject(Project newProject)
{
    project = std::move(newProject);
    // Elements that are gone cannot stay selected.
    selection.erase(std::remove_if(selection.begin(), selection.end(),
                                   [this](const API_Guid& guid) { return FindElement(guid) == nullptr; }),
                    selection.end());
}

bool ModelState::ResolveElement(const std::string& text, API_Guid* guid) const
{
    API_Guid candidate;
    if (text.size() == 22 && GuidFromIfcGuid(text, &candidate)) {
        // The first element, in the host's order, that carries it as its own or external identifier.
        const std::vector<std::size_t>& positions = project.FindByIfcIdentifier(candidate);
        if (positions.empty())
            return false;
        *guid = project.elements[positions.front()].guid;
        return true;
    }
    GS::Guid parsed;
    if (parsed.ConvertFromString(text.c_str()) != NoError)
        return false;
    candidate = GSGuid2APIGuid(parsed);
    if (FindElement(candidate) == nullptr)
        return false;
    *guid = candidate;
    return true;
}

}  // namespace Emulator
