// The base of the four upload jobs: a multipart POST of one local file to the service, run on the
// job's own thread. The subsystem that starts a job owns its ending: the job hands its outcome to
// the palette on the main thread through HandOver.
#pragma once

#include "GSRoot.hpp"
#include "ModuleHold.hpp"

#include <chrono>
#include <functional>

class DornavelPalette;

class BaseExport : public GS::Runnable {
public:
    // Main thread. The service address, the stall time and the palette are those of the moment the
    // job is made.
    BaseExport(const GS::UniString& token, const GS::UniString& projectId);
    ~BaseExport() override;

    void Run() override = 0;
    // The request URL; the base has none.
    virtual GS::UniString GetEndPoint() const;

    GS::UniString GetTokenHeader() const;
    GS::UniString GetClientHeader() const;

    // Main thread, before the job's thread starts (StartTransferJob): the name of that thread. Its
    // name without the publishing run's index ("exportModel", "exportPlan", "exportSnapshot",
    // "exportPublishSet") is the kind of transfer its progress reports name.
    void SetThreadName(const GS::UniString& name) { threadName = name; }

protected:
    // How one upload ended. `transferred` is false when libcurl failed (no connection, TLS refused,
    // stalled, cut off, an option or the form refused): then there is no status and no body.
    struct UploadOutcome {
        bool transferred = false;
        long status = 0;
        GS::UniString body;

        // Transferred with a status of 200 to 299.
        bool Succeeded() const;
    };

    // The job's thread: sends the file at `filePath` as the form part "file" to GetEndPoint(),
    // streamed from disk while the request is sent. While it is sent, the bytes done and the
    // request's total go to the page a few times a second and once when the request is over,
    // before the job hands over its outcome (TransferProgress).
    UploadOutcome Upload(const GS::UniString& filePath) const;
    // The job's thread: `work` runs later on the main thread with the palette the job was made
    // for, if it still exists; otherwise it is dropped (HandOverToPalette).
    void HandOver(std::function<void(DornavelPalette& palette)> work) const;

    // The service API base URL, without a trailing slash.
    const GS::UniString& GetServiceURL() const { return serviceURL; }

    GS::UniString token;
    GS::UniString projectId;

private:
    GS::UniString serviceURL;
    std::chrono::milliseconds stallTime;
    UInt64 paletteSerial;
    GS::UniString threadName;
    // Last, so that the host keeps the module from the end of the base's construction until the
    // start of its destruction.
    ModuleHold moduleHold;
};

// Endpoints of the uploads, from the service API base URL.
GS::UniString DocumentEndPoint(const GS::UniString& serviceURL, const GS::UniString& folderId);
GS::UniString ResourceEndPoint(const GS::UniString& serviceURL);
