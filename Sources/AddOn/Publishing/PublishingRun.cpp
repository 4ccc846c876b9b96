// The publishing run: each prepared document of the page's request copied under its document name
// into a folder of its own in "Publish", one upload job per document, all started at once; the page
// is called back when the last upload has ended and then reads the ids the service gave them.
// Everything but the uploads runs on the host's main thread.
#include "PublishingRun.hpp"

#include "Palette/DornavelPalette.hpp"
#include "Publishing/PublishRecords.hpp"
#include "Palette/FileReplacement.hpp"
#include "Palette/JsonRequest.hpp"
#include "Palette/MainThread.hpp"
#include "Palette/PageFileNames.hpp"
#include "Palette/PageCallBacks.hpp"
#include "Palette/StorageLayout.hpp"
#include "Publishing/PublishingConstants.hpp"
#include "PublishingJson.hpp"
#include "Publishing/ExportPublishSet.hpp"
#include "Publishing/PreparedCache.hpp"
#include "Transfer/TransferThreads.hpp"

#include <memory>
#include <vector>

namespace {

constexpr const char* PublishThreadName = "exportPublishSet";

// One element of a run request, read whole before anything is copied.
struct RunElement {
    GS::UniString key;
    GS::UniString docName;
    GS::UniString ext;
    GS::UniString filePath;
    GS::UniString folder;
};

bool ReadRunElement(const JSON::ValueRef& value, RunElement* element)
{
    const auto object = GS::DynamicCast<JSON::ObjectValue>(value);
    return object != nullptr && GetStringMember(*object, "key", &element->key) &&
           GetStringMember(*object, "docName", &element->docName) && GetStringMember(*object, "ext", &element->ext) &&
           GetStringMember(*object, "filePath", &element->filePath) &&
           GetStringMember(*object, "folder", &element->folder);
}

}  // namespace

bool GetPreparedDocument(const GS::UniString& filePath, const IO::Location& preparedFolder, IO::Location* document)
{
    IO::Location candidate;
    if (!filePath.Contains("/")) {
        // A bare name, as a reloaded publish history gives it: the file of that name in the folder.
        if (!IsUsableFileName(filePath))
            return false;
        candidate = preparedFolder;
        if (candidate.AppendToLocal(IO::Name(filePath)) != NoError)
            return false;
    } else {
        // A document the user prepared since the project was opened, also before a later change;
        // never one of another project.
        candidate = IO::Location(filePath);
        IO::Name name;
        if (!IsFolderOfTheSameOpening(candidate.GetParent(), preparedFolder) ||
            candidate.GetLastLocalName(&name) != NoError || !IsUsableFileName(name.ToString()))
            return false;
    }
    if (IO::fileSystem.GetItemType(candidate) != IO::FileSystem::File)
        return false;
    *document = candidate;
    return true;
}

GS::UniString GetUploadName(const GS::UniString& docName, const GS::UniString& ext)
{
    // One name inside the folder.
    const GS::UniString name = SingleFileName(ext.IsEmpty() ? docName : docName + "." + ext);
    return IsUsableFileName(name) ? name : GS::UniString();
}

// ---- the palette's operations

void DornavelPalette::PublishSeletedItems(const GS::UniString& request)
{
    if (HasInstance())
        GetInstance().PublisherItems(request);
}

bool DornavelPalette::IsPublishRunInProgress() const
{
    return publishRun != nullptr && !publishRun->AllEnded();
}

void DornavelPalette::PublisherItems(const GS::UniString& request)
{
    DORNAVEL_ASSERT_MAIN_THREAD();
    // The jobs of the run before read the copies in the "Publish" folder: it may not be rebuilt
    // until the last of them has ended. Their endings still to arrive find the run replaced.
    if (IsPublishRunInProgress()) {
        browser.ExecuteJS(FailedExportPublishCallBack);
        return;
    }
    GS::UniString token;
    GS::UniString projectId;
    GS::Array<PublishSetItem> items;
    const bool handled = HandlePublishSets(request, &token, &projectId, &items);
    *publishSetItems = items;
    completedPublishCount = 0;
    // Endings of the run before that are still to arrive find it replaced and are not heard.
    publishRun = nullptr;
    if (!handled || publishSetItems->IsEmpty()) {
        publishSetItems->Clear();
        browser.ExecuteJS(FailedExportPublishCallBack);
        return;
    }
    const auto run = std::make_shared<PublishRun>(publishSetItems->GetSize(), GetSerial());
    publishRun = run;
    // All jobs start before any is awaited; each ends in EndPublishJob, or in silence when the
    // host refuses its hand-over.
    for (UIndex index = 0; index < publishSetItems->GetSize(); ++index) {
        const GS::UniString threadName = GS::UniString(PublishThreadName) + GS::ValueToUniString(Int64(index));
        try {
            StartTransferJob(GS::RunnableTask(new ExportPublishSet(token, projectId, &(*publishSetItems)[index], run)),
                             threadName);
        } catch (const std::exception&) {
            // A job that never ran has ended all the same, here: the run must still come to its end.
            run->JobEnded(true);
            EndPublishJob(run, nullptr, GS::UniString());
        }
    }
}

