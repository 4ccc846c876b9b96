// The open project and the selection.
#pragma once

#include "Project/Project.hpp"

#include <string>
#include <vector>

namespace Emulator {

class ModelState {
public:
    // An empty untitled project, nothing selected.
    void Reset();

    Project& GetProject() { return project; }
    const Project& GetProject() const { return project; }
    // Replaces the project; elements that are gone leave the selection.
    void SetProject(Project newProject);

    // Element GUIDs in selection order.
    const std::vector<API_Guid>& GetSelection() const { return selection; }
    void SetSelection(std::vector<API_Guid> guids) { selection = std::move(guids); }

    // Lookups that leave the project as it is (constant time per element once indexed).
    const Element* FindElement(const API_Guid& guid) const { return project.Find(guid); }
    const std::vector<std::size_t>& FindByIfcIdentifier(const API_Guid& ifcId) const
    {
        return project.FindByIfcIdentifier(ifcId);
    }

    // Resolves an element GUID text or a 22-character IFC GUID text to an element of the project.
    bool ResolveElement(const std::string& text, API_Guid* guid) const;

private:
    Project project;
    std::vector<API_Guid> selection;
};

}  // namespace Emulator
