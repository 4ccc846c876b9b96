// The palette's completion operations, in which the transfer jobs end. Each runs on the host's
// main thread, handed over by the job's thread (HandOverToPalette) only while the palette the job
// was started for still exists: the field is written first, then the page is called, so a page
// that reads the field in answer to the call-back sees the new value.
#include "Palette/DornavelPalette.hpp"
#include "Palette/MainThread.hpp"
#include "Palette/PageCallBacks.hpp"

void DornavelPalette::CompleteExportModel(const GS::UniString& answer)
{
    DORNAVEL_ASSERT_MAIN_THREAD();
    ifcExportResponse = answer;
    browser.ExecuteJS(CompleteExportModelCallBack);
}

void DornavelPalette::FailExportModel()
{
    DORNAVEL_ASSERT_MAIN_THREAD();
    browser.ExecuteJS(FailExportModelCallBack);
}

void DornavelPalette::CompleteExportPlan(const GS::UniString& answer)
{
    DORNAVEL_ASSERT_MAIN_THREAD();
    planExportResponse = answer;
    browser.ExecuteJS(CompleteExportPlanCallBack);
}

void DornavelPalette::FailExportPlan()
{
    DORNAVEL_ASSERT_MAIN_THREAD();
    browser.ExecuteJS(FailExportPlanCallBack);
}

void DornavelPalette::InsertViewpoint(const GS::UniString& response)
{
    DORNAVEL_ASSERT_MAIN_THREAD();
    snapshotResponse = response;
    browser.ExecuteJS(InsertViewpointCallBack);
}

void DornavelPalette::RecordPublishedDocument(PublishSetItem* item, const GS::UniString& documentId)
{
    DORNAVEL_ASSERT_MAIN_THREAD();
    if (documentId.IsEmpty())
        return;
    // Only an item of the current run: the job's pointer must not write into a list built since.
    for (PublishSetItem& current : publishSetItems) {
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
    if (completedPublishCount == publishSetItems.GetSize())
        browser.ExecuteJS(CompleteExportPublishCallBack);
}
