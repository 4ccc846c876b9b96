// The content type a stored file's first bytes show. PNG and JPEG pictures (the snapshots) are
// named as such, so that a browser shows them; every other file is plain bytes.
#pragma once

#include <cstddef>
#include <string>

namespace DornavelService {

constexpr const char* PlainBytesType = "application/octet-stream";

std::string SniffContentType(const unsigned char* bytes, std::size_t size);
// Of the file open on DESCRIPTOR, read from its start without moving its offset.
std::string SniffFileContentType(int descriptor);
// Of the file at PATH; plain bytes when it cannot be read.
std::string SniffFileContentType(const std::string& path);

}  // namespace DornavelService
