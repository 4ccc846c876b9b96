// Preparing publish documents: the items of a request that are not in the cache yet are published
// by the host one after the other and moved into the cache; the page gets the prepared documents,
// the user a report of the items that could not be prepared. Main thread; publishing blocks the
// host until it is done, so the user is told beforehand.
#include "PreparedDocuments.hpp"

#include "ACAPinc.hpp"
#include "Palette/DornavelPalette.hpp"
#include "Publishing/PublishRecords.hpp"
#include "Palette/FileReplacement.hpp"
#include "Palette/JsonRequest.hpp"
#include "Palette/MainThread.hpp"
#include "Palette/ProcessWindow.hpp"
#include "Palette/StorageLayout.hpp"
#include "Palette/UserMessages.hpp"
#include "Publishing/PreparedCache.hpp"
#include "PublishReportDialog.hpp"
#include "Publishing/PublishingConstants.hpp"
#include "PublishingJson.hpp"

#include <memory>
#include <vector>

namespace {

// One element of a preparation request, read whole before anything is published.
struct PreparationElement {
    GS::Ref<JSON::ObjectValue, GS::Counter> object;
    GS::UniString key;
    GS::UniString title;
};

// Every element an object with a string "key" and "title" and pass-through members of their
// kinds; false (and nothing read) otherwise.
bool ReadElements(const JSON::ArrayValue& items, std::vector<PreparationElement>* elements)
{
    for (const JSON::ValueRef& item : items.GetItems()) {
        PreparationElement element;
        element.object = GS::DynamicCast<JSON::ObjectValue>(item);
        if (element.object == nullptr || !GetStringMember(*element.object, "key", &element.key) ||
            !GetStringMember(*element.object, "title", &element.title) ||
            !PassThroughMembersHaveTheirKinds(*element.object))
            return false;
        elements->push_back(std::move(element));
    }
    return true;
}

// "Item i of n: title", i counted from 1.
GS::UniString PhaseText(std::size_t index, std::size_t count, const GS::UniString& title)
{
    GS::UniString text = LocalizedText(PreparationPhase, PreparationPhaseGerman);
    text.ReplaceAll("{i}", GS::ValueToUniString(Int64(index + 1)));
    text.ReplaceAll("{n}", GS::ValueToUniString(Int64(count)));
    // The page's title last, so that nothing in it is taken for a placeholder.
    text.ReplaceAll("{title}", title);
    return text;
}

GS::UniString ExtensionOf(const GS::UniString& path)
{
    IO::Name name;
    GS::UniString extension;
    if (IO::Location(path).GetLastLocalName(&name) != NoError || name.GetExtension(&extension) != NoError)
        return GS::UniString();
    return extension;
}

}  // namespace

// ---- the palette's operations

GS::UniString DornavelPalette::PreparePublishDoc(const GS::UniString& request)
{
    if (!HasInstance())
        return GS::UniString();
    return GetInstance().PreparePublishDocuments(request);
}

GS::UniString DornavelPalette::PreparePublishDocuments(const GS::UniString& request)
{
    DORNAVEL_ASSERT_MAIN_THREAD();
    ShowInformationAlert(LocalizedText(PublishingStartsMessage, PublishingStartsMessageGerman));
    ClearPublishHistory();

    GS::Array<GS::UniString> failedTitles;
    bool cancelled = false;
    const GS::UniString prepared = PreparePublishDocs(request, &failedTitles, &cancelled);
    if (!prepared.IsEmpty()) {
        const auto object = ParseJsonObject(request);
        PublishHistory history;
        if (object != nullptr && GetStringMember(*object, "projectId", &history.projectId) &&
            GetStringMember(*object, "publishSet", &history.publishSet)) {
            history.publishItems = prepared;
            *publishHistory = history;
        }
    }
    if (!failedTitles.IsEmpty()) {
        PublishReportDialog report(failedTitles, IsGerman(), cancelled);
        // However the user closes the report, the preparation is over.
        report.Invoke();
    }
    return prepared;
}

