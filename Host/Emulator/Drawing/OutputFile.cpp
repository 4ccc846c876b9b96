// Files written in place: the target opened, emptied and rewritten.
#include "Drawing/OutputFile.hpp"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Drawing::Detail {

namespace {

DrawResult CannotWrite(const std::string& what, const std::string& path, int error)
{
    return DrawResult{DrawError::CannotWrite, what + " " + path + ": " + std::strerror(error)};
}

}  // namespace

OutputFile::OutputFile(std::string target) : target(std::move(target)) {}

OutputFile::~OutputFile()
{
    CloseStream();
}

DrawResult OutputFile::Open()
{
    if (target.empty())
        return DrawResult{DrawError::CannotWrite, "no file name given"};
    // The file there keeps its identity (a reader holding it sees the new content); a new one gets
    // the permissions an ordinary new file gets. Not blocking, so that a FIFO there is refused at
    // once instead of waiting for a reader; only a regular file is written.
    const int descriptor = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0666);
    if (descriptor < 0)
        return CannotWrite("cannot open", target, errno);
    struct stat info {};
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(descriptor);
        return DrawResult{DrawError::CannotWrite, "cannot write " + target + ": not a file"};
    }
    stream = ::fdopen(descriptor, "wb");
    if (stream == nullptr) {
        const int error = errno;
        ::close(descriptor);
        return CannotWrite("cannot open", target, error);
    }
    return DrawResult();
}

void OutputFile::CloseStream()
{
    if (stream != nullptr) {
        if (std::fclose(stream) != 0 && !failed) {
            failed = true;
            failure = errno;
        }
        stream = nullptr;
    }
}

bool OutputFile::Write(const void* data, std::size_t size)
{
    if (stream == nullptr || failed)
        return false;
    if (size > 0 && std::fwrite(data, 1, size, stream) != size) {
        failed = true;
        failure = errno;
    }
    return !failed;
}

DrawResult OutputFile::Commit()
{
    if (stream != nullptr && !failed && (std::fflush(stream) != 0 || std::ferror(stream) != 0)) {
        failed = true;
        failure = errno;
    }
    CloseStream();
    if (failed)
        return CannotWrite("cannot write", target, failure != 0 ? failure : EIO);
    return DrawResult();
}

}  // namespace Drawing::Detail
