// The requests the service answers below its base path, as one table from method and path to
// the handler that answers them.
#pragma once

#include "Handlers.hpp"

#include <string>

namespace DornavelService {

constexpr const char* BasePath = "/v1";

// What a route does with a request's body (it is read whole in every case).
enum class RouteBody {
    Ignored,
    StoredFile,  // the form's part "file" is received into the storage
};

struct Route {
    const char* method;  // a GET route answers HEAD too
    // Below the base path; "{id}" at its end stands for the rest of the path, which must not be empty.
    const char* path;
    const char* requiredParameter;  // a query parameter that must be present and not empty, or null
    RouteBody body;
    void (*answer)(Exchange& exchange);
};

struct RouteMatch {
    const Route* route = nullptr;  // null when no route takes this method and path
    std::string id;                // what "{id}" stood for
    std::string allowed;           // the methods the path is served for, ", " between; empty for an unknown path
};

// PATH is the request's whole decoded path, base path included.
RouteMatch FindRoute(const std::string& method, const std::string& path);

}  // namespace DornavelService
