// The upload of one published document of a publishing run, ending in the run: the id the
// service gave the document matched to its item, and the run's count of finished uploads.
#pragma once

#include "Transfer/BaseExport.hpp"

struct PublishSetItem;

class ExportPublishSet : public BaseExport {
public:
    // Main thread. `item` is an element of the palette's publishSetItems, which must not be
    // rebuilt while the job exists; the job reads its file and folder here and writes it only on
    // the main thread, through the hand-over.
    ExportPublishSet(const GS::UniString& token, const GS::UniString& projectId, PublishSetItem* item);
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
};
