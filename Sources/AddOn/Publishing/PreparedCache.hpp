// What the preparation of publish documents and the publish history both know of a prepared
// document: the name of its file in the lasting cache "PreparePublish", and the members of it that
// the page hands in and gets back unchanged.
#pragma once

#include "APIdefs.hpp"
#include "JSON.hpp"

// The members of a prepared document that the page hands in and gets back unchanged, with their
// JSON kinds.
struct PassThroughMember {
    const char* name;
    JSON::Value::Type type;
};
constexpr PassThroughMember PassThroughMembers[] = {
    {"isLeaf", JSON::Value::BoolType},       {"folder", JSON::Value::StringType},
    {"isImport", JSON::Value::BoolType},     {"docName", JSON::Value::StringType},
    {"discipline", JSON::Value::StringType}, {"building", JSON::Value::StringType},
    {"floor", JSON::Value::StringType},
};
// True when every pass-through member that `document` has is of its kind.
bool PassThroughMembersHaveTheirKinds(const JSON::ObjectValue& document);
// Copies the pass-through members that `from` has into `to`, in the table's order.
void CopyPassThroughMembers(const JSON::ObjectValue& from, JSON::ObjectValue* to);

// The cache names a document's file by the host's GUID text of its item's key. False for a key
// that is no GUID text: an empty key would match every file, and a "/" would lead out of the
// cache folder. `item`, when given, receives the GUID.
bool GetCacheKey(const GS::UniString& key, GS::UniString* cacheKey, API_Guid* item = nullptr);
// The first of the cache folder's `fileNames` that holds `cacheKey`; null when none does.
const GS::UniString* FindCachedName(const GS::UniString& cacheKey, const GS::Array<GS::UniString>& fileNames);
