// The built dornavel-service for tests: started as a child process on loopback with a fresh
// folder and a token, driven through its control commands, always stopped with the test.
#pragma once

#include <nlohmann/json.hpp>

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ServiceTesting {

// The built program (DORNAVEL_SERVICE_PATH).
std::string ServiceProgramPath();

// The header lines every request to the service must carry, without their line ends.
std::string ClientHeaderLine();
std::string AuthorizationHeaderLine(const std::string& token);

// What the service is to do with the requests to one path (see dornavel-service --help).
struct ServiceFault {
    std::optional<int> status;  // answer this, with body and contentType, instead of the normal answer
    std::string body;
    std::string contentType;  // empty: text/plain
    std::string location;     // with status: sent as the Location header
    std::chrono::milliseconds delay{0};
    std::chrono::milliseconds stall{0};  // after the head and stallAfterBytes body bytes
    std::uint64_t stallAfterBytes = 0;
    std::optional<std::uint64_t> cutAfterBytes;  // close after the head and that many body bytes
    std::string method;                          // only requests of this method; empty for all
    int times = 0;                               // only the next N requests; 0 for all

    static ServiceFault Status(int status, std::string body = std::string());
    // A redirect: `status` (301, 302, 303, 307, 308) with `location` as its Location header.
    static ServiceFault Redirect(int status, std::string location);
    static ServiceFault Delay(std::chrono::milliseconds delay);
    static ServiceFault Stall(std::chrono::milliseconds stall, std::uint64_t afterBytes = 0);
    static ServiceFault CutAfter(std::uint64_t bytes);

    nlohmann::json ToJson() const;
};

struct ReceivedPart {
    std::string name;
    std::string fileName;
    std::string contentType;
    std::uint64_t bytes = 0;
};

// One request as the service received it.
struct ReceivedRequest {
    std::uint64_t sequence = 0;
    std::string method;
    std::string target;                                        // as on the request line, still percent-encoded
    std::string path;                                          // decoded
    std::string query;                                         // raw
    std::vector<std::pair<std::string, std::string>> headers;  // in the order received
    bool authorized = false;
    std::vector<ReceivedPart> parts;
    std::uint64_t bodyBytes = 0;
    bool bodyComplete = false;
    int status = 0;
    std::string fault;       // the path of the fault rule applied, or empty
    std::string storedKind;  // "document", "resource" or empty
    std::string storedId;
    std::string storedPath;
    bool done = false;
    std::uint64_t responseBytes = 0;

    std::vector<std::string> HeaderNames() const;
    // The first value of the header NAME (any case); nullopt when absent.
    std::optional<std::string> Header(const std::string& name) const;
    // "Name: value" lines of the headers named, in the order received.
    std::vector<std::string> HeaderLines(const std::vector<std::string>& names) const;

    static ReceivedRequest FromJson(const nlohmann::json& record);
};

struct ServiceStandInOptions {
    std::string token = "test-token-4f1d2c";
    std::vector<std::string> seeds;  // files stored as resources at start
    std::string certificateFile;     // with keyFile: HTTPS
    std::string keyFile;
    std::vector<std::string> pageOrigins;  // --page-origin: the web pages whose requests are answered
};

// Not for use from several threads at once.
class ServiceStandIn {
public:
    explicit ServiceStandIn(ServiceStandInOptions options = ServiceStandInOptions());
    // Stop()
    ~ServiceStandIn();
    ServiceStandIn(const ServiceStandIn&) = delete;
    ServiceStandIn& operator=(const ServiceStandIn&) = delete;

    // Started, base URL and seeded ids read; otherwise Error() says why.
    bool IsRunning() const { return running; }
    const std::string& Error() const { return error; }

    // "http://127.0.0.1:PORT/v1" (https with TLS), without a trailing slash.
    const std::string& BaseURL() const { return url; }
    const std::string& Token() const { return options.token; }
    // The service's storage folder, removed with this object.
    const std::string& Root() const { return root; }
    // The resource ids of options.seeds, in order.
    const std::vector<std::string>& SeededIds() const { return seededIds; }
    pid_t Pid() const { return pid; }

    // Sends one control command line; its answer, or null when none came within TIMEOUT.
    nlohmann::json Command(const std::string& line, std::chrono::milliseconds timeout = std::chrono::seconds(30));

    std::vector<ReceivedRequest> Requests();
    // The requests once each has been answered in full (its record "done"), or as they stand when
    // TIMEOUT has passed. A client can see an answer end a moment before the service has written
    // its last byte and finished the record.
    std::vector<ReceivedRequest> AnsweredRequests(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Until COUNT requests are recorded; false when fewer came within TIMEOUT.
    bool WaitForRequests(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    bool ClearRequests();
    // PATH exact, or a prefix when it ends in "*".
    bool SetFault(const std::string& path, const ServiceFault& fault);
    bool ClearFaults();
    // Ends the delays and stalls of every request received so far: with ServiceFault::Delay(a
    // long time), a test holds requests until it releases them.
    bool Release();
    // Connection attempts are refused until AcceptConnections.
    bool RefuseConnections();
    bool AcceptConnections();
    // FILE stored as a new resource; its id, or empty.
    std::string Seed(const std::string& file);

    // The peak resident memory of the service so far (VmHWM), in KiB; -1 when unreadable.
    long PeakResidentKiB() const;

    // Ends the service: closes its input, waits for it (then kills it); its exit status, or -1.
    int Stop();

private:
    bool Start();
    std::string ReadLine(std::chrono::milliseconds timeout);
    bool CommandOk(const std::string& line);

    ServiceStandInOptions options;
    std::string root;
    std::string url;
    std::vector<std::string> seededIds;
    std::string error;
    bool running = false;
    pid_t pid = -1;
    int toService = -1;
    int fromService = -1;
    std::string pending;
    int exitStatus = -1;
};

// Writes a self-signed certificate for 127.0.0.1 (and localhost) and its key into FOLDER with the
// openssl command line; false with the reason on failure.
bool MakeSelfSignedCertificate(const std::string& folder, std::string* certificateFile, std::string* keyFile,
                               std::string* error);
// The same into `options`, whose stand-in then answers on HTTPS with a certificate nobody vouches for.
bool MakeSelfSignedCertificate(const std::string& folder, ServiceStandInOptions* options, std::string* error);

}  // namespace ServiceTesting
