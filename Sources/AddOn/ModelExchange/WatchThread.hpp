// The watcher of one download run: waits on its own thread until every download thread of the
// run has ended, then hands the run's files to the palette that started it.
#pragma once

#include "GSRoot.hpp"
#include "Transfer/ModuleHold.hpp"

class WatchThread : public GS::Runnable {
public:
    // Main thread. Takes the download threads (it deletes them) and their files, in request order,
    // and keeps the module loaded while it exists.
    WatchThread(const GS::Array<GS::Thread*>& threads, const GS::Array<GS::UniString>& fileNames);
    ~WatchThread() override;
    WatchThread(const WatchThread&) = delete;
    WatchThread& operator=(const WatchThread&) = delete;

    // The watcher's thread: waits without a time-out; every started download counts, whatever
    // its outcome. CompleteImportModels then runs on the main thread, only while the palette of
    // the request exists.
    void Run() override;

private:
    GS::Array<GS::Thread*> threads;
    GS::Array<GS::UniString> fileNames;
    UInt64 paletteSerial;
    ModuleHold moduleHold;
};
