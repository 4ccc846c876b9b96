// The watcher of one download run: waits on its own thread until every download thread of the
// run has ended, then hands the run's files and how each download ended to the palette that
// started it.
#pragma once

#include "GSRoot.hpp"
#include "Transfer/ImportIFC.hpp"
#include "Transfer/ModuleHold.hpp"

#include <memory>

class WatchThread : public GS::Runnable {
public:
    // Main thread. Takes the download threads (it deletes them), their files and their outcomes,
    // in request order (one of each per download), and keeps the module loaded while it exists.
    WatchThread(const GS::Array<GS::Thread*>& threads, const GS::Array<GS::UniString>& fileNames,
                const GS::Array<std::shared_ptr<const DownloadOutcome>>& outcomes);
    ~WatchThread() override;
    WatchThread(const WatchThread&) = delete;
    WatchThread& operator=(const WatchThread&) = delete;

    // The watcher's thread: waits without a time-out; every started download counts, whatever
    // its outcome. CompleteImportModels then runs on the main thread, only while the palette of
    // the request exists. An outcome is read only after its download's thread has ended.
    void Run() override;

private:
    GS::Array<GS::Thread*> threads;
    GS::Array<GS::UniString> fileNames;
    GS::Array<std::shared_ptr<const DownloadOutcome>> outcomes;
    UInt64 paletteSerial;
    ModuleHold moduleHold;
};
