// The prepared documents' cache names and pass-through members.
#include "Publishing/PreparedCache.hpp"

#include "Palette/JsonRequest.hpp"
#include "Publishing/PublishingJson.hpp"

bool PassThroughMembersHaveTheirKinds(const JSON::ObjectValue& document)
{
    for (const PassThroughMember& member : PassThroughMembers) {
        if (!IsAbsentOrOfKind(document, member.name, member.type))
            return false;
    }
    return true;
}

void CopyPassThroughMembers(const JSON::ObjectValue& from, JSON::ObjectValue* to)
{
    for (const PassThroughMember& member : PassThroughMembers) {
        const JSON::ValueRef value = from.Get(member.name);
        if (value != nullptr)
            to->AddValue(member.name, value);
    }
}

bool GetCacheKey(const GS::UniString& key, GS::UniString* cacheKey, API_Guid* item)
{
    API_Guid guid;
    if (!Publishing::ParseNavigatorGuid(key, &guid))
        return false;
    *cacheKey = Publishing::NavigatorGuidText(guid);
    if (item != nullptr)
        *item = guid;
    return true;
}

const GS::UniString* FindCachedName(const GS::UniString& cacheKey, const GS::Array<GS::UniString>& fileNames)
{
    // Every name contains the empty text.
    if (cacheKey.IsEmpty())
        return nullptr;
    for (const GS::UniString& name : fileNames) {
        if (name.Contains(cacheKey))
            return &name;
    }
    return nullptr;
}
