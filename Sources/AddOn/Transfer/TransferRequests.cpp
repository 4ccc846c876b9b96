// Header lines, URL values, write call-backs and the stall watch of the transfer jobs.
#include "TransferRequests.hpp"

#include "Palette/Limits.hpp"
#include "TransferProgress.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// libcurl's receive buffer: larger than its default, as the curl command line's, so that a large
// download takes fewer writes.
constexpr long ReceiveBufferSize = 100 * 1024;

// The service answers an upload with a short JSON text; an answer without end must not take the
// host's memory with it.
const Limit
    UploadAnswerLimit("uploadAnswerBytes", 4 << 20,
                      "bytes of the service's answer to an upload that are kept; a longer answer fails the upload");
// Every redirect of an upload sends the whole file again.
const Limit RedirectLimit("redirects", 5, "redirects a transfer follows; one more fails the transfer");

}  // namespace

GS::UniString MakeClientHeader()
{
    return GS::UniString(ClientHeaderName) + ClientIdentifier;
}

GS::UniString MakeTokenHeader(const GS::UniString& token)
{
    return GS::UniString(TokenHeaderName) + token;
}

// A carriage return or line feed would end the header line and turn the rest of the value into
// further headers; a NUL would cut the line short once it is passed on as a C string. An empty
// value passes.
bool IsSafeHeaderValue(const GS::UniString& value)
{
    for (char16_t unit : value.ToUtf16()) {
        if (unit == u'\r' || unit == u'\n' || unit == u'\0')
            return false;
    }
    return true;
}

// Encodes the UTF-8 bytes rather than the characters, so "a/é" becomes "a%2F%C3%A9". The slash is
// encoded too, which keeps an id within one path segment.
std::string PercentEncode(const GS::UniString& value)
{
    static const char hexDigits[] = "0123456789ABCDEF";
    std::string encoded;
    // The byte must be unsigned: as a negative char, one above 0x7F would give a negative index
    // into hexDigits.
    for (unsigned char byte : value.ToUtf8()) {
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                                (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                                byte == '~';
        if (unreserved) {
            encoded += char(byte);
        } else {
            encoded += '%';
            encoded += hexDigits[byte >> 4];
            encoded += hexDigits[byte & 0x0F];
        }
    }
    return encoded;
}

// Capping the limit one below the largest size_t leaves room for the terminating NUL, so the size
// that cb computes for its block cannot wrap to 0.
ResponseBuffer::ResponseBuffer()
    : limit(std::size_t(std::min<UInt64>(UploadAnswerLimit.Get(), std::numeric_limits<std::size_t>::max() - 1)))
{
}

ResponseBuffer::~ResponseBuffer()
{
    std::free(bytes);
}

GS::UniString ResponseBuffer::ToText() const
{
    if (bytes == nullptr)
        return GS::UniString();
    return GS::UniString(std::string(bytes, size));
}

// libcurl takes any return value other than the number of bytes offered as a failed write and ends
// the transfer, so each return of 0 for a non-empty piece stops the upload's answer there.
std::size_t cb(void* contents, std::size_t size, std::size_t count, void* buffer)
{
    ResponseBuffer& response = *static_cast<ResponseBuffer*>(buffer);
    if (count != 0 && size > std::numeric_limits<std::size_t>::max() / count)
        return 0;
    const std::size_t n = size * count;
    // The size held never exceeds the limit, so this subtraction cannot wrap as adding n to the
    // size could. With a limit of 4194304 and 4194300 bytes held, 4 more are taken and 5 are
    // refused.
    if (n > response.limit - response.size)
        return 0;
    char* grown = static_cast<char*>(std::realloc(response.bytes, response.size + n + 1));
    if (grown == nullptr)
        return 0;  // the block held so far stays valid and is released by its owner
    response.bytes = grown;
    std::memcpy(response.bytes + response.size, contents, n);
    response.size += n;
    response.bytes[response.size] = '\0';
    return n;
}

// fwrite counts items, not bytes; the two agree because libcurl passes a size of 1. A short count
// makes libcurl end the transfer with CURLE_WRITE_ERROR.
std::size_t write_data(void* contents, std::size_t size, std::size_t count, void* stream)
{
    return std::fwrite(contents, size, count, static_cast<std::FILE*>(stream));
}

StallWatch::StallWatch(std::chrono::milliseconds stallTime, TransferProgress* progress)
    : stallTime(stallTime), progress(progress), lastMoved(std::chrono::steady_clock::now())
{
}

bool StallWatch::Install(CURL* handle)
{
    // Starts the clock afresh, so time spent between making the watch and preparing the request
    // does not count as a stall.
    lastMoved = std::chrono::steady_clock::now();
    const long connectTimeout = long(stallTime.count());
    // libcurl calls the progress function only with NOPROGRESS off. It keeps the bare pointer to
    // this watch, which must therefore stay in place until the transfer ends.
    return curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &StallWatch::Progress) == CURLE_OK &&
           curl_easy_setopt(handle, CURLOPT_XFERINFODATA, this) == CURLE_OK &&
           curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L) == CURLE_OK &&
           curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, connectTimeout) == CURLE_OK;
}

