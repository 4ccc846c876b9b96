// Looking up an element of the project by its GUID.
#include "Project/Project.hpp"

namespace Emulator {

const Element* Project::Find(const API_Guid& guid) const
{
    auto found = findIndex.find(guid);
    if (found != findIndex.end() && found->second < elements.size() && elements[found->second].guid == guid)
        return &elements[found->second];
    // Not indexed, or the index is stale because `elements` changed: a scan decides, and a hit
    // means the index needs rebuilding.
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (elements[i].guid != guid)
            continue;
        findIndex.clear();
        findIndex.reserve(elements.size());
        for (std::size_t j = 0; j < elements.size(); ++j)
            findIndex.emplace(elements[j].guid, j);  // the first of equal GUIDs wins, as in the scan
        return &elements[i];
    }
    return nullptr;
}

Element* Project::Find(const API_Guid& guid)
{
    return const_cast<Element*>(static_cast<const Project&>(*this).Find(guid));
}

}  // namespace Emulator
