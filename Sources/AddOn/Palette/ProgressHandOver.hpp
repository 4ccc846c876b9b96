// A transfer's progress, handed from its thread to the page: the one page call that carries
// arguments, DornavelProgress(kind, name, done, total), and only when the page defines it, so
// that a page without it hears nothing and raises nothing. The page's other call-backs stay the
// fixed texts of PageCallBacks.hpp.
#pragma once

#include "GSRoot.hpp"

// The global function a page may define to hear of transfers while they run.
constexpr const char* ProgressFunctionName = "DornavelProgress";

// The script text of one report: the call, guarded by a test that the page defines the function.
// Kind and name are JavaScript string literals holding nothing but printable ASCII (every other
// character is written as \uXXXX, quotation marks and reverse solidi escaped), so no text can end
// the literal or the statement; done and total are whole numbers of bytes, total 0 while unknown.
GS::UniString ProgressCallBackText(const GS::UniString& kind, const GS::UniString& name, UInt64 done, UInt64 total);

// Any thread: the report runs later on the main thread in the page of the palette `paletteSerial`
// names (HandOverToPalette), and is dropped when that palette is gone. False when the host
// refused the hand-over; a lost report is no loss, the next one carries the figures again.
bool HandOverProgress(UInt64 paletteSerial, const GS::UniString& kind, const GS::UniString& name, UInt64 done,
                      UInt64 total);
