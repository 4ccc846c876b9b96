// The base of the four upload jobs: a multipart POST of one local file to the service, run on the
// job's own thread. Each job hands its outcome to the palette on the main thread.
#pragma once

#include "GSRoot.hpp"

#include <chrono>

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

protected:
    // How one upload ended. `transferred` is false when libcurl failed (no connection, TLS refused,
    // stalled, cut off, an option or the form refused): then there is no status and no body.
    struct UploadOutcome {
        bool transferred = false;
        long status = 0;
        GS::UniString body;
    };

    // The job's thread: sends the file at `filePath` as the form part "file" to GetEndPoint(),
    // streamed from disk while the request is sent.
    UploadOutcome Upload(const GS::UniString& filePath) const;

    // The service API base URL, without a trailing slash.
    const GS::UniString& GetServiceURL() const { return serviceURL; }
    // The palette the job was made for: only it receives the job's outcome.
    UInt64 GetPaletteSerial() const { return paletteSerial; }

    GS::UniString token;
    GS::UniString projectId;

private:
    GS::UniString serviceURL;
    std::chrono::milliseconds stallTime;
    UInt64 paletteSerial;
};

// Endpoints of the uploads, from the service API base URL.
GS::UniString DocumentEndPoint(const GS::UniString& serviceURL, const GS::UniString& folderId);
GS::UniString ResourceEndPoint(const GS::UniString& serviceURL);