bool DornavelPalette::HandlePublishSets(const GS::UniString& request, GS::UniString* token, GS::UniString* projectId,
                                        GS::Array<PublishSetItem>* items)
{
    const std::unique_ptr<IO::Location> folder(CreatePublishTemporaryFolder());
    if (folder == nullptr)
        return false;
    items->Clear();
    // The folder and the copies in it stay on disk for the uploads.
    return GetExportingItems(request, token, projectId, folder.get(), items);
}

bool DornavelPalette::GetExportingItems(const GS::UniString& request, GS::UniString* token, GS::UniString* projectId,
                                        IO::Location* folder, GS::Array<PublishSetItem>* items)
{
    const auto object = ParseJsonObject(request);
    GS::UniString requestToken;
    GS::UniString requestProject;
    if (object == nullptr || !GetStringMember(*object, "projectId", &requestProject) ||
        !GetStringMember(*object, "token", &requestToken))
        return false;
    const auto publishItems = GS::DynamicCast<JSON::ArrayValue>(object->Get("publishItems"));
    if (publishItems == nullptr)
        return false;
    // A mistyped element fails the whole run before anything is copied.
    std::vector<RunElement> elements(publishItems->GetSize());
    for (UIndex index = 0; index < publishItems->GetSize(); ++index) {
        if (!ReadRunElement(publishItems->GetValue(index), &elements[index]))
            return false;
    }
    *token = requestToken;
    *projectId = requestProject;

    // Only prepared documents are uploaded: the page cannot make the add-on send another file.
    const std::unique_ptr<IO::Location> preparedFolder(CreatePreparedFolder());
    for (std::size_t index = 0; index < elements.size() && preparedFolder != nullptr; ++index) {
        const RunElement& element = elements[index];
        IO::Location document;
        GS::UniString documentPath;
        if (!GetPreparedDocument(element.filePath, *preparedFolder, &document) ||
            document.ToPath(&documentPath) != NoError)
            continue;
        // A folder of the element's own, so that two documents of one name both keep their bytes.
        IO::Location own = *folder;
        if (own.AppendToLocal(IO::Name(GS::ValueToUniString(Int64(index)))) != NoError || CreateFolders(own).IsEmpty())
            continue;
        const GS::UniString copy = CopyGuidFile(documentPath, element.docName, element.ext, &own);
        if (copy.IsEmpty())
            continue;
        PublishSetItem item;
        item.filePath = copy;
        item.folderId = element.folder;
        item.key = element.key;
        items->Push(item);
    }
    return true;
}

GS::UniString DornavelPalette::CopyGuidFile(const GS::UniString& filePath, const GS::UniString& docName,
                                            const GS::UniString& ext, IO::Location* folder)
{
    const GS::UniString name = GetUploadName(docName, ext);
    if (name.IsEmpty() || folder == nullptr)
        return GS::UniString();
    IO::Location target = *folder;
    GS::UniString path;
    // The run's folder is emptied when it is made; a file left there all the same (the folder
    // could not be emptied) is replaced, which the host's copy does only after a delete.
    if (target.AppendToLocal(IO::Name(name)) != NoError ||
        CopyReplacingFile(IO::Location(filePath), target) != NoError || target.ToPath(&path) != NoError)
        return GS::UniString();
    return path;
}

GS::UniString DornavelPalette::GetExportedPublishItemIds()
{
    if (!HasInstance())
        return GS::UniString();
    return GetInstance().GetExportedPublishItemData();
}

GS::UniString DornavelPalette::GetExportedPublishItemData()
{
    DORNAVEL_ASSERT_MAIN_THREAD();
    // The jobs write their items only here on the main thread (handed over), so no item changes
    // while the answer is built.
    JSON::ObjectValue ids;
    for (const PublishSetItem& item : *publishSetItems) {
        if (item.exported)
            ids.Add(item.key, item.documentId);
    }
    return Publishing::WriteJson(ids);
}
