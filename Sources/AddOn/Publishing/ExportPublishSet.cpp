// The upload of one published document, the id the service gave it, and the run's completions in
// the palette: the id matched to its item, and the count that tells the page when the last upload
// of the run has ended. The completions run on the main thread, handed over by the job's thread
// only while the palette the job was started for exists.
#include "Publishing/ExportPublishSet.hpp"

#include "JSON.hpp"
#include "Palette/DornavelPalette.hpp"
#include "Palette/MainThread.hpp"
#include "Palette/PageCallBacks.hpp"
#include "Publishing/PublishRecords.hpp"

ExportPublishSet::ExportPublishSet(const GS::UniString& token, const GS::UniString& projectId, PublishSetItem* item)
    : BaseExport(token, projectId), item(item), filePath(item->filePath), folderId(item->folderId)
{
}

ExportPublishSet::~ExportPublishSet() = default;

GS::UniString ExportPublishSet::GetEndPoint() const
{
    return DocumentEndPoint(GetServiceURL(), folderId);
}

void ExportPublishSet::Run()
{
    const UploadOutcome outcome = Upload(filePath);
    GS::UniString documentId;
    if (outcome.Succeeded())
        documentId = GetDocumentId(outcome.body);
    PublishSetItem* const target = item;
    HandOver([target, documentId](DornavelPalette& palette) {
        palette.RecordPublishedDocument(target, documentId);
        palette.CompleteExportPublishItem();
    });
}

GS::UniString ExportPublishSet::GetDocumentId(const GS::UniString& body)
{
    JSON::ValueRef root;
    if (JSON::JDOMStringParser().Parse(body, &root) != NoError || root == nullptr)
        return GS::UniString();
    const auto documents = GS::DynamicCast<JSON::ArrayValue>(root);
    if (documents == nullptr || documents->GetSize() == 0)
        return GS::UniString();
    const auto document = GS::DynamicCast<JSON::ObjectValue>(documents->GetValue(0));
    if (document == nullptr)
        return GS::UniString();
    const auto id = GS::DynamicCast<JSON::StringValue>(document->Get("id"));
    return id == nullptr ? GS::UniString() : id->Get();
}

void DornavelPalette::RecordPublishedDocument(PublishSetItem* item, const GS::UniString& documentId)
{
    DORNAVEL_ASSERT_MAIN_THREAD();
    if (documentId.IsEmpty())
        return;
    // Only an item of the current run: the job's pointer must not write into a list built since.
    for (PublishSetItem& current : *publishSetItems) {
        if (&current == item) {
            current.documentId = documentId;
            current.exported = true;
            return;
        }
    }
}

void DornavelPalette::CompleteExportPublishItem()
{
    DORNAVEL_ASSERT_MAIN_THREAD();
    // Every job of a run comes here once, one at a time on this thread, so exactly the last one
    // finds the count equal to the number of items.
    ++completedPublishCount;
    if (completedPublishCount == publishSetItems->GetSize())
        browser.ExecuteJS(CompleteExportPublishCallBack);
}
