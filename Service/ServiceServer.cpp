// The service's requests.
#include "ServiceServer.hpp"

#include "FormParser.hpp"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace DornavelService {

namespace {

// The stream of the connection this thread serves: cpp-httplib hands the handlers the parsed
// request only, and the record wants the head as received and the byte counts.
thread_local ConnectionStream* currentStream = nullptr;

constexpr std::size_t DownloadChunkSize = 256 * 1024;

enum class Route { Document, Resource, ResourceDownload, WrongMethod, Unknown };

// The route of a request; for a known path asked with the wrong method, the method it takes.
Route RouteOf(const std::string& method, const std::string& path, std::string* resourceId, std::string* allowed)
{
    const std::string base = BasePath;
    if (path.compare(0, base.size(), base) != 0)
        return Route::Unknown;
    const std::string rest = path.substr(base.size());
    const std::string prefix = "/resource/";
    Route route;
    if (rest == "/document") {
        route = Route::Document;
        *allowed = "POST";
    } else if (rest == "/resource") {
        route = Route::Resource;
        *allowed = "POST";
    } else if (rest.size() > prefix.size() && rest.compare(0, prefix.size(), prefix) == 0) {
        route = Route::ResourceDownload;
        *resourceId = rest.substr(prefix.size());
        *allowed = "GET";
    } else {
        return Route::Unknown;
    }
    const bool methodOk = method == *allowed || (*allowed == "GET" && method == "HEAD");
    return methodOk ? route : Route::WrongMethod;
}

bool SameName(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Compares without stopping at the first difference, so the time taken tells nothing of the token.
bool SameSecret(const std::string& a, const std::string& b)
{
    unsigned char difference = a.size() == b.size() ? 0 : 1;
    for (std::size_t i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ (i < b.size() ? b[i] : 0));
    return difference == 0;
}

std::string Trim(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    const std::size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// The header lines of a request head, in order.
std::vector<std::pair<std::string, std::string>> HeadersOf(const std::string& head)
{
    std::vector<std::pair<std::string, std::string>> headers;
    std::size_t start = head.find('\n');  // after the request line
    while (start != std::string::npos && start + 1 < head.size()) {
        const std::size_t end = head.find('\n', start + 1);
        const std::string line = head.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
        start = end;
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        headers.emplace_back(line.substr(0, colon), Trim(line.substr(colon + 1)));
    }
    return headers;
}

void ReplaceAll(std::string& text, const std::string& what, const std::string& with)
{
    if (what.empty())
        return;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

void SetError(httplib::Response& response, int status, const std::string& message)
{
    response.status = status;
    response.set_content(nlohmann::ordered_json({{"error", message}}).dump(), "application/json");
}

// An open file that the answer's content provider reads from, closed with the answer.
struct OpenFile {
    explicit OpenFile(int fd) : fd(fd) {}
    ~OpenFile() { close(fd); }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int fd;
};

}  // namespace

ServiceServer::ServiceServer(std::string token, Storage& storage, RequestLog& log, FaultRules& faults, StopSignal& stop,
                             const TlsContext* tls)
    : token(std::move(token)), storage(storage), log(log), faults(faults), stop(stop), tls(tls)
{
    // cpp-httplib takes an invalid listening socket for a server shutting down and then sends no
    // streamed content. The listener owns the real socket; this one only stands for it.
    svr_sock_ = open("/dev/null", O_RDONLY | O_CLOEXEC);
    // Every method reaches Answer, which routes by itself: requests to unknown paths are
    // recorded and checked like the others.
    const std::string any = ".*";
    auto withReader = [this](const httplib::Request& request, httplib::Response& response,
                             const httplib::ContentReader& reader) { Answer(request, response, &reader); };
    auto withoutBody = [this](const httplib::Request& request, httplib::Response& response) {
        Answer(request, response, nullptr);
    };
    Get(any, withoutBody);
    Options(any, withoutBody);
    Post(any, withReader);
    Put(any, withReader);
    Patch(any, withReader);
    Delete(any, withReader);
    Delete(any, withoutBody);  // a DELETE without a body does not take the reader
}

ServiceServer::~ServiceServer()
{
    if (svr_sock_ >= 0)
        close(svr_sock_);
    svr_sock_ = INVALID_SOCKET;
}

void ServiceServer::ServeConnection(int socket)
{
    const timeval timeout = {long(ConnectionStream::IoTimeout.count()), 0};
    setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    // The head and the body go out in separate writes; no waiting for the peer's
    // acknowledgement in between.
    const int yes = 1;
    setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);

    SSL* session = nullptr;
    if (tls != nullptr) {
        session = tls->Accept(socket);
        if (session == nullptr)
            return;
    }
    ConnectionStream stream(socket, session, stop);
    currentStream = &stream;
    for (std::size_t left = keep_alive_max_count_; left > 0; --left) {
        if (!stream.WaitForRequest(std::chrono::seconds(keep_alive_timeout_sec_)))
            break;
        stream.BeginRequest();
        bool closed = false;
        const bool ok = process_request(stream, left == 1, closed, [&stream](httplib::Request& request) {
            // Forms are read by FormParser, so cpp-httplib must take them for plain bodies.
            stream.requestContentType = request.get_header_value("Content-Type");
            if (request.is_multipart_form_data())
                request.headers.erase("Content-Type");
        });
        if (stream.sequence != 0)
            log.Finish(stream.sequence, stream.ResponseBytes());
        if (!ok || closed || stream.closeAfterAnswer || stream.WasCut())
            break;
    }
    currentStream = nullptr;
    stream.Finish();
}

bool ServiceServer::IsAuthorized(const std::vector<std::pair<std::string, std::string>>& headers) const
{
    int clients = 0, authorizations = 0;
    bool clientOk = false, authorizationOk = false;
    for (const auto& header : headers) {
        if (SameName(header.first, ClientIdHeader)) {
            ++clients;
            clientOk = header.second == ClientId;
        } else if (SameName(header.first, AuthorizationHeader)) {
            ++authorizations;
            authorizationOk = SameSecret(header.second, "bearer " + token);
        }
    }
    return clients == 1 && clientOk && authorizations == 1 && authorizationOk;
}

void ServiceServer::Redact(RequestRecord& record) const
{
    const std::string placeholder = "<token>";
    for (auto& header : record.headers) {
        if (SameName(header.first, AuthorizationHeader))
            header.second = SameSecret(header.second, "bearer " + token) ? "bearer " + placeholder : "<redacted>";
        else
            ReplaceAll(header.second, token, placeholder);
    }
    for (std::string* text : {&record.target, &record.path, &record.query})
        ReplaceAll(*text, token, placeholder);
    for (PartRecord& part : record.parts) {
        ReplaceAll(part.name, token, placeholder);
        ReplaceAll(part.fileName, token, placeholder);
    }
}

void ServiceServer::Answer(const httplib::Request& request, httplib::Response& response,
                           const httplib::ContentReader* reader)
{
    ConnectionStream& stream = *currentStream;
    RequestRecord record;
    record.method = request.method;
    record.target = request.target;
    record.path = request.path;
    const std::size_t question = request.target.find('?');
    if (question != std::string::npos)
        record.query = request.target.substr(question + 1);
    record.headers = HeadersOf(stream.RequestHead());
    record.authorized = IsAuthorized(record.headers);

    std::optional<Fault> fault = faults.Take(request.method, request.path, &record.fault);
    std::string resourceId, allowed;
    const Route route = RouteOf(request.method, request.path, &resourceId, &allowed);
    const std::string folderId = request.get_param_value("folderId");
    const bool storing = (!fault || !fault->status) && record.authorized &&
                         ((route == Route::Document && !folderId.empty()) || route == Route::Resource);

    // The body is always read whole, also when it is not wanted, so that the client sees the
    // answer rather than a connection dropped under its upload.
    std::unique_ptr<Storage::Upload> upload;
    std::string uploadError;
    bool fileSeen = false, receiving = false;
    std::string fileName;
    bool bodyComplete = true;
    std::string boundary;
    const bool isForm = FormParser::BoundaryOf(stream.requestContentType, &boundary);
    if (reader != nullptr && isForm) {
        FormParser form(
            boundary,
            [&](const FormParser::Part& part) {
                record.parts.push_back({part.name, part.fileName, part.contentType, 0});
                receiving = false;
                if (part.name == "file" && !fileSeen) {
                    fileSeen = true;
                    fileName = part.fileName;
                    if (storing) {
                        upload = storage.BeginUpload(&uploadError);
                        receiving = upload != nullptr;
                    }
                }
            },
            [&](const char* data, std::size_t size) {
                record.parts.back().bytes += size;
                if (receiving && !upload->Write(data, size)) {
                    uploadError = "cannot write the upload to " + storage.Root();
                    receiving = false;
                    upload.reset();
                }
            });
        bodyComplete =
            (*reader)([&](const char* data, std::size_t size) { return form.Feed(data, size); }) && form.Complete();
    } else if (reader != nullptr) {
        bodyComplete = (*reader)([](const char*, std::size_t) { return true; });
    }
    record.bodyBytes = stream.BodyBytesReceived();
    record.bodyComplete = bodyComplete;

    StoredFile stored;
    if (!bodyComplete) {
        upload.reset();
        // What is left of the body must not be read as the next request.
        stream.closeAfterAnswer = true;
        SetError(response, 400, "the request body did not arrive whole, or is not a well-formed form");
    } else if (fault && fault->status) {
        response.status = *fault->status;
        if (!fault->location.empty())
            response.set_header("Location", fault->location);
        response.set_content(fault->body, fault->contentType);
    } else if (!record.authorized) {
        SetError(response, 401,
                 std::string("every request needs the headers ") + ClientIdHeader + " and " + AuthorizationHeader +
                     " with this service's client id and token");
    } else if (route == Route::Document || route == Route::Resource) {
        if (route == Route::Document && folderId.empty()) {
            SetError(response, 400, "the query parameter folderId is missing or empty");
        } else if (!isForm || !fileSeen) {
            SetError(response, 400, "the request must be a multipart form with a part named \"file\"");
        } else if (!upload) {
            SetError(response, 500, uploadError);
        } else if (route == Route::Document) {
            if (storage.CommitDocument(*upload, fileName, &stored, &uploadError)) {
                record.storedKind = "document";
                response.status = 201;
                const nlohmann::ordered_json answer = nlohmann::ordered_json::array(
                    {{{"id", stored.id}, {"name", fileName}, {"folderId", folderId}, {"size", stored.size}}});
                response.set_content(answer.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace),
                                     "application/json");
            } else {
                SetError(response, 500, uploadError);
            }
        } else {
            if (storage.CommitResource(*upload, &stored, &uploadError)) {
                record.storedKind = "resource";
                response.status = 201;
                response.set_content(stored.id, "text/plain");
            } else {
                SetError(response, 500, uploadError);
            }
        }
    } else if (route == Route::ResourceDownload) {
        const std::string path = storage.ResourcePath(resourceId);
        const int fd = path.empty() ? -1 : open(path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat status = {};
        if (fd < 0 || fstat(fd, &status) != 0) {
            if (fd >= 0)
                close(fd);
            SetError(response, 404, "no resource " + resourceId);
        } else {
            // Streamed from the file piece by piece, never held whole.
            auto file = std::make_shared<OpenFile>(fd);
            auto chunk = std::make_shared<std::vector<char>>(DownloadChunkSize);
            response.status = 200;
            response.set_content_provider(
                std::size_t(status.st_size), "application/octet-stream",
                [file, chunk](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                    const ssize_t count =
                        pread(file->fd, chunk->data(), std::min(length, chunk->size()), off_t(offset));
                    return count > 0 && sink.write(chunk->data(), std::size_t(count));
                });
        }
    } else if (route == Route::WrongMethod) {
        SetError(response, 405, request.method + " is not served at " + request.path);
        response.set_header("Allow", allowed);
    } else {
        SetError(response, 404, "nothing is served at " + request.path);
    }
    record.status = response.status;
    if (!record.storedKind.empty()) {
        record.storedId = stored.id;
        record.storedPath = stored.path;
    }

    Redact(record);
    // Before the record shows: a release that follows the test seeing it must reach this answer.
    const std::uint64_t releases = stop.Releases();
    stream.sequence = log.Add(std::move(record));
    // An interim status sent as the answer leaves the client waiting for the real one; ending
    // the connection ends its wait.
    if (response.status < 200)
        stream.closeAfterAnswer = true;
    if (fault)
        stream.Shape({fault->delayMs, fault->stallMs, fault->stallAfterBytes, fault->cutAfterBytes, releases});
}

}  // namespace DornavelService
