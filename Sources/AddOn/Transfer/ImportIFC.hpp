// The download of one IFC model resource of the service into a local file.
#pragma once

#include "InputOutput.hpp"
#include "ModuleHold.hpp"

#include <chrono>
#include <memory>

// How one download ended, for the import that waits for it: written by the job's thread before its
// Run() returns, read by the import's watcher after joining that thread.
struct DownloadOutcome {
    enum Result {
        NotEnded,               // the job has not run to its end
        Stored,                 // the whole model arrived with a success status and is at the target
        AlreadyThere,           // a model was at the target already: nothing was requested
        NotFound,               // the service answered 404 or 410
        Refused,                // the service answered another status outside 200-299
        ConnectionFailed,       // no whole answer: no connection, no name, stalled, cut off, a redirect elsewhere
        CertificateNotTrusted,  // the service's TLS certificate was not accepted
        TooLarge,               // the answer was larger than a transfer may bring
        NotStored,              // the answer could not be written whole into the target's folder
        NotSent,                // the request could not be made (an unusable token, libcurl refused it)
    };
    Result result = NotEnded;
    long status = 0;   // the HTTP status of the answer, 0 when none came
    int curlCode = 0;  // libcurl's result of the transfer, 0 when it completed or none was made

    // The model is at the target.
    bool Arrived() const { return result == Stored || result == AlreadyThere; }
};

// The outcome of a transfer that libcurl ended with `curlCode` (a CURLcode) after an answer of
// HTTP `status` (0: none) whose body, if any, was written whole: Stored for a success status.
DownloadOutcome::Result ClassifyDownload(int curlCode, long status);

// A temporary model file in `folder` that no other of this process is given: "TempIfcFile-PID-N.part",
// PID this process's id and N counting up. Such files are the downloads' and the page's IFC text's
// on their way to their final names; a file of this form whose process has ended is a leftover.
// Empty when `folder` is. Any thread.
IO::Location MakeTempIfcFileLocation(const IO::Location& folder);
// The process id of a name of that form; false for every other name.
bool ReadTempIfcFileProcess(const GS::UniString& name, long* processId);

class ImportIFC : public GS::Runnable {
public:
    // Main thread. The service address and the stall time are those of the moment the job is made.
    ImportIFC(const GS::UniString& token, const GS::UniString& resourceId, const GS::UniString& targetPath);
    ~ImportIFC() override;

    // The job's thread. A model already at the target is kept and nothing is requested. Otherwise
    // the resource is streamed into a temporary file of this download's own in the target's folder,
    // which becomes the target only when the whole answer arrived with a success status; on any
    // failure the temporary file is removed and the target is not created. No call-back: the
    // import learns that the download is over from its thread, and how from GetOutcome().
    void Run() override;

    // Shared with the import's watcher; complete once Run() has returned.
    std::shared_ptr<const DownloadOutcome> GetOutcome() const { return outcome; }

    // True when the model is at the target: stored by this download, or by another of the same
    // version that put it there first.
    bool GetIfcStream(const GS::UniString& resourceId);
    // The service API base URL, without a trailing slash.
    GS::UniString GetEndpoint() const;
    GS::UniString GetClientHeader() const;
    GS::UniString GetTokenHeader() const;
    // A name in the target's folder that no other download of this process uses; empty when the
    // target has no folder.
    IO::Location GetTempFilePath() const;

private:
    GS::UniString token;
    GS::UniString resourceId;
    GS::UniString targetPath;
    GS::UniString serviceURL;
    std::chrono::milliseconds stallTime;
    std::shared_ptr<DownloadOutcome> outcome = std::make_shared<DownloadOutcome>();
    // The palette the download's progress reports go to: the one that existed when it was made.
    UInt64 paletteSerial;
    // Last: the host keeps the module while the job exists.
    ModuleHold moduleHold;
};
