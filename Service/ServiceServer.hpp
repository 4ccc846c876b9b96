// The service's requests on cpp-httplib: documents and resources under the base path "/v1",
// the client and authorization headers checked on every request, every request recorded, and
// the fault rules applied. Connections are handed in by the listener; cpp-httplib parses and
// answers each request on the connection's own stream.
#pragma once

#include "ConnectionStream.hpp"
#include "FaultRules.hpp"
#include "RequestLog.hpp"
#include "StopSignal.hpp"
#include "Storage.hpp"
#include "TlsContext.hpp"

#include <httplib.h>

#include <string>

namespace DornavelService {

constexpr const char* BasePath = "/v1";
constexpr const char* ClientIdHeader = "Dornavel-Client-Id";
constexpr const char* ClientId = "Dornavel Plugin Archicad";
constexpr const char* AuthorizationHeader = "X-Project-Authorization";

class ServiceServer : public httplib::Server {
public:
    // TLS may be null (plain HTTP).
    ServiceServer(std::string token, Storage& storage, RequestLog& log, FaultRules& faults, StopSignal& stop,
                  const TlsContext* tls);
    ~ServiceServer() override;
    ServiceServer(const ServiceServer&) = delete;
    ServiceServer& operator=(const ServiceServer&) = delete;

    // Serves the requests of one accepted connection until it ends; the caller closes SOCKET.
    void ServeConnection(int socket);

private:
    void Answer(const httplib::Request& request, httplib::Response& response, const httplib::ContentReader* reader);
    bool IsAuthorized(const std::vector<std::pair<std::string, std::string>>& headers) const;
    // The record as it may be shown: the token replaced wherever it appears.
    void Redact(RequestRecord& record) const;

    std::string token;
    Storage& storage;
    RequestLog& log;
    FaultRules& faults;
    StopSignal& stop;
    const TlsContext* tls;
};

}  // namespace DornavelService
