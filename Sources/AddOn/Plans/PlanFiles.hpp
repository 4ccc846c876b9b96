// Where plan files are made: the host's temporary folder, under the time of saving.
#pragma once

#include "APIdefs.hpp"

// The location of a new plan file: the host's temporary folder, GetTimeString() and `extension`
// (".pdf", ...), with "-2", "-3", ... after the time when a file of that name is there already;
// false when the folder cannot be had.
bool GetPlanFileLocation(const char* extension, IO::Location* file);

// The location's full path; the empty text when it has none.
GS::UniString GetPlanFilePath(const IO::Location& file);
