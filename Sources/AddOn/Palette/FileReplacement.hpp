// Replacing files on the host's file system, whose move and copy refuse an existing target: files
// moved or copied onto a file, and whole files replaced so that a reader always finds one whole.
#pragma once

#include "InputOutput.hpp"

#include <string>

// Moves (copies) the file `from` to `to`, replacing a file there: it is deleted first, since the
// host's move and copy refuse an existing target. A folder at `to` is left alone and the move
// refused. Between the delete and the move no file is at `to`: for working files only, whose
// loss to a stop in between is harmless. NoError or the host's error.
GSErrCode MoveReplacingFile(const IO::Location& from, const IO::Location& to);
GSErrCode CopyReplacingFile(const IO::Location& from, const IO::Location& to);

// Replaces the whole file at `target` with `content`, in steps that hold whether the host's move
// replaces an existing target or refuses it, and whatever step the process stops at:
//   1. the content is written to a file of its own beside the target (".NAME.new-PID");
//   2. the target, if there is one, is moved aside (".NAME.old");
//   3. the new file is moved onto the target's name;
//   4. the set-aside file is removed.
// Stopped before step 3, the old content is in the target or, after step 2, in the set-aside
// file; from step 3 on the new content is in the target. ReadReplacedFileContent finds whichever
// holds. A set-aside file beside a target is the residue of a replacement stopped after step 3
// and is removed first. A failure leaves the old content readable and removes the new file.
// Main thread (one replacement of a target at a time). False on failure, also when a folder is
// at the target.
bool ReplaceFileContent(const IO::Location& target, const std::string& content);

// The content of a file replaced by ReplaceFileContent: the target's, or when there is no target
// (a replacement stopped between its steps 2 and 3) the set-aside file's. False when neither
// can be read.
bool ReadReplacedFileContent(const IO::Location& target, std::string* content);

// The whole file's bytes; false when it is absent or cannot be read.
bool ReadFileContent(const IO::Location& location, std::string* content);

// Writes `content` as the whole file at `location` (made or emptied first), in parts, so that a
// file system that takes no more (a full disk, a size limit) is met at the part where it stops.
// Not a replacement: a failure leaves a cut file, for a caller that writes under a name of its own
// first or removes it. False on failure, also when the file is not flushed whole on closing.
bool WriteFileContent(const IO::Location& location, const std::string& content);

// How a read within a bound ended: the whole file read, nothing to read (absent or unreadable),
// or a file larger than the bound, of which nothing was read.
enum class BoundedRead { Read, Unreadable, TooLarge };
// ReadReplacedFileContent and ReadFileContent for files of at most `maxBytes`: the size is looked
// at before anything is read, so a larger file costs no reading and no memory. `size`, where
// given, is set to the file's size whenever it was looked at (for the message of a file too large).
BoundedRead ReadReplacedFileContent(const IO::Location& target, UInt64 maxBytes, std::string* content);
BoundedRead ReadFileContent(const IO::Location& location, UInt64 maxBytes, std::string* content,
                            UInt64* size = nullptr);
