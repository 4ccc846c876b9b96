// The bounds a BCF archive is read and written within, and the values the writer fills in where
// BCF 3.0 requires what older files may lack. Each bound is a named limit of the add-on
// (Palette/Limits.hpp) and refuses the whole archive with a message when passed. The defaults
// serve any real archive; the embedding host may set others by name, a test may pass its own.
#pragma once

#include "Palette/Limits.hpp"

#include "GSRoot.hpp"

#include <algorithm>

extern const Limit BcfArchiveBytesLimit;
extern const Limit BcfEntriesLimit;
extern const Limit BcfEntryBytesLimit;
extern const Limit BcfTotalBytesLimit;
extern const Limit BcfCompressionRatioLimit;
extern const Limit BcfRatioCheckedFromBytesLimit;
extern const Limit BcfXmlDepthLimit;

// The named limits as they stand when the record is made.
struct BcfLimits {
    // The archive file itself: larger files are not opened.
    UInt64 maxArchiveBytes = BcfArchiveBytesLimit.Get();
    // Entries of the zip directory, folders included.
    UInt32 maxEntries = Narrow(BcfEntriesLimit);
    // One entry once expanded (markup, viewpoint, snapshot, any other file).
    UInt64 maxEntryBytes = BcfEntryBytesLimit.Get();
    // All entries together once expanded.
    UInt64 maxTotalBytes = BcfTotalBytesLimit.Get();
    // Expanded bytes per compressed byte of one entry. Deflate reaches about 1000 on repeated
    // bytes; real BCF XML stays below 30 and pictures near 1.
    UInt32 maxCompressionRatio = Narrow(BcfCompressionRatioLimit);
    // The ratio is checked only for entries that expand beyond this: small entries cannot bomb.
    UInt64 ratioCheckedFromBytes = BcfRatioCheckedFromBytesLimit.Get();
    // Nesting of XML elements in one file; BCF needs 6, kept unknown elements get some room.
    UInt32 maxXmlDepth = Narrow(BcfXmlDepthLimit);

private:
    // A limit beyond 32 bits bounds nothing more than the largest 32-bit value does.
    static UInt32 Narrow(const Limit& limit) { return UInt32(std::min<UInt64>(limit.Get(), 0xFFFFFFFFu)); }
};

// BCF 3.0 requires a topic type and status, which BCF 2.x topics may lack; the writer uses these.
constexpr const char* BcfMissingTopicType = "Issue";
constexpr const char* BcfMissingTopicStatus = "Open";
