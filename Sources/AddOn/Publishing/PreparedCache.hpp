// What the preparation of publish documents, the publishing run and the publish history know of
// a prepared document: the cache folder that holds it, the name of its file there, and the members
// of it that the page hands in and gets back unchanged.
#pragma once

#include "APIdefs.hpp"
#include "JSON.hpp"

// The cache folders of prepared documents, in the host's temporary folder:
//   "PreparePublish" / OPENING / CHANGES / KEY.ext
// OPENING is the GUID text of the project's opening and CHANGES the count of the project's
// database changes since (ProjectGeneration). A document is reused only from the folder of the
// project as it is now, so that another project, or this one changed, never gets it; a folder of
// another opening or an earlier count is never looked into again.

// The cache folder of the project as the host has it now, created when missing; null when it
// cannot be. Main thread; the caller owns the location.
IO::Location* CreatePreparedFolder();
// True when `folder` is a cache folder of the same opening as `preparedFolder` (a folder that
// CreatePreparedFolder gave): documents prepared since the project was opened, also before a
// change.
bool IsFolderOfTheSameOpening(const IO::Location& folder, const IO::Location& preparedFolder);
// Removes the cache folders that can never be looked into again: the earlier counts of the
// current opening, and the folder of the opening this module prepared for before (those of other
// hosts sharing the temporary folder stay). Main thread; failures are left for the next time.
void RemoveStalePreparedFolders(const IO::Location& preparedFolder);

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