GS::UniString DornavelPalette::PreparePublishDocs(const GS::UniString& request, GS::Array<GS::UniString>* failedTitles,
                                                  bool* cancelled)
{
    DORNAVEL_ASSERT_MAIN_THREAD();
    const auto object = ParseJsonObject(request);
    GS::UniString setText;
    if (object == nullptr || !GetStringMember(*object, "guid", &setText))
        return GS::UniString();
    const auto items = GS::DynamicCast<JSON::ArrayValue>(object->Get("publishItems"));
    std::vector<PreparationElement> elements;
    // A malformed element spoils the whole request before anything is published.
    if (items == nullptr || !ReadElements(*items, &elements))
        return GS::UniString();

    const std::unique_ptr<IO::Location> tempPublish(CreateTemporaryFolder(TempPublishFolderName, true));
    if (tempPublish == nullptr)
        return GS::UniString();
    // The project's cache as the project is now: documents prepared from another project, or
    // from this one before it changed, are not in it and are published anew.
    const std::unique_ptr<IO::Location> preparedFolder(CreatePreparedFolder());
    if (preparedFolder == nullptr)
        return GS::UniString();
    RemoveStalePreparedFolders(*preparedFolder);
    // Listed once: files moved in by this preparation do not count for its later elements.
    const GS::Array<GS::UniString> cachedNames = GetFileNamesInFolder(preparedFolder.get(), false);
    const API_Guid setGuid = GSGuid2APIGuid(GS::Guid(setText.ToCStr()));

    JSON::ArrayValue result;
    // Publishing holds the main thread: the host's process window shows how far it is, and its
    // Cancel is read before each item, so that the item being published is finished first.
    std::unique_ptr<ProcessWindow> window;
    if (!elements.empty())
        window = std::make_unique<ProcessWindow>(LocalizedText(PreparationWindowTitle, PreparationWindowTitleGerman),
                                                 Int32(elements.size()));
    for (std::size_t index = 0; index < elements.size(); ++index) {
        const PreparationElement& element = elements[index];
        if (window->IsCancelled()) {
            for (std::size_t rest = index; rest < elements.size(); ++rest)
                failedTitles->Push(elements[rest].title);
            if (cancelled != nullptr)
                *cancelled = true;
            break;
        }
        window->NextPhase(PhaseText(index, elements.size(), element.title));
        GS::UniString path;
        GS::UniString cacheKey;
        API_Guid itemGuid;
        if (GetCacheKey(element.key, &cacheKey, &itemGuid)) {
            path = GetFilePathInPreparedFolder(cacheKey, cachedNames, preparedFolder.get());
            if (path.IsEmpty()) {
                // Each element has the output folder of its position, also when earlier ones were cached.
                path = PublishItem(setGuid, itemGuid, GS::ValueToUniString(Int64(index)), tempPublish.get());
                if (!path.IsEmpty())
                    path = MovedAsGuidFile(cacheKey, path, preparedFolder.get());
            }
        }
        if (path.IsEmpty()) {
            failedTitles->Push(element.title);
            continue;
        }
        auto document = GS::NewRef<JSON::ObjectValue>();
        document->Add("filePath", path);
        document->Add("key", element.key);
        document->Add("ext", ExtensionOf(path));
        document->Add("title", element.title);
        CopyPassThroughMembers(*element.object, document.Get());
        result.AddValue(document);
    }
    return Publishing::WriteJson(result);
}

// ---- the steps of one item

GS::UniString GetFilePathInPreparedFolder(const GS::UniString& key, const GS::Array<GS::UniString>& fileNames,
                                          IO::Location* preparedFolder)
{
    const GS::UniString* name = FindCachedName(key, fileNames);
    if (name == nullptr || preparedFolder == nullptr)
        return GS::UniString();
    IO::Location location = *preparedFolder;
    GS::UniString path;
    if (location.AppendToLocal(IO::Name(*name)) != NoError || location.ToPath(&path) != NoError)
        return GS::UniString();
    return path;
}

GS::UniString PublishItem(API_Guid publisherSet, API_Guid item, const GS::UniString& folderName,
                          IO::Location* baseFolder)
{
    if (baseFolder == nullptr)
        return GS::UniString();
    IO::Location output = *baseFolder;
    if (output.AppendToLocal(IO::Name(folderName)) != NoError || CreateFolders(output).IsEmpty())
        return GS::UniString();

    API_PublishPars pars{};
    pars.guid = publisherSet;
    pars.path = &output;
    GS::Array<API_Guid> selected{item};
    if (ACAPI_Automate(APIDo_PublishID, &pars, &selected) != NoError)
        return GS::UniString();

    PublishFolderEnumerator walker;
    try {
        // The walk's own result is not looked at: the path recorded so far is the answer.
        walker.DoIt(output);
    } catch (const GS::Exception&) {
        // Errors of the walk are swallowed likewise.
    }
    return walker.GetFoundPath();
}

GS::UniString MovedAsGuidFile(const GS::UniString& key, const GS::UniString& publishedPath,
                              IO::Location* preparedFolder)
{
    if (preparedFolder == nullptr)
        return GS::UniString();
    const GS::UniString extension = ExtensionOf(publishedPath);
    // A document of that name is already in the cache when the folder's listing missed it (the
    // same key twice in one request, a listing that failed): the new publication takes its place,
    // which the host's move does only when the old one is deleted first.
    IO::Location target = *preparedFolder;
    GS::UniString path;
    if (target.AppendToLocal(IO::Name(extension.IsEmpty() ? key : key + "." + extension)) != NoError ||
        MoveReplacingFile(IO::Location(publishedPath), target) != NoError || target.ToPath(&path) != NoError)
        return GS::UniString();
    return path;
}

bool PublishFolderEnumerator::FileFound(const IO::Name& name)
{
    IO::Location location = GetCurrentParent();
    GS::UniString path;
    if (location.AppendToLocal(name) != NoError || location.ToPath(&path) != NoError)
        return false;
    // Each file met replaces the one before.
    foundPath = path;
    return true;
}
