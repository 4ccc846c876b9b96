// The zip layer of BCF archives (libzip): every file entry read within the bounds, or written.
#pragma once

#include "Bcf/BcfSettings.hpp"

#include <string>
#include <vector>

struct BcfZipEntry {
    std::string name;  // UTF-8, relative to the archive's root, "/" between folders
    std::string bytes;
};

// Reads the file entries of the zip archive held in `archive`, in directory order; folder entries
// are passed over. Refused with a message in `error`: bytes that are no zip archive, more entries
// than the limit, a name that leaves the archive's root (absolute, "..", a drive, a backslash) or
// occurs twice, an encrypted entry, an entry or a total beyond the size limits, an entry that
// expands beyond the compression ratio limit or beyond the size its header declares, and any
// entry that cannot be expanded whole (a wrong checksum, an unknown method).
bool ReadZipEntries(const std::string& archive, const BcfLimits& limits, std::vector<BcfZipEntry>* entries,
                    std::string* error);

// A zip archive of the entries, in order; pictures are stored as they are, the rest deflated.
// Every entry gets one fixed time, so that equal entries make equal archives.
bool WriteZipEntries(const std::vector<BcfZipEntry>& entries, std::string* archive, std::string* error);

// True when `name` stays below the archive's root: relative, no "." or ".." part, no empty
// part, no backslash, no drive letter, no control character.
bool IsSafeEntryName(const std::string& name);
