// A small libcurl client for the service tests: one easy handle per request, as the add-on's
// jobs use it, with the upload streamed from a file and the answer kept or only counted.
#pragma once

#include "HostFixture.hpp"

#include <curl/curl.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ServiceTesting {

struct ClientRequest {
    std::string method = "GET";  // GET, or POST with a file part
    std::string url;
    std::vector<std::string> headers;  // header lines, sent in this order
    std::string filePath;              // POST: the file of the form part
    std::string partName = "file";
    std::string rawBody;  // POST without filePath: this body, sent as it is (Content-Type below)
    std::string contentType;
    std::string caFile;                        // HTTPS: the certificate to trust
    std::chrono::milliseconds timeout{60000};  // the whole request
    bool keepBody = true;                      // false: only count and checksum what arrives
};

struct ClientResult {
    CURLcode code = CURLE_OK;
    long status = 0;
    std::string body;
    std::uint64_t bytesReceived = 0;
    std::uint64_t checksum = 0;       // of the bytes received (Checksum below)
    std::int64_t contentLength = -1;  // as the answer's head announced it
    std::string error;                // libcurl's message
    // The final answer's header lines (not those of an interim answer), in the order received,
    // the names in lower case.
    std::vector<std::pair<std::string, std::string>> headers;

    bool Transferred() const { return code == CURLE_OK; }
    // The value of the header NAME (any case); nullopt when absent.
    std::optional<std::string> Header(const std::string& name) const;
};

ClientResult Perform(const ClientRequest& request);

// A fresh folder for a test's files, removed with everything in it.
using ScratchFolder = HostTesting::TemporaryFolder;

// The headers every request to the service must carry.
std::vector<std::string> ServiceHeaders(const std::string& token);

// FNV-1a over BYTES, continuing from SEED.
std::uint64_t Checksum(const char* bytes, std::size_t size, std::uint64_t seed = 14695981039346656037ull);
std::uint64_t FileChecksum(const std::string& path);
std::string ReadFile(const std::string& path);
// BYTES as the whole of the file PATH; PATH.
std::string WriteFile(const std::string& path, const std::string& bytes);
// A file of SIZE bytes that the form reader must not mistake for a delimiter: pseudo-random
// bytes strewn with line breaks followed by dashes.
void WriteTestFile(const std::string& path, std::uint64_t size, unsigned seed = 1);

}  // namespace ServiceTesting
