// Reading a whole input file the way the emulator's readers need it: only a regular file, opened
// without blocking (a FIFO or a device never stalls the host), up to a size limit.
#pragma once

#include <cstddef>
#include <string>

namespace Emulator {

// The largest project file the emulator reads.
constexpr std::size_t MaxProjectFileBytes = std::size_t(256) << 20;

// The whole content of the regular file `path` into *content. False with *error saying why:
// missing or unreadable, not a regular file (a directory, a FIFO, a device, a socket), or larger
// than `maxBytes`. The error does not name the file; the caller does.
bool ReadRegularFile(const std::string& path, std::size_t maxBytes, std::string* content, std::string* error);

}  // namespace Emulator
