// Whole regular files, read without blocking and up to a limit.
#include "Project/FileInput.hpp"

#include <cerrno>
#include <cstring>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Emulator {

namespace {

// Reads one regular file whole into a string, or says in words why it cannot. The path is opened
// once, and the type check, the size check and the reading all use that descriptor, so they
// concern the same file even if the path is replaced meanwhile. The size is tested before reading
// and again after each block.
const char* KindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a regular file";
}

// Closes the file on every return path. Copying is deleted because two owners would close the same
// descriptor twice.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd(fd) {}
    ~Descriptor()
    {
        if (fd >= 0)
            close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd; }

private:
    int fd;
};

}  // namespace

bool ReadRegularFile(const std::string& path, std::size_t maxBytes, std::string* content, std::string* error)
{
    // Non-blocking: opening a FIFO without a writer would wait for one.
    const Descriptor file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.Get() < 0) {
        *error = std::string("cannot be read (") + std::strerror(errno) + ")";
        return false;
    }
    struct stat status;
    if (fstat(file.Get(), &status) != 0) {
        *error = std::string("cannot be read (") + std::strerror(errno) + ")";
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        *error = std::string("is ") + KindOf(status.st_mode) + ", not a project file";
        return false;
    }
    // The shift rounds down: 268435456 bytes show as 256 MB, but a limit below 1048576 as 0 MB.
    const auto tooLarge = [&] {
        *error = "is larger than " + std::to_string(maxBytes >> 20) + " MB (" + std::to_string(maxBytes) + " bytes)";
        return false;
    };
    if (std::size_t(status.st_size) > maxBytes)
        return tooLarge();
    // The failures above return before this, leaving the caller's string as it was.
    content->clear();
    content->reserve(std::size_t(status.st_size));
    // The file may grow while it is read: at most one byte past the limit is read to notice.
    std::vector<char> buffer(std::size_t(1) << 16);
    for (;;) {
        const ssize_t count = read(file.Get(), buffer.data(), buffer.size());
        // A signal came before any data was read, so reading again loses nothing.
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            *error = std::string("cannot be read (") + std::strerror(errno) + ")";
            return false;
        }
        // End of file, the only successful way out; an empty file gives an empty string.
        if (count == 0)
            return true;
        content->append(buffer.data(), std::size_t(count));
        if (content->size() > maxBytes) {
            content->clear();
            return tooLarge();
        }
    }
}

}  // namespace Emulator
