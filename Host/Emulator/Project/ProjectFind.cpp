// Looking up elements of the project by their GUID and by their IFC identifiers, through indexes
// built once for every state of the element list.
#include "Project/Project.hpp"

#include <atomic>

namespace Emulator {

namespace {

std::uint64_t NewStamp()
{
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

const std::vector<std::size_t> NoPositions;

}  // namespace

ElementList::ElementList(ElementList&& other) noexcept
    : items(std::move(other.items)), stamp(other.stamp), revision(other.revision)
{
    // The elements went with their stamp; what is left is a list of its own.
    other.items.clear();
    other.stamp = NewStamp();
}

ElementList::ElementList(std::vector<Element> elements) : items(std::move(elements)), stamp(NewStamp()) {}

ElementList& ElementList::operator=(std::vector<Element> elements)
{
    items = std::move(elements);
    stamp = NewStamp();
    ++revision;
    return *this;
}

ElementList& ElementList::operator=(const ElementList& other)
{
    items = other.items;
    stamp = NewStamp();
    ++revision;
    return *this;
}

ElementList& ElementList::operator=(ElementList&& other) noexcept
{
    items = std::move(other.items);
    stamp = NewStamp();
    other.stamp = NewStamp();
    ++revision;
    ++other.revision;
    return *this;
}

std::vector<Element>& ElementList::Changed()
{
    stamp = NewStamp();
    ++revision;
    return items;
}

const Project::Indexes& Project::Indexed() const
{
    if (indexes.built && indexes.stamp == elements.Stamp())
        return indexes;
    indexes.byGuid.clear();
    indexes.byIfcIdentifier.clear();
    indexes.byGuid.reserve(elements.size());
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const Element& element = elements[i];
        indexes.byGuid.emplace(element.guid, i);  // the first of equal GUIDs wins
        indexes.byIfcIdentifier[element.guid].push_back(i);
        if (element.externalIfcId != APINULLGuid && element.externalIfcId != element.guid)
            indexes.byIfcIdentifier[element.externalIfcId].push_back(i);
    }
    indexes.built = true;
    indexes.stamp = elements.Stamp();
    ++indexes.builds;
    return indexes;
}

const Element* Project::Find(const API_Guid& guid) const
{
    const Indexes& indexed = Indexed();
    auto found = indexed.byGuid.find(guid);
    return found == indexed.byGuid.end() ? nullptr : &elements[found->second];
}

Element* Project::Find(const API_Guid& guid)
{
    const Element* element = static_cast<const Project&>(*this).Find(guid);
    if (element == nullptr)
        return nullptr;
    // Handed out for changing: the list counts as changed.
    return &elements[std::size_t(element - &static_cast<const ElementList&>(elements)[0])];
}

const std::vector<std::size_t>& Project::FindByIfcIdentifier(const API_Guid& ifcId) const
{
    const Indexes& indexed = Indexed();
    auto found = indexed.byIfcIdentifier.find(ifcId);
    return found == indexed.byIfcIdentifier.end() ? NoPositions : found->second;
}

}  // namespace Emulator
