// The content types of stored files.
#include "ContentTypes.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

namespace DornavelService {

namespace {

struct Signature {
    const char* bytes;
    std::size_t size;
    const char* type;
};

// The signatures are the files' own: the PNG file signature, and the JPEG start-of-image marker
// followed by the first marker's lead byte.
const Signature Signatures[] = {
    {"\x89PNG\r\n\x1a\n", 8, "image/png"},
    {"\xff\xd8\xff", 3, "image/jpeg"},
};

constexpr std::size_t LongestSignature = 8;

}  // namespace

std::string SniffContentType(const unsigned char* bytes, std::size_t size)
{
    for (const Signature& signature : Signatures) {
        if (size >= signature.size && std::memcmp(bytes, signature.bytes, signature.size) == 0)
            return signature.type;
    }
    return PlainBytesType;
}

std::string SniffFileContentType(int descriptor)
{
    unsigned char start[LongestSignature];
    std::size_t size = 0;
    while (size < sizeof start) {
        const ssize_t count = pread(descriptor, start + size, sizeof start - size, off_t(size));
        if (count <= 0)
            break;
        size += std::size_t(count);
    }
    return SniffContentType(start, size);
}

std::string SniffFileContentType(const std::string& path)
{
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return PlainBytesType;
    const std::string type = SniffFileContentType(descriptor);
    close(descriptor);
    return type;
}

}  // namespace DornavelService
