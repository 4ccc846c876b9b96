// The hand-over of work from any thread to the palette on the host's main thread.
#include "PaletteHandOver.hpp"

#include "ACAPinc.hpp"
#include "DornavelPalette.hpp"
#include "MainThread.hpp"

UInt64 CurrentPaletteSerial()
{
    // The one palette field that any thread may read.
    return DornavelPalette::GetLiveSerial();
}

bool HandOverToPalette(std::function<void(DornavelPalette& palette)> work)
{
    // Read here, on the calling thread.
    return HandOverToPalette(CurrentPaletteSerial(), std::move(work));
}

bool HandOverToPalette(UInt64 serial, std::function<void(DornavelPalette& palette)> work)
{
    if (!work)
        return false;
    const GSErrCode err = ACAPI_CallFromEventLoop([serial, work = std::move(work)] {
        DORNAVEL_ASSERT_MAIN_THREAD();
        if (serial != 0 && DornavelPalette::HasInstance() && DornavelPalette::GetInstance().GetSerial() == serial)
            work(DornavelPalette::GetInstance());
    });
    return err == NoError;
}
