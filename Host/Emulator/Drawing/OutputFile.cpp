// Files written beside their target under a unique name, then renamed onto it.
#include "Drawing/OutputFile.hpp"

#include <atomic>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace Drawing::Detail {

namespace {

std::atomic<unsigned> temporaryCounter{0};

DrawResult CannotWrite(const std::string& what, const std::string& path, int error)
{
    return DrawResult{DrawError::CannotWrite, what + " " + path + ": " + std::strerror(error)};
}

}  // namespace

OutputFile::OutputFile(std::string target) : target(std::move(target)) {}

OutputFile::~OutputFile()
{
    CloseStream();
    if (!committed && !temporary.empty())
        ::unlink(temporary.c_str());
}

DrawResult OutputFile::Open()
{
    if (target.empty())
        return DrawResult{DrawError::CannotWrite, "no file name given"};
    // A name of our own in the target's folder, so the final rename stays within one file system;
    // created exclusively, with the permissions an ordinary new file gets.
    int descriptor = -1;
    int error = 0;
    for (int attempt = 0; attempt < 100 && descriptor < 0; ++attempt) {
        temporary = target + ".part-" + std::to_string(::getpid()) + "-" + std::to_string(++temporaryCounter);
        descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        error = errno;
        if (descriptor < 0 && error != EEXIST)
            break;
    }
    if (descriptor < 0) {
        temporary.clear();
        return CannotWrite("cannot create a file beside", target, error);
    }
    stream = ::fdopen(descriptor, "wb");
    if (stream == nullptr) {
        error = errno;
        ::close(descriptor);
        return CannotWrite("cannot open", temporary, error);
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
    if (::rename(temporary.c_str(), target.c_str()) != 0)
        return CannotWrite("cannot replace", target, errno);
    committed = true;
    return DrawResult();
}

}  // namespace Drawing::Detail
