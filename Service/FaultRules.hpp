// Faults that tests ask for, per request path: a chosen answer, a late answer, a stall in the
// middle of the answer, an answer cut off.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace DornavelService {

struct Fault {
    std::optional<int> status;  // answer this instead of the normal answer
    std::string body;           // with status
    std::string contentType = "text/plain";
    std::string location;       // with status: sent as the Location header (a redirect)
    std::uint64_t delayMs = 0;  // silence after the request, before the status line
    std::uint64_t stallMs = 0;  // silence once the head and stallAfterBytes body bytes are out
    std::uint64_t stallAfterBytes = 0;
    std::optional<std::uint64_t> cutAfterBytes;  // close once the head and that many body bytes are out
    std::string method;                          // only requests of this method; empty for all
    std::int64_t times = -1;                     // for this many requests, then dropped; -1 for all
};

// How the answer of one request is to be sent.
struct ResponseShaping {
    std::uint64_t delayMs = 0;
    std::uint64_t stallMs = 0;
    std::uint64_t stallAfterBytes = 0;
    std::optional<std::uint64_t> cutAfterBytes;
    std::uint64_t releases = 0;  // StopSignal::Releases() when the request was read

    bool Any() const { return delayMs > 0 || stallMs > 0 || cutAfterBytes.has_value(); }
};

class FaultRules {
public:
    // PATTERN is a request path, matched exactly, or a path prefix followed by "*".
    // OPTIONS: {"status", "body", "contentType", "location", "delayMs", "stallMs", "stallAfterBytes",
    // "cutAfterBytes", "method", "times"}, all optional. Replaces a rule of the same pattern.
    bool Set(const std::string& pattern, const nlohmann::ordered_json& options, std::string* error);
    void Clear();
    // The rule for a request, if one applies (an exact pattern before the longest prefix), with
    // its pattern; counts the request against the rule's "times".
    std::optional<Fault> Take(const std::string& method, const std::string& path, std::string* pattern);

private:
    struct Rule {
        std::string pattern;
        Fault fault;
    };
    std::mutex mutex;
    std::vector<Rule> rules;
};

}  // namespace DornavelService
