// The libcurl client of the service tests.
#include "ServiceClient.hpp"

#include "ServiceStandIn.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <sstream>

namespace ServiceTesting {

namespace {

// curl_global_init is not thread-safe: done once, before any test starts a thread.
struct CurlGlobal {
    // Runs during static initialisation because curlGlobal is a namespace-scope object; the
    // destructor pairs with it at program exit.
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
    ~CurlGlobal() { curl_global_cleanup(); }
} curlGlobal;

// The context Perform() hands to Receive(). It owns neither object, so both must outlive the
// transfer.
struct Received {
    const ClientRequest* request;
    ClientResult* result;
};

// libcurl calls this for successive pieces of the body and aborts the transfer if the return value
// differs from the bytes offered. Passing the running checksum back in as the seed makes the
// result independent of how the body was cut up, and without keepBody a large download takes no
// memory.
size_t Receive(char* data, size_t size, size_t count, void* context)
{
    Received& received = *static_cast<Received*>(context);
    const std::size_t bytes = size * count;
    received.result->bytesReceived += bytes;
    received.result->checksum = Checksum(data, bytes, received.result->checksum);
    if (received.request->keepBody)
        received.result->body.append(data, bytes);
    return bytes;
}

std::string LowerCase(std::string text)
{
    // The cast matters: std::tolower is undefined for the negative values a plain char can hold.
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// One header line of the answer, its name in lower case; a status line starts a new answer (after an interim one).
size_t ReceiveHeader(char* data, size_t size, size_t count, void* context)
{
    ClientResult& result = *static_cast<ClientResult*>(context);
    // The data libcurl passes has no terminating zero, so the length must be given.
    const std::string line(data, size * count);
    const std::size_t colon = line.find(':');
    if (line.rfind("HTTP/", 0) == 0) {
        result.headers.clear();
    } else if (colon != std::string::npos) {
        // For "Content-Type: image/png\r\n" the colon is at 12, start is 14 and end is 22, which
        // gives the 9 characters of "image/png". For "X-A:\r\n" start is 4 and end is 3, the colon
        // itself, so the value is empty.
        const std::size_t start = line.find_first_not_of(' ', colon + 1);
        const std::size_t end = line.find_last_not_of("\r\n");
        result.headers.emplace_back(LowerCase(line.substr(0, colon)), start == std::string::npos || end < start
                                                                          ? std::string()
                                                                          : line.substr(start, end - start + 1));
    }
    return size * count;
}

struct EasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct MimeDeleter {
    void operator()(curl_mime* mime) const { curl_mime_free(mime); }
};

}  // namespace

// Order matters, as each byte is mixed in before the multiplication, which wraps at 64 bits.
// Passing an earlier result as the seed continues that checksum, and size 0 returns the seed
// without touching the pointer.
std::uint64_t Checksum(const char* bytes, std::size_t size, std::uint64_t seed)
{
    std::uint64_t hash = seed;
    for (std::size_t i = 0; i < size; ++i) {
        hash ^= static_cast<unsigned char>(bytes[i]);
        hash *= 1099511628211ull;
    }
    return hash;
}

// Reads in 1 MiB pieces and hashes what gcount() reports, because the last read is usually short
// and also ends the loop. A file of 1.5 MiB gives 1048576 and then 524288 bytes. A file that
// cannot be opened gives the same value as an empty one.
std::uint64_t FileChecksum(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::vector<char> buffer(1 << 20);
    std::uint64_t hash = Checksum(nullptr, 0);
    while (file) {
        file.read(buffer.data(), std::streamsize(buffer.size()));
        hash = Checksum(buffer.data(), std::size_t(file.gcount()), hash);
    }
    return hash;
}

// A file that cannot be opened reads as an empty string.
std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::string WriteFile(const std::string& path, const std::string& bytes)
{
    // The temporary stream closes at the end of this statement, so the bytes are written out
    // before the path is returned.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    return path;
}

// The same size and seed give the same bytes, since std::mt19937 has a fixed sequence. One random
// block is built and written repeatedly, so memory use does not grow with the size.
void WriteTestFile(const std::string& path, std::uint64_t size, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<char> block(1 << 20);
    for (char& c : block)
        c = char(random());
    // Look-alikes of curl's boundary lines ("\r\n--" and runs of dashes) at odd places.
    for (std::size_t at = 97; at + 40 < block.size(); at += 4093) {
        // The places run 97, 4190, 8283 and so on, with remainders 1, 2, 0 by 3, so every third
        // one gets the long run of dashes. Both texts fit in the 40 bytes the loop keeps free at
        // the end.
        const std::string fake = at % 3 == 0 ? "\r\n------------------------" : "\r\n--";
        std::copy(fake.begin(), fake.end(), block.begin() + long(at));
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    // A size of 2.5 MiB writes two full blocks and a half one, whose first bytes are 0, 1 and 2.
    // Size 0 leaves an empty file.
    for (std::uint64_t written = 0; written < size;) {
        const std::size_t count = std::size_t(std::min<std::uint64_t>(block.size(), size - written));
        // Each block differs from the last, so that a misplaced block shows in the bytes.
        block[0] = char(written >> 20);
        file.write(block.data(), std::streamsize(count));
        written += count;
    }
}

std::vector<std::string> ServiceHeaders(const std::string& token)
{
    return {ClientHeaderLine(), AuthorizationHeaderLine(token)};
}

// ReceiveHeader() stored the names in lower case, so lowering the wanted name is enough. The first
// of several equal names wins, and nullopt tells an absent header from an empty one.
std::optional<std::string> ClientResult::Header(const std::string& name) const
{
    const std::string wanted = LowerCase(name);
    for (const auto& header : headers) {
        if (header.first == wanted)
            return header.second;
    }
    return std::nullopt;
}

// Blocks until the transfer ends. A refusal such as 401 is still a completed transfer: it shows in
// status, while code and error report failures of libcurl itself.
ClientResult Perform(const ClientRequest& request)
{
    ClientResult result;
    // Starts from the checksum of no bytes, so an empty body compares equal to FileChecksum() of
    // an empty file.
    result.checksum = Checksum(nullptr, 0);
    std::unique_ptr<CURL, EasyDeleter> handle(curl_easy_init());
    if (!handle) {
        result.code = CURLE_FAILED_INIT;
        return result;
    }
    CURL* curl = handle.get();
    char error[CURL_ERROR_SIZE] = "";
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    // Keeps libcurl from using signals for timeouts, which is unsafe once several threads run
    // transfers.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(request.timeout.count()));
    std::unique_ptr<curl_slist, ListDeleter> headers;
    std::vector<std::string> lines = request.headers;
    if (!request.contentType.empty())
        lines.push_back("Content-Type: " + request.contentType);
    for (const std::string& line : lines) {
        // Copies the line. On failure it returns null and leaves the old list alone, which the
        // guard then frees.
        curl_slist* grown = curl_slist_append(headers.get(), line.c_str());
        if (grown == nullptr) {
            result.code = CURLE_OUT_OF_MEMORY;
            return result;
        }
        // The list keeps its first node, which the guard already owns.
        if (!headers)
            headers.reset(grown);
    }
    // libcurl keeps the pointer and not a copy, so the list must live until the transfer is over.
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    std::unique_ptr<curl_mime, MimeDeleter> form;
    // A POST with a file becomes a multipart form whose file is read while it is sent; without
    // one, rawBody goes out as it is. GET is libcurl's default and needs no option.
    if (request.method == "POST" && !request.filePath.empty()) {
        form.reset(curl_mime_init(curl));
        curl_mimepart* part = curl_mime_addpart(form.get());
        curl_mime_name(part, request.partName.c_str());
        curl_mime_filedata(part, request.filePath.c_str());
        curl_easy_setopt(curl, CURLOPT_MIMEPOST, form.get());
    } else if (request.method == "POST") {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.rawBody.c_str());
        // With an explicit size, libcurl does not measure the body with strlen, so zero bytes
        // inside it are sent too.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.rawBody.size()));
    } else if (request.method != "GET") {
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }
    if (!request.caFile.empty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, request.caFile.c_str());
    Received received = {&request, &result};
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Receive);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &received);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, ReceiveHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &result);

    result.code = curl_easy_perform(curl);
    result.error = error;
    // Stays 0 when no answer arrived.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
    // libcurl reports -1 when the answer names no length.
    curl_off_t length = -1;
    curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    result.contentLength = length;
    return result;
}

}  // namespace ServiceTesting
