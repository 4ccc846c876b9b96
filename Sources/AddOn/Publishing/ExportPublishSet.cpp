// The upload of one published document, the id the service gave it, and the run's completions in
// the palette: the id matched to its item, and the counts that end the run and tell the page when
// the last upload of the run has ended. The completions run on the main thread, handed over by the
// job's thread only while the palette the job was started for exists.
#include "Publishing/ExportPublishSet.hpp"

#include "JSON.hpp"
#include "Palette/DornavelPalette.hpp"
#include "Palette/MainThread.hpp"
#include "Palette/PageCallBacks.hpp"
#include "Palette/PaletteHandOver.hpp"
#include "Publishing/PublishRecords.hpp"

PublishRun::PublishRun(UInt32 jobs, UInt64 paletteSerial) : jobs(jobs), paletteSerial(paletteSerial), unaccounted(jobs)
{
}

void PublishRun::JobEnded(bool handedOver)
{
    // A refused ending is accounted for here: it will never arrive. Should it be the last, no
    // one can tell the page.
    if (!handedOver)
        --unaccounted;
    ++ended;
}

bool PublishRun::EndingArrived()
{
    DORNAVEL_ASSERT_MAIN_THREAD();
    return --unaccounted == 0;
}

ExportPublishSet::ExportPublishSet(const GS::UniString& token, const GS::UniString& projectId, PublishSetItem* item,
                                   std::shared_ptr<PublishRun> run)
    : BaseExport(token, projectId), item(item), filePath(item->filePath), folderId(item->folderId), run(std::move(run))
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
    if (run == nullptr) {
        HandOver([target, documentId](DornavelPalette& palette) {
            palette.RecordPublishedDocument(target, documentId);
            palette.CompleteExportPublishItem();
        });
        return;
    }
    // Only the palette of the run; the work holds the run, so that it can tell whether the run is
    // still the palette's when it arrives.
    const std::shared_ptr<PublishRun> ending = run;
    const bool handedOver =
        HandOverToPalette(run->PaletteSerial(), [ending, target, documentId](DornavelPalette& palette) {
            palette.EndPublishJob(ending, target, documentId);
        });
    run->JobEnded(handedOver);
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

void DornavelPalette::EndPublishJob(const std::shared_ptr<PublishRun>& run, PublishSetItem* item,
                                    const GS::UniString& documentId)
{
    DORNAVEL_ASSERT_MAIN_THREAD();
    // The ending of a run that a newer one has replaced: its item pointer may name an element of
    // the newer list, and its page has moved on.
    if (run == nullptr || run != publishRun)
        return;
    RecordPublishedDocument(item, documentId);
    ++completedPublishCount;
    if (run->EndingArrived())
        browser.ExecuteJS(CompleteExportPublishCallBack);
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
