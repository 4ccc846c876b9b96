// The one way work reaches the palette from another thread. A transfer, import or publishing
// thread that has finished hands its completion over here; the work then runs on the host's main
// thread, where it may write palette fields and send page call-backs, in the order it writes them.
//
//     HandOverToPalette([body](DornavelPalette& palette) {
//         palette.ifcExportResponse = body;
//         palette.GetBrowser().ExecuteJS("CompleteExportModel()");
//     });
//
// Nothing else in the add-on touches the palette or its browser from a worker thread.
#pragma once

#include "GSRoot.hpp"

#include <functional>

class DornavelPalette;

// Any thread. The work runs later on the main thread with the palette, if the palette that
// existed when the work was handed over still exists then; otherwise it is dropped unrun (the
// palette it was meant for is gone). False when the host refused the hand-over: the work never
// runs. The work's captures are destroyed on the main thread.
bool HandOverToPalette(std::function<void(DornavelPalette& palette)> work);

// Any thread: the serial number of the palette that exists now, 0 while none does
// (DornavelPalette::GetLiveSerial()), for work that is to reach only that palette.
UInt64 CurrentPaletteSerial();

// The same for work meant for one palette, named by its serial number (CurrentPaletteSerial()
// when the work began, e.g. when a transfer job was made): it runs only if that
// palette still exists, so a palette made since never receives an answer to a request it did
// not start. A serial of 0 (no palette) never runs.
bool HandOverToPalette(UInt64 paletteSerial, std::function<void(DornavelPalette& palette)> work);
