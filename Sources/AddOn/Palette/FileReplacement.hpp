// Writing a whole file so that readers only ever find the old content or the new one.
#pragma once

#include "InputOutput.hpp"

#include <string>

// Writes `content` into a temporary file of its own in the target's folder, then renames it onto
// the target. On failure the temporary file is removed and an earlier file at the target stays
// whole. False on failure.
bool ReplaceFileContent(const IO::Location& target, const std::string& content);

// The whole file's bytes; false when it is absent or cannot be read.
bool ReadFileContent(const IO::Location& location, std::string* content);
