// The pieces every request to the service is made of: its header lines, URL values, the write
// call-backs for a response in memory or a download on disk, and the stall watch that ends a
// transfer in which nothing moves.
#pragma once

#include "CurlResources.hpp"
#include "GSRoot.hpp"

#include <chrono>
#include <cstddef>
#include <string>

constexpr const char* ClientIdentifier = "Dornavel Plugin Archicad";
constexpr const char* ClientHeaderName = "Dornavel-Client-Id: ";
constexpr const char* TokenHeaderName = "X-Project-Authorization: bearer ";
// The name of the single form part of every upload.
constexpr const char* UploadPartName = "file";

GS::UniString MakeClientHeader();
GS::UniString MakeTokenHeader(const GS::UniString& token);

// A header value must stay one header: a line break or a zero byte in it would end the line there
// and let the rest become headers or a body of its own.
bool IsSafeHeaderValue(const GS::UniString& value);

// The UTF-8 bytes of `value` with everything but letters, digits and "-._~" written as %XX, so
// that a value placed in a URL path or query cannot change the URL around it.
std::string PercentEncode(const GS::UniString& value);

// The response body of an upload: a growable byte block, owned by the running transfer. After
// every append a zero byte follows the bytes held. It holds at most `limit` bytes: the
// "uploadAnswerBytes" limit (4 MiB unless the embedding host says otherwise) as it stood when the
// buffer was made.
struct ResponseBuffer {
    char* bytes = nullptr;
    std::size_t size = 0;
    std::size_t limit;

    ResponseBuffer();
    ~ResponseBuffer();
    ResponseBuffer(const ResponseBuffer&) = delete;
    ResponseBuffer& operator=(const ResponseBuffer&) = delete;

    // The bytes held as text (UTF-8, the host's default character code here); empty for none.
    GS::UniString ToText() const;
};

// libcurl write call-back of the uploads: appends to the ResponseBuffer at `buffer`. Returns the
// bytes taken, or 0 when the buffer cannot grow or the answer would pass the buffer's limit,
// which ends the transfer with a write error: a failed upload.
std::size_t cb(void* contents, std::size_t size, std::size_t count, void* buffer);
// libcurl write call-back of the download: writes to the C file stream at `stream`; returns the
// items written.
std::size_t write_data(void* contents, std::size_t size, std::size_t count, void* stream);

class TransferProgress;

// Ends a transfer that has sent and received nothing for the stall time (also while connecting),
// whatever its length otherwise: a large file that keeps moving is never cut. libcurl has one
// progress call-back; the watch owns it and passes every figure on to the transfer's progress
// report, when it has one.
class StallWatch {
public:
    explicit StallWatch(std::chrono::milliseconds stallTime, TransferProgress* progress = nullptr);
    // Sets libcurl's progress call-back and connection time-out on `handle` to this watch; false
    // when libcurl refused an option.
    bool Install(CURL* handle);

private:
    static int Progress(void* watch, curl_off_t downloadTotal, curl_off_t downloaded, curl_off_t uploadTotal,
                        curl_off_t uploaded);

    std::chrono::milliseconds stallTime;
    TransferProgress* progress;
    std::chrono::steady_clock::time_point lastMoved;
    curl_off_t lastDownloaded = 0;
    curl_off_t lastUploaded = 0;
};

// Keeps a transfer at the server it was sent to. libcurl follows redirects with every header of
// the request, the token's among them; a redirect to another scheme, host or port therefore ends
// the transfer (as a libcurl error) before anything is sent there. Redirects within the service
// are followed.
class OriginGuard {
public:
    // Sets libcurl's before-request call-back on `handle` to this guard; false when refused.
    bool Install(CURL* handle);

private:
    static int BeforeRequest(void* guard, char* remoteAddress, char* localAddress, int remotePort, int localPort);

    CURL* handle = nullptr;
    std::string origin;  // scheme://host:port of the first request
};

// "scheme://host:port" of a URL (a bare address counts as https, the port is always written), in
// lower case; empty when the URL cannot be read.
std::string OriginOf(const char* url);

// The head every request to the service has, set right after its method (if it has one of its
// own) in this order: `url`, redirects followed, "https" for an address without a scheme, and the
// two header lines, appended to `headers`, which the caller keeps until the handle is cleaned up.
// False when libcurl refused a line or an option.
bool SetServiceRequestHead(CURL* handle, const std::string& url, const GS::UniString& clientHeader,
                           const GS::UniString& tokenHeader, CurlHeaderList* headers);

// Options every transfer job sets after its own: no signals (the jobs run on worker threads), a
// receive buffer of the curl command line's size, at most the "redirects" limit of redirects (5
// unless the embedding host says otherwise; one more ends the transfer as failed), the stall watch
// and the origin guard. False when libcurl refused one.
bool SetCommonTransferOptions(CURL* handle, StallWatch* watch, OriginGuard* origin);

// The response's HTTP status, 0 when there was none.
long GetResponseStatus(CURL* handle);
inline bool IsSuccessStatus(long status)
{
    return status >= 200 && status <= 299;
}
