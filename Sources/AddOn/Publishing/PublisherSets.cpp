// The publisher set browser: the sets of the navigator's publisher sets map, and the tree of items
// under a set's root, read from the host's navigator.
#include "PublisherSets.hpp"

#include "ACAPinc.hpp"
#include "Palette/JsonRequest.hpp"
#include "Palette/MainThread.hpp"
#include "Publishing/PublishingConstants.hpp"
#include "PublishingJson.hpp"

GS::UniString GetPublishSetHeaders()
{
    DORNAVEL_ASSERT_MAIN_THREAD();
    Int32 count = 0;
    if (ACAPI_Navigator(APINavigator_GetNavigatorSetNumID, &count) != NoError)
        return GS::UniString();
    JSON::ArrayValue sets;
    for (Int32 index = 0; index < count; ++index) {
        API_NavigatorSet set{};
        set.mapId = PublisherSetsMap;
        // No partial list: the page would take it for all the sets there are.
        if (ACAPI_Navigator(APINavigator_GetNavigatorSetID, &set, &index) != NoError)
            return GS::UniString();
        auto header = GS::NewRef<JSON::ObjectValue>();
        header->Add("title", GS::UniString(set.name, GS::CC_UTF8));
        header->Add("guid", Publishing::NavigatorGuidText(set.guid));
        header->Add("rootGuid", Publishing::NavigatorGuidText(set.rootGuid));
        header->Add("index", index);
        sets.AddValue(header);
    }
    return Publishing::WriteJson(sets);
}

GS::UniString GetPublishSetItems(const GS::UniString& request)
{
    DORNAVEL_ASSERT_MAIN_THREAD();
    const auto object = ParseJsonObject(request);
    GS::UniString rootText;
    if (object == nullptr || !GetStringMember(*object, "rootGuid", &rootText))
        return GS::UniString();
    // The host's parser: a text that is no GUID gives the null GUID, which names no item.
    const GS::Ref<JSON::ArrayValue, GS::Counter> items = MakeJSItems(GSGuid2APIGuid(GS::Guid(rootText.ToCStr())));
    if (items == nullptr)
        return GS::UniString();
    return Publishing::WriteJson(*items);
}

GS::Ref<JSON::ArrayValue, GS::Counter> MakeJSItems(API_Guid parent)
{
    API_NavigatorItem parentItem{};
    parentItem.guid = parent;
    parentItem.mapId = PublisherSetsMap;
    GS::Array<API_NavigatorItem> children;
    // An error is taken as an item without children.
    if (ACAPI_Navigator(APINavigator_GetNavigatorChildrenItemsID, &parentItem, nullptr, &children) != NoError ||
        children.IsEmpty())
        return GS::Ref<JSON::ArrayValue, GS::Counter>();

    auto nodes = GS::NewRef<JSON::ArrayValue>();
    for (const API_NavigatorItem& child : children) {
        auto node = GS::NewRef<JSON::ObjectValue>();
        node->Add("title", GS::UniString(child.uName));
        node->Add("key", Publishing::NavigatorGuidText(child.guid));
        // Depth first: the recursion follows the set's folders.
        const GS::Ref<JSON::ArrayValue, GS::Counter> grandChildren = MakeJSItems(child.guid);
        if (grandChildren != nullptr) {
            node->AddValue("children", grandChildren);
        } else {
            node->Add("isLeaf", true);
            // An empty folder is a leaf too; the page tells it from a view, which it can publish
            // one by one, by this member.
            if (child.itemType == API_FolderNavItem)
                node->Add("isFolder", true);
        }
        nodes->AddValue(node);
    }
    return nodes;
}
