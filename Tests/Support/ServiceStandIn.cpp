// The service stand-in as a child process.
#include "ServiceStandIn.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <thread>

// Runs the service program as a child process and talks to it over two pipes, one command line out
// and one answer line back. Start makes a storage folder, spawns the child, then reads its URL and
// one line per seed before any command may be sent. Command and ReadLine carry the later
// exchanges, sharing the buffer of bytes read but not yet used, so commands must not overlap. The
// fault and request types turn test settings into JSON and JSON records into plain fields. Stop
// closes the child's input, drains its output and reaps it, and the destructor then removes the
// folder.
extern char** environ;

namespace ServiceTesting {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::chrono::seconds StartTimeout(60);  // sanitizer builds start slowly
// Bounds how long Stop reads the remaining output before it turns to killing the child.
constexpr std::chrono::seconds StopTimeout(20);

std::string NewFolder()
{
    // With an error code the lookup returns an empty path on failure instead of throwing, and the
    // fallback below then applies.
    std::error_code ignored;
    std::filesystem::path base = std::filesystem::temp_directory_path(ignored);
    if (base.empty())
        base = "/tmp";
    std::string pattern = (base / "dornavel-service-test-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so the same string holds the real folder
    // name afterwards. An empty result means that no folder was made.
    return mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

// Reads a parsed number leniently: 5 gives 5, while -1, 2.5, text and null all give 0 rather than
// an exception.
std::uint64_t Count(const nlohmann::json& value)
{
    return value.is_number_unsigned() ? value.get<std::uint64_t>() : 0;
}

std::string Text(const nlohmann::json& value)
{
    return value.is_string() ? value.get<std::string>() : std::string();
}

bool SameName(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The casts matter because tolower is undefined for negative char values, which bytes
        // above 127 can be.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

}  // namespace

std::string ServiceProgramPath()
{
    return DORNAVEL_SERVICE_PATH;
}

std::string ClientHeaderLine()
{
    return "Dornavel-Client-Id: Dornavel Plugin Archicad";
}

std::string AuthorizationHeaderLine(const std::string& token)
{
    return "X-Project-Authorization: bearer " + token;
}

// Each of these factories fills only the fields of its own effect. A caller can set further fields
// on the result, such as method or times, before passing it to SetFault.
ServiceFault ServiceFault::Status(int status, std::string body)
{
    ServiceFault fault;
    fault.status = status;
    fault.body = std::move(body);
    return fault;
}

ServiceFault ServiceFault::Redirect(int status, std::string location)
{
    ServiceFault fault;
    fault.status = status;
    fault.location = std::move(location);
    return fault;
}

ServiceFault ServiceFault::Delay(std::chrono::milliseconds delay)
{
    ServiceFault fault;
    fault.delay = delay;
    return fault;
}

ServiceFault ServiceFault::Stall(std::chrono::milliseconds stall, std::uint64_t afterBytes)
{
    ServiceFault fault;
    fault.stall = stall;
    fault.stallAfterBytes = afterBytes;
    return fault;
}

ServiceFault ServiceFault::CutAfter(std::uint64_t bytes)
{
    ServiceFault fault;
    fault.cutAfterBytes = bytes;
    return fault;
}

// Writes only the settings that differ from doing nothing, so a default fault becomes an empty
// object. Body, content type and location go out only together with a status, and stallAfterBytes
// only with a positive stall.
nlohmann::json ServiceFault::ToJson() const
{
    nlohmann::json options = nlohmann::json::object();
    if (status) {
        options["status"] = *status;
        options["body"] = body;
        if (!contentType.empty())
            options["contentType"] = contentType;
        if (!location.empty())
            options["location"] = location;
    }
    if (delay.count() > 0)
        options["delayMs"] = std::uint64_t(delay.count());
    if (stall.count() > 0) {
        options["stallMs"] = std::uint64_t(stall.count());
        options["stallAfterBytes"] = stallAfterBytes;
    }
    // Tests for presence, not for a positive number, because 0 is a meaningful value here: it cuts
    // the connection right after the head.
    if (cutAfterBytes)
        options["cutAfterBytes"] = *cutAfterBytes;
    if (!method.empty())
        options["method"] = method;
    if (times > 0)
        options["times"] = times;
    return options;
}

std::vector<std::string> ReceivedRequest::HeaderNames() const
{
    std::vector<std::string> names;
    for (const auto& header : headers)
        names.push_back(header.first);
    return names;
}

std::optional<std::string> ReceivedRequest::Header(const std::string& name) const
{
    for (const auto& header : headers) {
        if (SameName(header.first, name))
            return header.second;
    }
    return std::nullopt;
}

// The outer loop runs over the received headers, which gives their order and keeps repeated
// headers as separate lines. Names are printed as they were received, not as the caller spelled
// them.
std::vector<std::string> ReceivedRequest::HeaderLines(const std::vector<std::string>& names) const
{
    std::vector<std::string> lines;
    for (const auto& header : headers) {
        for (const std::string& name : names) {
            if (SameName(header.first, name)) {
                lines.push_back(header.first + ": " + header.second);
                // One line per received header, even when the caller lists the same name twice,
                // such as "Accept" and "accept".
                break;
            }
        }
    }
    return lines;
}

// The record must be a JSON object, since value() throws on anything else. For the fields read
// through Count and Text, a missing key yields null and so becomes 0 or an empty string.
ReceivedRequest ReceivedRequest::FromJson(const nlohmann::json& record)
{
    ReceivedRequest request;
    request.sequence = Count(record.value("sequence", nlohmann::json()));
    request.method = Text(record.value("method", nlohmann::json()));
    request.target = Text(record.value("target", nlohmann::json()));
    request.path = Text(record.value("path", nlohmann::json()));
    request.query = Text(record.value("query", nlohmann::json()));
    for (const nlohmann::json& header : record.value("headers", nlohmann::json::array())) {
        // An entry that is not a name and value pair is skipped.
        if (header.is_array() && header.size() == 2)
            request.headers.emplace_back(Text(header[0]), Text(header[1]));
    }
    request.authorized = record.value("authorized", false);
    for (const nlohmann::json& part : record.value("parts", nlohmann::json::array())) {
        request.parts.push_back(
            {Text(part.value("name", nlohmann::json())), Text(part.value("fileName", nlohmann::json())),
             Text(part.value("contentType", nlohmann::json())), Count(part.value("bytes", nlohmann::json()))});
    }
    request.bodyBytes = Count(record.value("bodyBytes", nlohmann::json()));
    request.bodyComplete = record.value("bodyComplete", false);
    request.status = record.value("status", 0);
    request.fault = Text(record.value("fault", nlohmann::json()));
    const nlohmann::json stored = record.value("stored", nlohmann::json());
    // Without a stored object the three stored fields stay empty, which tells a test that the
    // request stored nothing.
    if (stored.is_object()) {
        request.storedKind = Text(stored.value("kind", nlohmann::json()));
        request.storedId = Text(stored.value("id", nlohmann::json()));
        request.storedPath = Text(stored.value("path", nlohmann::json()));
    }
    request.done = record.value("done", false);
    request.responseBytes = Count(record.value("responseBytes", nlohmann::json()));
    return request;
}

ServiceStandIn::ServiceStandIn(ServiceStandInOptions value) : options(std::move(value))
{
    running = Start();
    // A failed start can leave a child and open pipes behind, so they are cleaned up at once. Stop
    // leaves the error text alone, so Error() still gives the reason.
    if (!running)
        Stop();
}

ServiceStandIn::~ServiceStandIn()
{
    // The child must be gone before its folder is deleted, or it could still be writing there.
    Stop();
    if (!root.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
}

bool ServiceStandIn::Start()
{
    auto fail = [this](const std::string& reason) {
        error = reason;
        return false;
    };
    root = NewFolder();
    if (root.empty())
        return fail("cannot create a folder for the service");
    std::vector<std::string> arguments = {ServiceProgramPath(), "--root", root, "--token", options.token};
    for (const std::string& seed : options.seeds) {
        arguments.push_back("--seed");
        arguments.push_back(seed);
    }
    for (const std::string& origin : options.pageOrigins) {
        arguments.push_back("--page-origin");
        arguments.push_back(origin);
    }
    if (!options.certificateFile.empty()) {
        arguments.push_back("--tls");
        arguments.push_back(options.certificateFile);
        arguments.push_back(options.keyFile);
    }
    // These pointers refer into the strings of arguments, so that vector must not change until the
    // spawn is done. The list ends with a null pointer, as posix_spawn requires.
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    // Close-on-exec, so that no other child started meanwhile holds the service's input open.
    int input[2], output[2];
    if (pipe2(input, O_CLOEXEC) != 0)
        return fail("pipe: " + std::string(std::strerror(errno)));
    if (pipe2(output, O_CLOEXEC) != 0) {
        close(input[0]);
        close(input[1]);
        return fail("pipe: " + std::string(std::strerror(errno)));
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicates made by dup2 do not inherit close-on-exec, so the child keeps just these two
    // ends as its standard input and output.
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent gives up the child's ends. If it kept the write end of the output, reading would
    // never reach the end after the child exits.
    close(input[0]);
    close(output[1]);
    // Stored before the spawn result is checked, so that Stop closes both ends on the failure path
    // too.
    toService = input[1];
    fromService = output[0];
    if (spawned != 0) {
        // Marks that there is no child, so Stop neither waits for nor signals one. posix_spawn
        // returns its error number directly, hence strerror of the result and not of errno.
        pid = -1;
        return fail("cannot start " + ServiceProgramPath() + ": " + std::strerror(spawned));
    }
    // A service that has ended must not end the test with SIGPIPE.
    signal(SIGPIPE, SIG_IGN);

    url = ReadLine(StartTimeout);
    // Tests only the beginning, so both http and https URLs pass. The empty string from a timeout
    // or an early exit fails here.
    if (url.rfind("http", 0) != 0)
        return fail("the service did not print its URL (see its standard error)");
    for (std::size_t i = 0; i < options.seeds.size(); ++i) {
        // Each seed answers with a line whose first word is the id: "abc file" gives "abc". Lines
        // are matched to seeds by order alone.
        const std::string line = ReadLine(StartTimeout);
        const std::size_t space = line.find(' ');
        if (space == std::string::npos || space == 0)
            return fail("the service did not print the id of " + options.seeds[i]);
        seededIds.push_back(line.substr(0, space));
    }
    return true;
}

// Returns the next line without its newline, or an empty string on timeout, end of output or a
// read error. One read may bring several lines: after "a\nb\nc" the call returns "a" and pending
// keeps "b\nc" for the next calls.
std::string ServiceStandIn::ReadLine(std::chrono::milliseconds timeout)
{
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        const std::size_t end = pending.find('\n');
        if (end != std::string::npos) {
            std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            return line;
        }
        // Recomputed on each pass, so partial lines and interrupted calls do not extend the total
        // wait.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (fromService < 0 || left.count() <= 0)
            return std::string();
        pollfd entry = {fromService, POLLIN, 0};
        const int ready = poll(&entry, 1, int(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return std::string();
        char buffer[65536];
        const ssize_t count = read(fromService, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return std::string();
        pending.append(buffer, std::size_t(count));
    }
}

nlohmann::json ServiceStandIn::Command(const std::string& line, std::chrono::milliseconds timeout)
{
    if (toService < 0)
        return nlohmann::json();
    const std::string text = line + "\n";
    // A short write counts as failure, because the service would have only part of the line.
    if (write(toService, text.data(), text.size()) != ssize_t(text.size()))
        return nlohmann::json();
    // Parsing without exceptions turns an empty or malformed answer into a discarded value, which
    // the caller receives as null.
    const nlohmann::json answer = nlohmann::json::parse(ReadLine(timeout), nullptr, false);
    return answer.is_discarded() ? nlohmann::json() : answer;
}

bool ServiceStandIn::CommandOk(const std::string& line)
{
    const nlohmann::json answer = Command(line);
    return answer.is_object() && answer.value("ok", false);
}

std::vector<ReceivedRequest> ServiceStandIn::Requests()
{
    std::vector<ReceivedRequest> requests;
    const nlohmann::json answer = Command("requests");
    // Indexing a const object with a missing key is undefined, so the key is checked first.
    if (answer.is_object() && answer.contains("requests")) {
        for (const nlohmann::json& record : answer["requests"])
            requests.push_back(ReceivedRequest::FromJson(record));
    }
    return requests;
}

std::vector<ReceivedRequest> ServiceStandIn::AnsweredRequests(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        std::vector<ReceivedRequest> requests = Requests();
        // An empty list also counts as answered. A test whose request may not have arrived yet
        // should call WaitForRequests first.
        const bool answered =
            std::all_of(requests.begin(), requests.end(), [](const ReceivedRequest& request) { return request.done; });
        if (answered || std::chrono::steady_clock::now() >= deadline)
            return requests;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

bool ServiceStandIn::WaitForRequests(std::size_t count, std::chrono::milliseconds timeout)
{
    const double seconds = double(timeout.count()) / 1000;
    // The service does the waiting, and reading allows 30 seconds more so that its own refusal can
    // still arrive. For 1500 ms it is sent "1.500000" and the answer is awaited for up to 31.5
    // seconds.
    const nlohmann::json answer = Command("wait-requests " + std::to_string(count) + " " + std::to_string(seconds),
                                          timeout + std::chrono::seconds(30));
    return answer.is_object() && answer.value("ok", false);
}

bool ServiceStandIn::ClearRequests()
{
    return CommandOk("clear-requests");
}

bool ServiceStandIn::SetFault(const std::string& path, const ServiceFault& fault)
{
    // dump() without indentation escapes newlines inside strings, so a body of several lines still
    // fits on one command line.
    return CommandOk("fault " + path + " " + fault.ToJson().dump());
}

bool ServiceStandIn::ClearFaults()
{
    return CommandOk("clear-faults");
}

bool ServiceStandIn::Release()
{
    return CommandOk("release");
}

bool ServiceStandIn::RefuseConnections()
{
    return CommandOk("refuse");
}

bool ServiceStandIn::AcceptConnections()
{
    return CommandOk("accept");
}

std::string ServiceStandIn::Seed(const std::string& file)
{
    const nlohmann::json answer = Command("seed " + file);
    return answer.is_object() && answer.value("ok", false) ? answer.value("id", std::string()) : std::string();
}

long ServiceStandIn::PeakResidentKiB() const
{
    if (pid <= 0)
        return -1;
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        // Skips the six characters of "VmHWM:". strtol passes over the blanks and stops at the
        // unit, so "VmHWM:   5120 kB" gives 5120.
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

// May be called repeatedly: each step checks its descriptor or pid and resets it, and a later call
// returns the stored exit status.
int ServiceStandIn::Stop()
{
    if (toService >= 0) {
        close(toService);  // the end of its input ends the service
        toService = -1;
    }
    if (pid > 0) {
        // Its output ends when it exits; read it away meanwhile, so it never blocks on a full pipe.
        const auto deadline = Clock::now() + StopTimeout;
        while (fromService >= 0 && Clock::now() < deadline) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            pollfd entry = {fromService, POLLIN, 0};
            // The remaining time can round down to 0 or turn negative after the loop test, and a
            // negative timeout would make poll wait forever.
            const int ready = poll(&entry, 1, int(std::max<long long>(left.count(), 1)));
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready <= 0)
                break;
            char buffer[4096];
            if (read(fromService, buffer, sizeof buffer) <= 0)
                break;
        }
        int status = 0;
        pid_t ended = waitpid(pid, &status, WNOHANG);
        if (ended == 0) {
            kill(pid, SIGKILL);
            ended = waitpid(pid, &status, 0);
        }
        // Exit code 3 gives 3, while a child ended by a signal, including the kill above, gives
        // -1.
        exitStatus = ended == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        // The number may be reused by the system once the child is reaped, so it must not be
        // signalled or waited for again.
        pid = -1;
    }
    if (fromService >= 0) {
        close(fromService);
        fromService = -1;
    }
    running = false;
    return exitStatus;
}

bool MakeSelfSignedCertificate(const std::string& folder, std::string* certificateFile, std::string* keyFile,
                               std::string* error)
{
    *certificateFile = folder + "/certificate.pem";
    *keyFile = folder + "/key.pem";
    // -nodes leaves the key unencrypted, so openssl does not stop to ask for a passphrase. The
    // alternative names cover both ways of addressing the loopback host.
    const std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1"
                                " -addext subjectAltName=IP:127.0.0.1,DNS:localhost -keyout '" +
                                *keyFile + "' -out '" + *certificateFile + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) {
        *error = "openssl could not make a certificate (is the openssl command installed?)";
        return false;
    }
    return true;
}

bool MakeSelfSignedCertificate(const std::string& folder, ServiceStandInOptions* options, std::string* error)
{
    return MakeSelfSignedCertificate(folder, &options->certificateFile, &options->keyFile, error);
}

}  // namespace ServiceTesting
