// The watcher of a download run.
#include "WatchThread.hpp"

#include "Palette/DornavelPalette.hpp"
#include "Palette/PaletteHandOver.hpp"

WatchThread::WatchThread(const GS::Array<GS::Thread*>& threads, const GS::Array<GS::UniString>& fileNames,
                         const GS::Array<std::shared_ptr<const DownloadOutcome>>& outcomes)
    : threads(threads), fileNames(fileNames), outcomes(outcomes), paletteSerial(DornavelPalette::GetLiveSerial())
{
}

WatchThread::~WatchThread()
{
    for (GS::Thread* thread : threads)
        delete thread;
}

void WatchThread::Run()
{
    for (GS::Thread* thread : threads)
        thread->Join();
    const GS::Array<GS::UniString> files = fileNames;
    // Copied now that every download has ended: the jobs write their outcomes no more.
    GS::Array<DownloadOutcome> ended;
    for (const std::shared_ptr<const DownloadOutcome>& outcome : outcomes)
        ended.Push(outcome != nullptr ? *outcome : DownloadOutcome());
    // Dropped unrun when the palette of the request is gone.
    HandOverToPalette(paletteSerial,
                      [files, ended](DornavelPalette& palette) { palette.CompleteImportModels(files, ended); });
}
