// The hand-over of work from any thread to the palette on the host's main thread.
#include "PaletteHandOver.hpp"

#include "ACAPinc.hpp"
#include "DornavelPalette.hpp"
#include "MainThread.hpp"

bool HandOverToPalette(std::function<void(DornavelPalette& palette)> work)
{
    if (!work)
        return false;
    // Read here, on the calling thread, from the one palette field that any thread may read.
    const UInt64 serial = DornavelPalette::GetLiveSerial();
    const GSErrCode err = ACAPI_CallFromEventLoop([serial, work = std::move(work)] {
        DORNAVEL_ASSERT_MAIN_THREAD();
        if (serial != 0 && DornavelPalette::HasInstance() && DornavelPalette::GetInstance().GetSerial() == serial)
            work(DornavelPalette::GetInstance());
    });
    return err == NoError;
}
