// A reader that holds a file open, as an upload still streaming it does: it reads whatever file
// it opened, from the start at every call, also after the path was given to another file.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <string>

namespace HostTesting {

class HeldReader {
public:
    explicit HeldReader(const std::string& path) : descriptor(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~HeldReader()
    {
        if (descriptor >= 0)
            ::close(descriptor);
    }
    HeldReader(const HeldReader&) = delete;
    HeldReader& operator=(const HeldReader&) = delete;

    bool IsOpen() const { return descriptor >= 0; }
    std::string ReadAll() const
    {
        std::string bytes;
        char chunk[65536];
        ssize_t got = 0;
        while ((got = ::pread(descriptor, chunk, sizeof(chunk), off_t(bytes.size()))) > 0)
            bytes.append(chunk, std::size_t(got));
        return bytes;
    }

private:
    int descriptor;
};

}  // namespace HostTesting
