// The download of one IFC model resource of the service into a local file.
#pragma once

#include "InputOutput.hpp"
#include "ModuleHold.hpp"

#include <chrono>

class ImportIFC : public GS::Runnable {
public:
    // Main thread. The service address and the stall time are those of the moment the job is made.
    ImportIFC(const GS::UniString& token, const GS::UniString& resourceId, const GS::UniString& targetPath);
    ~ImportIFC() override;

    // The job's thread. A model already at the target is kept and nothing is requested. Otherwise
    // the resource is streamed into a temporary file of this download's own in the target's folder,
    // which becomes the target only when the whole answer arrived with a success status; on any
    // failure the temporary file is removed and the target is not created. No call-back: the
    // import learns that the download is over from its thread.
    void Run() override;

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
    // The palette the download's progress reports go to: the one that existed when it was made.
    UInt64 paletteSerial;
    // Last: the host keeps the module while the job exists.
    ModuleHold moduleHold;
};
