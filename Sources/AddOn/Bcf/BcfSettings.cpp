// The named limits of BCF archives.
#include "Bcf/BcfSettings.hpp"

// Defines the named limits whose values BcfLimits takes when a record is made, each with its name,
// its default and a text saying what it counts. Byte sizes are shifted in UInt64, so 256 << 20
// gives 268,435,456 bytes.
const Limit BcfArchiveBytesLimit("bcfArchiveBytes", UInt64(256) << 20, "bytes of a BCF archive file read or written");
const Limit BcfEntriesLimit("bcfEntries", 10000, "entries of a BCF archive, folders included");
const Limit BcfEntryBytesLimit("bcfEntryBytes", UInt64(64) << 20,
                               "bytes of one entry of a BCF archive once expanded, and of a snapshot picture");
const Limit BcfTotalBytesLimit("bcfTotalBytes", UInt64(512) << 20,
                               "bytes of all entries of a BCF archive together once expanded");
const Limit BcfCompressionRatioLimit("bcfCompressionRatio", 100,
                                     "expanded bytes per compressed byte of a large BCF entry (a zip bomb)");
// With both defaults, an entry that expands to 2 MiB must take up at least about 20 KiB
// compressed.
const Limit BcfRatioCheckedFromBytesLimit("bcfRatioCheckedFromBytes", UInt64(1) << 20,
                                          "expanded bytes from which a BCF entry's compression ratio is checked");
const Limit BcfXmlDepthLimit("bcfXmlDepth", 64, "nesting of the XML elements of one file of a BCF archive");
