// The upload of one published document of a publishing run, ending in the run: the id the
// service gave the document matched to its item, and the run's count of ended uploads.
#pragma once

#include "Transfer/BaseExport.hpp"

#include <atomic>
#include <memory>

struct PublishSetItem;

// The jobs of one publishing run, shared by the palette and the jobs, so that the run ends with
// its jobs whatever becomes of their hand-overs to the main thread:
// - a job has ended once it has offered its ending to the main thread, whether the host took
//   the hand-over or refused it (counted on the job's thread); the run is over when every job
//   has ended, and the next run may start;
// - the page's "CompleteExportPublish()" is sent by the ending that is accounted for last: an
//   ending arriving on the main thread, or a refused one, which is accounted for on its job's
//   thread and cannot reach the page. A run whose last ending was refused is over in silence.
class PublishRun {
public:
    // Main thread, before the jobs start. `paletteSerial`: the palette the run belongs to.
    PublishRun(UInt32 jobs, UInt64 paletteSerial);

    UInt64 PaletteSerial() const { return paletteSerial; }
    // Any thread.
    bool AllEnded() const { return ended.load() == jobs; }

    // The job's thread, after offering its ending: `handedOver` false when the host refused it.
    void JobEnded(bool handedOver);
    // Main thread: a job's ending has arrived (or a job that could not start has ended there);
    // true for the one ending that is accounted for last.
    bool EndingArrived();

private:
    const UInt32 jobs;
    const UInt64 paletteSerial;
    std::atomic<UInt32> ended{0};
    std::atomic<UInt32> unaccounted;
};

class ExportPublishSet : public BaseExport {
public:
    // Main thread. `item` is an element of the palette's publishSetItems, which must not be
    // rebuilt while the job exists; the job reads its file and folder here and writes it only on
    // the main thread, through the hand-over. `run` is the run the job belongs to; without one
    // (an upload on its own) the job's ending counts in the palette's completedPublishCount
    // against its item list (CompleteExportPublishItem), if the host takes its hand-over.
    ExportPublishSet(const GS::UniString& token, const GS::UniString& projectId, PublishSetItem* item,
                     std::shared_ptr<PublishRun> run = nullptr);
    ~ExportPublishSet() override;

    // The job's thread. Every outcome counts towards the run's completion; a success status whose
    // answer names the new document also records its id in the item.
    void Run() override;
    GS::UniString GetEndPoint() const override;

    // The "id" string of the first object of the service's JSON array answer; empty for anything
    // else (not JSON, not an array, an empty one, a first element that is no object, an id that is
    // absent or no string).
    static GS::UniString GetDocumentId(const GS::UniString& body);

private:
    PublishSetItem* item;
    GS::UniString filePath;
    GS::UniString folderId;
    std::shared_ptr<PublishRun> run;
};
