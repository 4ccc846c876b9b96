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
                                   [this](const API_Guid& guid) { return project.Find(guid) == nullptr; }),
                    selection.end());
}

bool ModelState::ResolveElement(const std::string& text, API_Guid* guid) const
{
    API_Guid candidate;
    if (text.size() == 22 && GuidFromIfcGuid(text, &candidate)) {
        for (const Element& element : project.elements) {
            if (element.guid == candidate || element.externalIfcId == candidate) {
                *guid = element.guid;
                return true;
            }
        }
        return false;
    }
    GS::Guid parsed;
    if (parsed.ConvertFromString(text.c_str()) != NoError)
        return false;
    candidate = GSGuid2APIGuid(parsed);
    if (project.Find(candidate) == nullptr)
        return false;
    *guid = candidate;
    return true;
}

}  // namespace Emulator
