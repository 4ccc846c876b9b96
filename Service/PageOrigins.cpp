// The page origins and the CORS headers.
#include "PageOrigins.hpp"

#include "Authorization.hpp"

#include <httplib.h>

#include <algorithm>

namespace DornavelService {

namespace {

// Brings configured origins into one spelling, so that judging a request is plain string equality
// against the list. The caller passes the verdict and origin from Judge on to AddHeaders. The
// preflight functions consult no list, so the verdict has to be checked before they are used.
constexpr const char* OriginHeader = "Origin";

bool IsHostCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '[' || c == ']' || c == ':';
}

}  // namespace

bool PageOrigins::Normalize(const std::string& text, std::string* origin, std::string* error)
{
    const std::string usage = "\"" + text +
                              "\" is not a page origin: give SCHEME://HOST[:PORT], e.g. "
                              "http://127.0.0.1:8080 (http or https, no path)";
    std::string value = Lower(text);
    // Only one slash is dropped; a second one, or a path, fails the host character test below.
    if (!value.empty() && value.back() == '/')
        value.pop_back();
    std::string scheme, defaultPort;
    if (value.rfind("http://", 0) == 0) {
        scheme = "http";
        defaultPort = "80";
    } else if (value.rfind("https://", 0) == 0) {
        scheme = "https";
        defaultPort = "443";
    } else {
        *error = usage;
        return false;
    }
    std::string host = value.substr(scheme.size() + 3);
    std::string port;
    // The port follows the last colon, unless that colon is inside an IPv6 address's brackets.
    const std::size_t colon = host.rfind(':');
    // "[::1]:8080" splits at its last colon into "[::1]" and "8080"; in "[::1]" a bracket follows
    // the last colon, so there is no port.
    if (colon != std::string::npos && host.find(']', colon) == std::string::npos) {
        port = host.substr(colon + 1);
        host.resize(colon);
        const bool digits = !port.empty() && port.size() <= 5 &&
                            std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; });
        // The five-digit limit, tested first, keeps std::stoi from throwing. A colon with nothing
        // after it is refused.
        if (!digits || std::stoi(port) < 1 || std::stoi(port) > 65535) {
            *error = usage;
            return false;
        }
        // "0080" becomes "80", which then counts as the default port of http. The range check
        // guarantees a nonzero digit.
        port.erase(0, port.find_first_not_of('0'));
    }
    const bool bracketed = !host.empty() && host.front() == '[';
    // The empty test comes first because back() needs a character. A bare "::1" is refused: IPv6
    // addresses need their brackets.
    if (host.empty() || !std::all_of(host.begin(), host.end(), IsHostCharacter) ||
        (bracketed != (host.back() == ']')) || (!bracketed && host.find_first_of("[]:") != std::string::npos)) {
        *error = usage;
        return false;
    }
    *origin = scheme + "://" + host + (port.empty() || port == defaultPort ? "" : ":" + port);
    return true;
}

OriginVerdict PageOrigins::Judge(const HeaderList& headers, std::string* origin) const
{
    // Two Origin headers are refused even when both are known; *origin then holds the last, and it
    // is untouched when there is none.
    int count = 0;
    for (const auto& header : headers) {
        if (SameName(header.first, OriginHeader)) {
            ++count;
            *origin = header.second;
        }
    }
    if (count == 0)
        return OriginVerdict::None;
    const bool known = std::find(origins.begin(), origins.end(), *origin) != origins.end();
    return count == 1 && known ? OriginVerdict::Allowed : OriginVerdict::Refused;
}

bool PageOrigins::IsPreflight(const httplib::Request& request)
{
    return request.method == "OPTIONS" && request.has_header("Access-Control-Request-Method");
}

void PageOrigins::AnswerPreflight(httplib::Response& response, const std::string& methods)
{
    response.status = 204;
    response.set_header("Access-Control-Allow-Methods", methods);
    response.set_header("Access-Control-Allow-Headers", std::string(ClientIdHeader) + ", " + AuthorizationHeader);
}

void PageOrigins::AddHeaders(OriginVerdict verdict, const std::string& origin, httplib::Response& response)
{
    if (verdict == OriginVerdict::None)
        return;
    if (verdict == OriginVerdict::Allowed)
        response.set_header("Access-Control-Allow-Origin", origin);
    // Set on refusals too, so a cache does not reuse one origin's answer for another.
    response.set_header("Vary", "Origin");
}

}  // namespace DornavelService
