// The watcher of a download run.
#include "WatchThread.hpp"

#include "Palette/DornavelPalette.hpp"
#include "Palette/PaletteHandOver.hpp"

WatchThread::WatchThread(const GS::Array<GS::Thread*>& threads, const GS::Array<GS::UniString>& fileNames)
    : threads(threads), fileNames(fileNames), paletteSerial(DornavelPalette::GetLiveSerial())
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
    // Dropped unrun when the palette of the request is gone.
    HandOverToPalette(paletteSerial, [files](DornavelPalette& palette) { palette.CompleteImportModels(files); });
}
