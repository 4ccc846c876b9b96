// The browser pages that may read the service's answers. A request from a browser carries an
// Origin: it is answered, with the CORS headers, only when that is one of the page origins the
// service was started with, and refused otherwise. A request without an Origin (the add-on's)
// is left exactly as it was.
#pragma once

#include "HttpText.hpp"

#include <string>
#include <vector>

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace DornavelService {

enum class OriginVerdict {
    None,     // no Origin: not a browser's request
    Allowed,  // one Origin, a page origin
    Refused,  // another origin, or more than one Origin header
};

class PageOrigins {
public:
    // TEXT as given on the command line ("http://127.0.0.1:8080", a trailing "/" allowed) in the
    // form a browser sends it: scheme and host in lower case, the scheme's default port left out.
    // False, with the reason, when TEXT is no http(s) origin.
    static bool Normalize(const std::string& text, std::string* origin, std::string* error);

    // ORIGINS normalized.
    explicit PageOrigins(std::vector<std::string> origins) : origins(std::move(origins)) {}

    const std::vector<std::string>& List() const { return origins; }
    // ORIGIN takes the request's Origin when there is one.
    OriginVerdict Judge(const HeaderList& headers, std::string* origin) const;

    // A CORS preflight: OPTIONS with Access-Control-Request-Method (it carries no token).
    static bool IsPreflight(const httplib::Request& request);
    // 204 with METHODS (those the path is served for) and the two headers every request carries.
    static void AnswerPreflight(httplib::Response& response, const std::string& methods);
    // Any answer to a request with an Origin says that it depends on it; only an allowed one may read it.
    static void AddHeaders(OriginVerdict verdict, const std::string& origin, httplib::Response& response);

private:
    std::vector<std::string> origins;
};

}  // namespace DornavelService
