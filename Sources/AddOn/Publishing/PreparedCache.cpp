// The prepared documents' cache folders, cache names and pass-through members.
#include "Publishing/PreparedCache.hpp"

#include "Palette/JsonRequest.hpp"
#include "Palette/MainThread.hpp"
#include "Palette/ProjectGeneration.hpp"
#include "Palette/StorageLayout.hpp"
#include "Publishing/PublishingConstants.hpp"
#include "Publishing/PublishingJson.hpp"

#include <memory>

namespace {

// The opening whose cache folder this module last prepared into; null before the first.
GS::Guid& LastPreparedOpening()
{
    static GS::Guid opening;
    return opening;
}

}  // namespace

// The path is built one level at a time, for example PreparePublish, then the opening's GUID text,
// then 7 after seven changes. The unique_ptr frees the location on every failed step, and
// release() hands it over only once the whole chain of folders exists.
IO::Location* CreatePreparedFolder()
{
    const ProjectGeneration& generation = CurrentProjectGeneration();
    std::unique_ptr<IO::Location> folder(CreateTemporaryFolder(PreparePublishFolderName, false));
    if (folder == nullptr || folder->AppendToLocal(IO::Name(generation.opening.ToUniString())) != NoError ||
        folder->AppendToLocal(IO::Name(GS::ValueToUniString(Int64(generation.changes)))) != NoError ||
        CreateFolders(*folder).IsEmpty())
        return nullptr;
    return folder.release();
}

bool IsFolderOfTheSameOpening(const IO::Location& folder, const IO::Location& preparedFolder)
{
    // Dropping the last level leaves the opening's folder, so counts 4 and 7 of one opening
    // compare equal.
    const IO::Location opening = preparedFolder.GetParent();
    // Without the emptiness test, two locations that have no parent could pass as the same
    // opening.
    return !opening.IsEmpty() && folder.GetParent() == opening;
}

void RemoveStalePreparedFolders(const IO::Location& preparedFolder)
{
    DORNAVEL_ASSERT_MAIN_THREAD();
    const IO::Location opening = preparedFolder.GetParent();
    IO::Name current;
    GS::Array<IO::Name> entries;
    // If the current folder's name cannot be read, nothing is deleted here, since the folder in
    // use could not be told from the stale ones.
    if (preparedFolder.GetLastLocalName(&current) == NoError && IO::Folder(opening).Enumerate(&entries) == NoError) {
        for (const IO::Name& entry : entries) {
            // A fresh copy for each entry, because AppendToLocal extends the location in place.
            IO::Location stale = opening;
            // Deleting what is not there, or cannot go now, is left for the next preparation.
            if (!(entry == current) && stale.AppendToLocal(entry) == NoError)
                IO::fileSystem.Delete(stale);
        }
    }
    const GS::Guid now = CurrentProjectGeneration().opening;
    GS::Guid& last = LastPreparedOpening();
    // Null on the first preparation, and equal to now while the same project stays open; neither
    // case deletes anything.
    if (!last.IsNull() && last != now) {
        IO::Location before = opening.GetParent();
        if (before.AppendToLocal(IO::Name(last.ToUniString())) == NoError)
            IO::fileSystem.Delete(before);
    }
    // Set after the comparison; set earlier, it would hide the change of opening.
    last = now;
}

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
        // Contains, not equality, because the name also carries the extension. The returned
        // pointer refers into fileNames and lasts only as long as that array stays unchanged.
        if (name.Contains(cacheKey))
            return &name;
    }
    return nullptr;
}
