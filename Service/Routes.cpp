// The route table.
#include "Routes.hpp"

#include <cstring>

namespace DornavelService {

namespace {

// Matches a request against a fixed table by walking all of it, gathering the methods its path is
// served for along with the first route that fits. This lets the caller tell an unknown path from
// a wrong method.
const Route Routes[] = {
    {"POST", "/document", "folderId", RouteBody::StoredFile, AnswerDocumentUpload},
    {"POST", "/resource", nullptr, RouteBody::StoredFile, AnswerResourceUpload},
    {"GET", "/resource/{id}", nullptr, RouteBody::Ignored, AnswerResourceDownload},
    {"GET", "/documents", nullptr, RouteBody::Ignored, AnswerDocumentListing},
    {"GET", "/resources", nullptr, RouteBody::Ignored, AnswerResourceListing},
};

constexpr const char* IdPlaceholder = "{id}";

// Whether PATH (below the base path) is the route's; ID takes what "{id}" stands for.
bool PathMatches(const Route& route, const std::string& path, std::string* id)
{
    const std::string pattern = route.path;
    const std::size_t placeholder = pattern.find(IdPlaceholder);
    if (placeholder == std::string::npos)
        return path == pattern;
    // For "/resource/{id}" the placeholder is at 10: "/resource/" has 10 characters and is
    // refused, "/resource/ab" gives "ab". Later slashes stay in the id.
    if (path.size() <= placeholder || path.compare(0, placeholder, pattern, 0, placeholder) != 0)
        return false;
    *id = path.substr(placeholder);
    return true;
}

bool MethodMatches(const Route& route, const std::string& method)
{
    return method == route.method || (std::strcmp(route.method, "GET") == 0 && method == "HEAD");
}

}  // namespace

RouteMatch FindRoute(const std::string& method, const std::string& path)
{
    RouteMatch match;
    const std::string base = BasePath;
    if (path.compare(0, base.size(), base) != 0)
        return match;
    // "/v1x/documents" leaves "x/documents", which matches nothing because the table's paths start
    // with a slash.
    const std::string below = path.substr(base.size());
    for (const Route& route : Routes) {
        std::string id;
        if (!PathMatches(route, below, &id))
            continue;
        if (match.allowed.find(route.method) == std::string::npos)
            match.allowed += (match.allowed.empty() ? "" : ", ") + std::string(route.method);
        // No break here, since later rows may add methods. DELETE on "/v1/resource" ends with a
        // null route and allowed "POST".
        if (match.route == nullptr && MethodMatches(route, method)) {
            match.route = &route;
            match.id = id;
        }
    }
    return match;
}

}  // namespace DornavelService
