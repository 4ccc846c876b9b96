// The bounds a BCF archive is read within, and the values the writer fills in where BCF 3.0
// requires what older files may lack. Each bound refuses the whole archive with a message when
// passed. The defaults serve any real archive; the embedding host or a test may pass others.
#pragma once

#include "GSRoot.hpp"

struct BcfLimits {
    // The archive file itself: larger files are not opened.
    UInt64 maxArchiveBytes = UInt64(256) << 20;
    // Entries of the zip directory, folders included.
    UInt32 maxEntries = 10000;
    // One entry once expanded (markup, viewpoint, snapshot, any other file).
    UInt64 maxEntryBytes = UInt64(64) << 20;
    // All entries together once expanded.
    UInt64 maxTotalBytes = UInt64(512) << 20;
    // Expanded bytes per compressed byte of one entry. Deflate reaches about 1000 on repeated
    // bytes; real BCF XML stays below 30 and pictures near 1.
    UInt32 maxCompressionRatio = 100;
    // The ratio is checked only for entries that expand beyond this: small entries cannot bomb.
    UInt64 ratioCheckedFromBytes = UInt64(1) << 20;
    // Nesting of XML elements in one file; BCF needs 6, kept unknown elements get some room.
    UInt32 maxXmlDepth = 64;
};

// BCF 3.0 requires a topic type and status, which BCF 2.x topics may lack; the writer uses these.
constexpr const char* BcfMissingTopicType = "Issue";
constexpr const char* BcfMissingTopicStatus = "Open";
