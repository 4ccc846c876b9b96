// What the service received, for tests: one record a request, in the order the requests were read.
#pragma once

#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace DornavelService {

struct PartRecord {
    std::string name;
    std::string fileName;
    std::string contentType;
    std::uint64_t bytes = 0;  // the part's data, without its head
};

struct RequestRecord {
    std::uint64_t sequence = 0;  // 1, 2, ... since the start (not reset by Clear)
    std::string method;
    std::string target;  // as on the request line: path and query, still percent-encoded
    std::string path;    // decoded
    std::string query;   // the raw text after "?"
    std::vector<std::pair<std::string, std::string>> headers;  // in the order received
    bool authorized = false;
    std::vector<PartRecord> parts;
    std::uint64_t bodyBytes = 0;  // after the head, as sent (chunk framing included)
    bool bodyComplete = false;    // read whole, and a well-formed form where one was sent
    int status = 0;
    std::string fault;       // the fault rule applied, or empty
    std::string storedKind;  // "document", "resource" or empty
    std::string storedId;
    std::string storedPath;
    bool done = false;                // the answer is over (sent, cut off or abandoned)
    std::uint64_t responseBytes = 0;  // sent, head included; final once done
};

class RequestLog {
public:
    // Adds the record once its request has been read and its answer chosen; its sequence.
    std::uint64_t Add(RequestRecord record);
    // The answer of request SEQUENCE is over, after RESPONSEBYTES bytes.
    void Finish(std::uint64_t sequence, std::uint64_t responseBytes);
    void Clear();
    std::size_t Count();
    // Waits until at least COUNT records are held; the number held.
    std::size_t WaitForCount(std::size_t count, std::chrono::milliseconds timeout);
    nlohmann::ordered_json ToJson();

private:
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<RequestRecord> records;
    std::uint64_t lastSequence = 0;
};

nlohmann::ordered_json ToJson(const RequestRecord& record);

}  // namespace DornavelService
