// The publish history: set by the page and by a preparation, saved to the project's ".phs" file
// (replaced whole, never left half written nor missing) and loaded from it with the documents
// checked against the prepared-documents cache. The history in memory wins over the file.
#include "PublishHistoryStore.hpp"

#include "Palette/DornavelPalette.hpp"
#include "Publishing/PublishRecords.hpp"
#include "Palette/FileReplacement.hpp"
#include "Palette/HistoryFile.hpp"
#include "Palette/JsonRequest.hpp"
#include "Palette/MainThread.hpp"
#include "Palette/PageFileNames.hpp"
#include "Palette/StorageLayout.hpp"
#include "Publishing/PreparedCache.hpp"
#include "Publishing/PublishingConstants.hpp"
#include "PublishingJson.hpp"

#include <memory>
#include <string>

namespace {

constexpr const char* EmptyAnswer = "[]";

// The history file of the project; false when the folder is not available or the project has
// none. The reset history's empty id belongs to no project; any other id names one file of the
// history folder (a "/" is refused, not replaced: it would name another project's file).
bool HistoryFile(const GS::UniString& projectId, IO::Location* file)
{
    const GS::UniString name = projectId + PublishHistoryExtension;
    if (projectId.IsEmpty() || !IsUsableFileName(name))
        return false;
    const GS::UniString folder = GetFolderPath(PublishHistoryFolderName);
    if (folder.IsEmpty())
        return false;
    *file = IO::Location(folder);
    return file->AppendToLocal(IO::Name(name)) == NoError;
}

// {"publishSet": ..., "publishItems": ...}: the file's content and the page's answer alike.
GS::UniString HistoryText(const PublishHistory& history)
{
    JSON::ObjectValue object;
    object.Add("publishSet", history.publishSet);
    object.Add("publishItems", history.publishItems);
    return Publishing::WriteJson(object);
}

}  // namespace

void DornavelPalette::ClearPublishHistory()
{
    *publishHistory = PublishHistory();
}

void DornavelPalette::SetPublishHistory(const GS::UniString& request)
{
    DORNAVEL_ASSERT_MAIN_THREAD();
    if (!HasInstance())
        return;
    const auto object = ParseJsonObject(request);
    PublishHistory& history = *GetInstance().publishHistory;
    GS::UniString projectId;
    GS::UniString items;
    if (object == nullptr || !GetStringMember(*object, "projectId", &projectId) ||
        !GetStringMember(*object, "publishItems", &items))
        return;
    history.projectId = projectId;
    history.publishItems = items;
    // Without "publishSet" the set stays as it was.
    GetStringMember(*object, "publishSet", &history.publishSet);
}

void DornavelPalette::SavePublishHistory()
{
    if (HasInstance())
        GetInstance().RegisterPublishHistory();
}

void DornavelPalette::RegisterPublishHistory()
{
    DORNAVEL_ASSERT_MAIN_THREAD();
    IO::Location file;
    if (!HistoryFile(publishHistory->projectId, &file))
        return;
    const GS::UniString text = HistoryText(*publishHistory);
    if (text.IsEmpty())
        return;
    // Replaced whole: a reader finds the old history or the new one, never a part, also after a
    // save stopped half-way. Write errors are not reported; the page learns of the history only
    // by loading it.
    ReplaceFileContent(file, text.ToUtf8());
}

void DornavelPalette::GetPublishHistory(const GS::UniString& projectId)
{
    if (HasInstance())
        GetInstance().RetrievePublishHistory(projectId);
}

void DornavelPalette::RetrievePublishHistory(const GS::UniString& projectId)
{
    DORNAVEL_ASSERT_MAIN_THREAD();
    // The history in memory wins: unsaved changes are never overwritten by the file.
    if (publishHistory->projectId == projectId)
        return;
    IO::Location location;
    if (!HistoryFile(projectId, &location))
        return;
    std::string content;
    // A file past its bound reads as absent; the user is told.
    if (!ReadHistoryFile(location, &content))
        return;
    const auto object = ParseJsonObject(GS::UniString(content));
    PublishHistory loaded;
    GS::UniString stored;
    if (object == nullptr || !GetStringMember(*object, "publishSet", &loaded.publishSet) ||
        !GetStringMember(*object, "publishItems", &stored))
        return;
    loaded.publishItems = CheckPublishHistory(stored);
    if (loaded.publishItems.IsEmpty())
        return;
    loaded.projectId = projectId;
    *publishHistory = loaded;
}

GS::UniString DornavelPalette::GetPublishItems(const GS::UniString& projectId)
{
    DORNAVEL_ASSERT_MAIN_THREAD();
    // The reset history belongs to no project, so an empty id is answered like any other.
    if (!HasInstance() || projectId.IsEmpty() || GetInstance().publishHistory->projectId != projectId)
        return EmptyAnswer;
    const GS::UniString text = HistoryText(*GetInstance().publishHistory);
    return text.IsEmpty() ? GS::UniString(EmptyAnswer) : text;
}

GS::UniString CheckPublishHistory(const GS::UniString& items)
{
    const Publishing::ArrayRef stored = Publishing::ParseArray(items);
    if (stored == nullptr)
        return GS::UniString();
    // Only documents prepared from the project as it is now are still prepared.
    const std::unique_ptr<IO::Location> preparedFolder(CreatePreparedFolder());
    if (preparedFolder == nullptr)
        return GS::UniString();
    const GS::Array<GS::UniString> names = GetFileNamesInFolder(preparedFolder.get(), false);

    JSON::ArrayValue checked;
    for (const JSON::ValueRef& item : stored->GetItems()) {
        const auto document = GS::DynamicCast<JSON::ObjectValue>(item);
        GS::UniString key;
        GS::UniString title;
        if (document == nullptr || !GetStringMember(*document, "key", &key) ||
            !GetStringMember(*document, "title", &title) || !PassThroughMembersHaveTheirKinds(*document))
            continue;
        if (!IsAbsentOrOfKind(*document, "ext", JSON::Value::StringType))
            continue;
        const JSON::ValueRef extension = document->Get("ext");
        GS::UniString cacheKey;
        const GS::UniString* match = GetCacheKey(key, &cacheKey) ? FindCachedName(cacheKey, names) : nullptr;
        if (match == nullptr)
            continue;
        auto result = GS::NewRef<JSON::ObjectValue>();
        // The file's name alone: the temporary folder's place may differ after a restart.
        result->Add("filePath", *match);
        result->Add("key", key);
        result->Add("title", title);
        if (extension != nullptr)
            result->AddValue("ext", extension);
        CopyPassThroughMembers(*document, result.Get());
        checked.AddValue(result);
    }
    return Publishing::WriteJson(checked);
}
