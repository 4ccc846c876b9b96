// The navigator of the open project: its publisher sets map, the sets with their trees of folders
// and views, as the project file gave them.
#pragma once

#include "Project/PublisherSets.hpp"

#include <vector>

namespace Emulator {

// ITEM itself or the item of that GUID in its tree; null when the tree has none.
const NavigatorItem* FindInTree(const NavigatorItem& item, const API_Guid& guid);

class NavigatorState {
public:
    // No publisher sets.
    void Reset();

    // The sets in the navigator's order; replaced whenever a project is opened.
    const std::vector<PublisherSet>& GetPublisherSets() const { return publisherSets; }
    void SetPublisherSets(std::vector<PublisherSet> sets) { publisherSets = std::move(sets); }

    const PublisherSet* FindSet(const API_Guid& setGuid) const;
    // An item of any set, its root included; null when no set has it. `set` (if given) receives
    // the set that holds it.
    const NavigatorItem* FindItem(const API_Guid& itemGuid, const PublisherSet** set = nullptr) const;

private:
    std::vector<PublisherSet> publisherSets;
};

}  // namespace Emulator
