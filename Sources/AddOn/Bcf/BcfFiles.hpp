// Whole files for BCF: an archive or picture read within a size bound, a file written whole.
#pragma once

#include "InputOutput.hpp"

#include <string>

// The file's bytes; false with a message when it cannot be read or has more than `maxBytes`,
// which is checked before anything is read.
bool ReadWholeFile(const IO::Location& file, UInt64 maxBytes, std::string* bytes, std::string* error);

// Writes the bytes so that a reader finds the old file or the new one whole.
bool WriteWholeFile(const IO::Location& file, const std::string& bytes);
