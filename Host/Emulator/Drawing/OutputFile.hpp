// Inside the drawing engine: the target file written in place, as the host's saves write it.
#pragma once

#include "Drawing/Drawing.hpp"

#include <cstdio>
#include <string>

namespace Drawing::Detail {

// Not thread-bound; one object per file being written. The target itself is truncated and
// rewritten, so a reader holding it open sees the new bytes; a save that fails part-way leaves
// the target damaged, as the host's does.
class OutputFile {
public:
    explicit OutputFile(std::string target);
    // Closes the stream if it is still open; the file stays as far as it was written.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Opens the target for writing, creating it or emptying the file there.
    DrawResult Open();
    // The open stream and the file's name (for writers that open files by name themselves).
    std::FILE* Stream() const { return stream; }
    const std::string& Path() const { return target; }
    // Closes the stream, for writers that reopen the file by name.
    void CloseStream();
    // Writes all of `data` to the stream; false (and the file fails) when the system refused.
    bool Write(const void* data, std::size_t size);

    // Flushes and closes the file; an error when any write or the close failed.
    DrawResult Commit();

private:
    std::string target;
    std::FILE* stream = nullptr;
    bool failed = false;
    int failure = 0;  // errno of the first failed write
};

}  // namespace Drawing::Detail
