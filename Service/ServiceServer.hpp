// The service's requests on cpp-httplib: documents and resources under the base path "/v1",
// every request recorded, checked for its origin (a browser's), met by the fault rules, checked
// for its client and token, then answered by its route. Connections are handed in by the listener; cpp-httplib parses
// and answers each request on the connection's own stream.
#pragma once

#include "Authorization.hpp"
#include "ConnectionStream.hpp"
#include "FaultRules.hpp"
#include "PageOrigins.hpp"
#include "RequestLog.hpp"
#include "Routes.hpp"
#include "StopSignal.hpp"
#include "Storage.hpp"
#include "TlsContext.hpp"

#include <httplib.h>

#include <optional>
#include <string>
#include <vector>

namespace DornavelService {

class ServiceServer : public httplib::Server {
public:
    // PAGEORIGINS normalized (PageOrigins::Normalize); TLS may be null (plain HTTP).
    ServiceServer(std::string token, std::vector<std::string> pageOrigins, Storage& storage, RequestLog& log,
                  FaultRules& faults, StopSignal& stop, const TlsContext* tls);
    ~ServiceServer() override;
    ServiceServer(const ServiceServer&) = delete;
    ServiceServer& operator=(const ServiceServer&) = delete;

    // Serves the requests of one accepted connection until it ends; the caller closes SOCKET.
    void ServeConnection(int socket);

private:
    // Every request, on its connection's thread: recorded, checked, its body read, answered.
    void Answer(const httplib::Request& request, httplib::Response& response, const httplib::ContentReader* reader);
    // The record completed, redacted and added to the log, and the fault's shaping handed to the stream.
    void Finish(RequestRecord record, const httplib::Response& response, const std::optional<Fault>& fault,
                ConnectionStream& stream);

    Authorization authorization;
    PageOrigins pageOrigins;
    Storage& storage;
    RequestLog& log;
    FaultRules& faults;
    StopSignal& stop;
    const TlsContext* tls;
};

}  // namespace DornavelService
