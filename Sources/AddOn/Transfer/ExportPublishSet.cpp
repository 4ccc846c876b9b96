// The upload of one published document, the id the service gave it, and the hand-over of both to
// the palette's publishing run.
#include "ExportPublishSet.hpp"

#include "JSON.hpp"
#include "ModuleHold.hpp"
#include "Palette/DornavelPalette.hpp"
#include "Palette/PaletteHandOver.hpp"
#include "TransferRequests.hpp"

// Uploads the file of one publish item and reports the resulting document id to the palette, where
// an empty id stands for every kind of failure. Path and folder are copied from `item` here, so
// the job's thread never reads the item; it only passes the pointer on, and the item must live
// until the queued work has run.
ExportPublishSet::ExportPublishSet(const GS::UniString& token, const GS::UniString& projectId, PublishSetItem* item)
    : BaseExport(token, projectId), item(item), filePath(item->filePath), folderId(item->folderId)
{
    heldInMemory = HoldModuleInMemory();
}

ExportPublishSet::~ExportPublishSet()
{
    ReleaseModuleHold(heldInMemory);
}

GS::UniString ExportPublishSet::GetEndPoint() const
{
    return DocumentEndPoint(GetServiceURL(), folderId);
}

void ExportPublishSet::Run()
{
    const UploadOutcome outcome = Upload(filePath);
    GS::UniString documentId;
    if (outcome.transferred && IsSuccessStatus(outcome.status))
        documentId = GetDocumentId(outcome.body);
    PublishSetItem* const target = item;
    HandOverToPalette(GetPaletteSerial(), [target, documentId](DornavelPalette& palette) {
        // Recorded first, so that the id is in place when the completion step runs.
        palette.RecordPublishedDocument(target, documentId);
        palette.CompleteExportPublishItem();
    });
}

// Takes the id of the first array element only: [{"id":"a1"},{"id":"b2"}] gives "a1". Malformed
// JSON, an empty array, a bare object or a numeric id gives an empty string.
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
