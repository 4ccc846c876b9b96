// The service's requests: the way of each from its head to its answer.
#include "ServiceServer.hpp"

#include "Answers.hpp"
#include "BodyReceiver.hpp"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace DornavelService {

namespace {

// The stream of the connection this thread serves: cpp-httplib hands the handlers the parsed
// request only, and the record wants the head as received and the byte counts.
thread_local ConnectionStream* currentStream = nullptr;

// The answer a request gets, by the first check it fails; Route when it passes them all.
enum class Verdict {
    RefusedOrigin,
    Fault,
    Preflight,
    Unauthorized,
    UnknownPath,
    WrongMethod,
    MissingParameter,
    Route,
};

Verdict Judge(const httplib::Request& request, OriginVerdict origin, bool authorized, const std::optional<Fault>& fault,
              const RouteMatch& match)
{
    if (origin == OriginVerdict::Refused)
        return Verdict::RefusedOrigin;
    if (fault && fault->status)
        return Verdict::Fault;
    // A browser asks before it sends the headers, so its question carries no token.
    if (origin == OriginVerdict::Allowed && PageOrigins::IsPreflight(request))
        return match.allowed.empty() ? Verdict::UnknownPath : Verdict::Preflight;
    if (!authorized)
        return Verdict::Unauthorized;
    if (match.allowed.empty())
        return Verdict::UnknownPath;
    if (match.route == nullptr)
        return Verdict::WrongMethod;
    const char* required = match.route->requiredParameter;
    if (required != nullptr && request.get_param_value(required).empty())
        return Verdict::MissingParameter;
    return Verdict::Route;
}

RequestRecord RecordOf(const httplib::Request& request, const std::string& head)
{
    RequestRecord record;
    record.method = request.method;
    record.target = request.target;
    record.path = request.path;
    const std::size_t question = request.target.find('?');
    if (question != std::string::npos)
        record.query = request.target.substr(question + 1);
    record.headers = RequestHeaders(head);
    return record;
}

}  // namespace

ServiceServer::ServiceServer(std::string token, std::vector<std::string> pageOrigins, Storage& storage, RequestLog& log,
                             FaultRules& faults, StopSignal& stop, const TlsContext* tls)
    : authorization(std::move(token)), pageOrigins(std::move(pageOrigins)), storage(storage), log(log), faults(faults),
      stop(stop), tls(tls)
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

void ServiceServer::Answer(const httplib::Request& request, httplib::Response& response,
                           const httplib::ContentReader* reader)
{
    ConnectionStream& stream = *currentStream;
    RequestRecord record = RecordOf(request, stream.RequestHead());
    record.authorized = authorization.Admits(record.headers);
    std::string origin;
    const OriginVerdict originVerdict = pageOrigins.Judge(record.headers, &origin);
    // A refused request meets no fault rule and counts against none.
    const std::optional<Fault> fault = originVerdict == OriginVerdict::Refused
                                           ? std::nullopt
                                           : faults.Take(request.method, request.path, &record.fault);
    const RouteMatch match = FindRoute(request.method, request.path);
    const Verdict verdict = Judge(request, originVerdict, record.authorized, fault, match);

    const bool storeFile = verdict == Verdict::Route && match.route->body == RouteBody::StoredFile;
    ReceivedBody body = ReceiveBody(reader, stream.requestContentType, storeFile, storage, record.parts);
    record.bodyBytes = stream.BodyBytesReceived();
    record.bodyComplete = body.complete;

    if (!body.complete) {
        // What is left of the body must not be read as the next request.
        stream.closeAfterAnswer = true;
        AnswerError(response, 400, "the request body did not arrive whole, or is not a well-formed form");
    } else if (verdict == Verdict::RefusedOrigin) {
        AnswerError(response, 403,
                    "this service answers browser pages of its page origins only (dornavel-service --page-origin)");
    } else if (verdict == Verdict::Fault) {
        AnswerWithFault(response, *fault);
    } else if (verdict == Verdict::Preflight) {
        PageOrigins::AnswerPreflight(response, match.allowed);
    } else if (verdict == Verdict::Unauthorized) {
        AnswerError(response, 401,
                    std::string("every request needs the headers ") + ClientIdHeader + " and " + AuthorizationHeader +
                        " with this service's client id and token");
    } else if (verdict == Verdict::UnknownPath) {
        AnswerError(response, 404, "nothing is served at " + request.path);
    } else if (verdict == Verdict::WrongMethod) {
        AnswerError(response, 405, request.method + " is not served at " + request.path);
        response.set_header("Allow", match.allowed);
    } else if (verdict == Verdict::MissingParameter) {
        AnswerError(response, 400,
                    std::string("the query parameter ") + match.route->requiredParameter + " is missing or empty");
    } else {
        Exchange exchange = {request, response, record, storage, match.id, body};
        match.route->answer(exchange);
    }
    PageOrigins::AddHeaders(originVerdict, origin, response);
    Finish(std::move(record), response, fault, stream);
}

void ServiceServer::Finish(RequestRecord record, const httplib::Response& response, const std::optional<Fault>& fault,
                           ConnectionStream& stream)
{
    record.status = response.status;
    authorization.Redact(record);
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
