// The page's history files, the export histories (".his") and the publish histories (".phs"),
// read within a bound: a file the page could have grown without end would otherwise be read whole
// into memory and through the text conversions on the main thread.
#pragma once

#include "InputOutput.hpp"
#include "Limits.hpp"

#include <string>

// Bytes of a history file that are read; a larger file reads as absent, and the user is told.
extern const Limit HistoryFileLimit;

// Main thread. The content of the history file at `file` (replaced whole, ReplaceFileContent);
// false when it is absent, cannot be read, or is larger than HistoryFileLimit. A file past the
// bound is not read at all and the user is told so in an information alert that names it.
bool ReadHistoryFile(const IO::Location& file, std::string* content);
