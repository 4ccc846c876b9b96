// ACAPI_Navigator: the publisher sets map of the navigator, its sets and the children of its items.
// The host models only the publisher sets map; other maps are refused.
#include "Api/Dispatch.hpp"

#include <cstring>

namespace Emulator {

namespace {

// Either pointer may be null and is then written as such, for example "null, index 2".
std::string SetIndexText(const void* par1, const void* par2)
{
    auto* set = static_cast<const API_NavigatorSet*>(par1);
    auto* index = static_cast<const Int32*>(par2);
    return std::string(set == nullptr ? "null" : "map " + std::to_string(int(set->mapId))) + ", index " +
           (index == nullptr ? std::string("null") : std::to_string(*index));
}

std::string ParentText(const void* par1, const void*)
{
    auto* item = static_cast<const API_NavigatorItem*>(par1);
    if (item == nullptr)
        return "null";
    return "map " + std::to_string(int(item->mapId)) + ", " + GuidText(item->guid);
}

// UTF-8 into a zero-terminated buffer of `size` bytes, cut before a character that does not fit.
void CopyName(const GS::UniString& name, char* buffer, std::size_t size)
{
    const std::string text = name.ToUtf8();
    // One byte is kept for the terminator, so `size` must be at least 1. With size 8 and "abcdefé"
    // (8 bytes) the length starts at 7, in the middle of the é, and the loop below steps back to
    // 6, leaving "abcdef".
    std::size_t length = std::min(text.size(), size - 1);
    // Back to the start of a character: continuation bytes are 10xxxxxx.
    while (length > 0 && length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        --length;
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
}

// UTF-16 into a zero-terminated buffer of `size` units, never cutting a surrogate pair.
void CopyName(const GS::UniString& name, char16_t* buffer, std::size_t size)
{
    const std::u16string& units = name.ToUtf16();
    std::size_t length = std::min(units.size(), size - 1);
    // A low surrogate as the first unit left out means its high half would be the last one kept,
    // so that half is dropped too. With size 4 and "ab" plus one surrogate pair, the length goes
    // from 3 to 2.
    if (length > 0 && length < units.size() && units[length] >= 0xDC00 && units[length] <= 0xDFFF)
        --length;
    // memcpy counts bytes while `length` counts UTF-16 units, hence the factor.
    std::memcpy(buffer, units.data(), length * sizeof(char16_t));
    buffer[length] = u'\0';
}

// Folder shares the final return, which also covers a value outside the enumeration.
API_NavigatorItemTypeID ItemType(NavigatorItemKind kind)
{
    switch (kind) {
    case NavigatorItemKind::FloorPlan:
        return API_StoryNavItem;
    case NavigatorItemKind::Section:
        return API_SectionNavItem;
    case NavigatorItemKind::Model3D:
        return API_3DNavItem;
    case NavigatorItemKind::Folder:
        break;
    }
    return API_FolderNavItem;
}

GSErrCode GetSetCount(Host& host, void* par1, void*, void*)
{
    auto* count = static_cast<Int32*>(par1);
    if (count == nullptr)
        return APIERR_BADPARS;
    *count = Int32(host.navigator.GetPublisherSets().size());
    return NoError;
}

// `set` is input and output: its mapId selects the map, and name, guid and rootGuid are filled in.
// A refused call writes nothing to it.
GSErrCode GetSet(Host& host, void* par1, void* par2, void*)
{
    auto* set = static_cast<API_NavigatorSet*>(par1);
    auto* index = static_cast<const Int32*>(par2);
    if (set == nullptr || index == nullptr || set->mapId != API_PublisherSets)
        return APIERR_BADPARS;
    const std::vector<PublisherSet>& sets = host.navigator.GetPublisherSets();
    // Indexes count from 0, so with two sets 0 and 1 are valid. The negative test comes first
    // because the cast would turn -1 into a huge number.
    if (*index < 0 || std::size_t(*index) >= sets.size())
        return APIERR_BADINDEX;
    const PublisherSet& found = sets[std::size_t(*index)];
    CopyName(found.name, set->name, sizeof(set->name));
    set->guid = found.guid;
    set->rootGuid = found.root.guid;
    return NoError;
}

// Lists the direct children only, without descending further. `par2` must be null.
GSErrCode GetChildren(Host& host, void* par1, void* par2, void* par3)
{
    auto* parent = static_cast<const API_NavigatorItem*>(par1);
    auto* children = static_cast<GS::Array<API_NavigatorItem>*>(par3);
    if (parent == nullptr || children == nullptr || par2 != nullptr || parent->mapId != API_PublisherSets)
        return APIERR_BADPARS;
    const NavigatorItem* item = host.navigator.FindItem(parent->guid);
    if (item == nullptr)
        return APIERR_BADID;
    // Cleared only once the parent is found, so a refused call leaves the caller's array as it
    // was.
    children->Clear();
    for (const NavigatorItem& child : item->children) {
        API_NavigatorItem record{};
        // This overload takes the size in UTF-16 units, not bytes, unlike the sizeof in GetSet.
        CopyName(child.name, record.uName, API_NavigatorNameLength);
        record.guid = child.guid;
        // Without the map id, a returned record could not be passed back as the parent of a
        // further call.
        record.mapId = API_PublisherSets;
        record.itemType = ItemType(child.kind);
        children->Push(record);
    }
    return NoError;
}

// Each row pairs an operation with its handler and, where there are inputs worth showing, a
// function that describes them.
const OperationTable& NavigatorOperations()
{
    static const OperationTable table = {
        {APINavigator_GetNavigatorSetNumID, {GetSetCount}},
        {APINavigator_GetNavigatorSetID, {GetSet, SetIndexText}},
        {APINavigator_GetNavigatorChildrenItemsID, {GetChildren, ParentText}},
    };
    return table;
}

}  // namespace

}  // namespace Emulator

GSErrCode ACAPI_Navigator(API_NavigatorID code, void* par1, void* par2, void* par3)
{
    return Emulator::Dispatch(Emulator::NavigatorOperations(), code, par1, par2, par3);
}
