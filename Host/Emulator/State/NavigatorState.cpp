// The navigator's publisher sets and the lookup of their items.
#include "State/NavigatorState.hpp"

namespace Emulator {

// Searches depth first, the item before its children and the children in order. The result points
// into the tree passed in, so it lives no longer than that tree.
const NavigatorItem* FindInTree(const NavigatorItem& item, const API_Guid& guid)
{
    if (item.guid == guid)
        return &item;
    for (const NavigatorItem& child : item.children) {
        if (const NavigatorItem* found = FindInTree(child, guid))
            return found;
    }
    return nullptr;
}

void NavigatorState::Reset()
{
    publisherSets.clear();
}

const PublisherSet* NavigatorState::FindSet(const API_Guid& setGuid) const
{
    for (const PublisherSet& set : publisherSets) {
        if (set.guid == setGuid)
            return &set;
    }
    return nullptr;
}

// Sets are searched in navigator order and the first hit wins. When nothing is found, the caller's
// set pointer is left unchanged.
const NavigatorItem* NavigatorState::FindItem(const API_Guid& itemGuid, const PublisherSet** set) const
{
    for (const PublisherSet& candidate : publisherSets) {
        if (const NavigatorItem* found = FindInTree(candidate.root, itemGuid)) {
            if (set != nullptr)
                *set = &candidate;
            return found;
        }
    }
    return nullptr;
}

}  // namespace Emulator
