// Inside the drawing engine: a file written beside its target and moved into place when whole.
#pragma once

#include "Drawing/Drawing.hpp"

#include <cstdio>
#include <string>

namespace Drawing::Detail {

// Not thread-bound; one object per file being written.
class OutputFile {
public:
    explicit OutputFile(std::string target);
    // Removes the temporary file unless it was committed.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Creates the temporary file in the target's folder and opens it for writing.
    DrawResult Open();
    // The open temporary file's stream and name (for writers that open files by name themselves).
    std::FILE* Stream() const { return stream; }
    const std::string& TemporaryPath() const { return temporary; }
    // Closes the stream without committing, for writers that reopen the file by name.
    void CloseStream();
    // Writes all of `data` to the stream; false (and the file fails) when the system refused.
    bool Write(const void* data, std::size_t size);

    // Closes the temporary file and renames it onto the target, replacing a file there.
    DrawResult Commit();

private:
    std::string target;
    std::string temporary;
    std::FILE* stream = nullptr;
    bool failed = false;
    int failure = 0;  // errno of the first failed write
    bool committed = false;
};

}  // namespace Drawing::Detail