int StallWatch::Progress(void* data, curl_off_t downloadTotal, curl_off_t downloaded, curl_off_t uploadTotal,
                         curl_off_t uploaded)
{
    StallWatch& watch = *static_cast<StallWatch*>(data);
    if (watch.progress != nullptr)
        watch.progress->Moved(downloadTotal, downloaded, uploadTotal, uploaded);
    const auto now = std::chrono::steady_clock::now();
    // Any change in either count restarts the clock, a drop to 0 included. With a stall time of 30
    // s and the last change at 10 s, a call at 39 s lets the transfer go on and one at 40 s ends
    // it.
    if (downloaded != watch.lastDownloaded || uploaded != watch.lastUploaded) {
        watch.lastDownloaded = downloaded;
        watch.lastUploaded = uploaded;
        watch.lastMoved = now;
        return 0;
    }
    // Non-zero ends the transfer with CURLE_ABORTED_BY_CALLBACK.
    return now - watch.lastMoved >= watch.stallTime ? 1 : 0;
}

// Reduces a URL to scheme, host and port in lower case, with the scheme's default port filled in,
// so that an https URL naming port 443 and one naming no port compare equal. The result is empty
// when the URL cannot be parsed.
std::string OriginOf(const char* url)
{
    CURLU* parsed = curl_url();
    if (parsed == nullptr)
        return std::string();
    std::string origin;
    char* scheme = nullptr;
    char* host = nullptr;
    char* port = nullptr;
    if (curl_url_set(parsed, CURLUPART_URL, url, CURLU_DEFAULT_SCHEME) == CURLUE_OK &&
        curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        curl_url_get(parsed, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
        curl_url_get(parsed, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK) {
        origin = std::string(scheme) + "://" + host + ":" + port;
        for (char& c : origin)
            c = char(std::tolower(static_cast<unsigned char>(c)));
    }
    // The three pointers start as null and curl_free accepts null, so this clean-up also fits a
    // parse that stopped halfway.
    curl_free(scheme);
    curl_free(host);
    curl_free(port);
    curl_url_cleanup(parsed);
    return origin;
}

bool OriginGuard::Install(CURL* easy)
{
    handle = easy;
    // Forgets the origin of an earlier transfer, so the next first request sets it anew.
    origin.clear();
    return curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, &OriginGuard::BeforeRequest) == CURLE_OK &&
           curl_easy_setopt(easy, CURLOPT_PREREQDATA, this) == CURLE_OK;
}

// libcurl calls this before each request, redirected ones included. The first request fixes the
// origin and a later one to any other is aborted before it is sent, because libcurl would repeat
// the custom headers, the token's among them, to the redirect's target.
int OriginGuard::BeforeRequest(void* data, char*, char*, int, int)
{
    OriginGuard& guard = *static_cast<OriginGuard*>(data);
    char* url = nullptr;
    if (curl_easy_getinfo(guard.handle, CURLINFO_EFFECTIVE_URL, &url) != CURLE_OK || url == nullptr)
        return CURL_PREREQFUNC_ABORT;
    const std::string origin = OriginOf(url);
    if (guard.origin.empty())
        guard.origin = origin;
    // An origin that could not be determined is refused too, even on the first request, where both
    // strings would be empty and equal.
    return !origin.empty() && origin == guard.origin ? CURL_PREREQFUNC_OK : CURL_PREREQFUNC_ABORT;
}

// libcurl copies the URL but not the header list, so `headers` must outlive the transfer. Both
// lines are appended before the list is handed over.
bool SetServiceRequestHead(CURL* handle, const std::string& url, const GS::UniString& clientHeader,
                           const GS::UniString& tokenHeader, CurlHeaderList* headers)
{
    return headers->Append(clientHeader.ToUtf8()) && headers->Append(tokenHeader.ToUtf8()) &&
           curl_easy_setopt(handle, CURLOPT_URL, url.c_str()) == CURLE_OK &&
           curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK &&
           curl_easy_setopt(handle, CURLOPT_DEFAULT_PROTOCOL, "https") == CURLE_OK &&
           curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers->Get()) == CURLE_OK;
}

bool SetCommonTransferOptions(CURL* handle, StallWatch* watch, OriginGuard* origin)
{
    // Without the cap, a huge limit could turn negative as a long, and libcurl reads -1 as no
    // limit on redirects.
    const long redirects = long(std::min<UInt64>(RedirectLimit.Get(), UInt64(std::numeric_limits<long>::max())));
    // NOSIGNAL keeps libcurl from using signals for its timeouts, which would affect the whole
    // process while transfers run on threads of their own.
    return curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
           curl_easy_setopt(handle, CURLOPT_BUFFERSIZE, ReceiveBufferSize) == CURLE_OK &&
           curl_easy_setopt(handle, CURLOPT_MAXREDIRS, redirects) == CURLE_OK && watch->Install(handle) &&
           origin->Install(handle);
}

// After redirects this is the status of the last answer; 0 also stands for no answer at all.
long GetResponseStatus(CURL* handle)
{
    long status = 0;
    if (curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK)
        return 0;
    return status;
}
