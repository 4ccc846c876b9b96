// Fault rules and their options.
#include "FaultRules.hpp"

#include <algorithm>
#include <set>
#include <type_traits>

namespace DornavelService {

namespace {

// An optional member of the options: absent, VALUE stays as it is; present, it must be of VALUE's
// kind (a string, or a whole number of 0 or more).
template <typename Value>
bool ReadOptional(const nlohmann::ordered_json& options, const char* name, Value* value, std::string* error)
{
    // The three outcomes are kept apart by the return value and ERROR: absent and accepted both
    // give true, and only a member of the wrong kind gives false with ERROR filled in. VALUE is
    // written only after the kind check, so a refused member leaves the default in place.
    const auto member = options.find(name);
    if (member == options.end())
        return true;
    constexpr bool isText = std::is_same<Value, std::string>::value;
    // JSON text 5 is parsed as an unsigned number, -5 as a signed one and 5.0 as a floating one,
    // so only the first gets through.
    if (isText ? !member->is_string() : !member->is_number_unsigned()) {
        *error = std::string("\"") + name + "\" must be " + (isText ? "a string" : "a number of 0 or more");
        return false;
    }
    *value = member->get<Value>();
    return true;
}

bool Matches(const std::string& pattern, const std::string& path)
{
    // The star is left out of the comparison: "/doc*" compares the first 4 characters. A path
    // shorter than the prefix, such as "/do", compares unequal.
    if (!pattern.empty() && pattern.back() == '*')
        return path.compare(0, pattern.size() - 1, pattern, 0, pattern.size() - 1) == 0;
    return path == pattern;
}

}  // namespace

// Everything is checked into a local Fault before the lock is taken, so a refused call leaves the
// present rules as they were.
bool FaultRules::Set(const std::string& pattern, const nlohmann::ordered_json& options, std::string* error)
{
    if (pattern.empty() || pattern[0] != '/') {
        *error = "the path must start with \"/\"";
        return false;
    }
    if (!options.is_object()) {
        *error = "the options must be a JSON object";
        return false;
    }
    static const std::set<std::string> known = {"status",  "body",    "contentType",     "location",
                                                "delayMs", "stallMs", "stallAfterBytes", "cutAfterBytes",
                                                "method",  "times"};
    for (const auto& member : options.items()) {
        // A misspelled option is refused here; otherwise the rule would be stored and quietly lack
        // that option.
        if (known.count(member.key()) == 0) {
            *error = "unknown option \"" + member.key() + "\"";
            return false;
        }
    }
    Fault fault;
    if (options.contains("status")) {
        const nlohmann::ordered_json& status = options["status"];
        if (!status.is_number_integer() || status.get<int>() < 100 || status.get<int>() > 999) {
            *error = "\"status\" must be a number from 100 to 999";
            return false;
        }
        fault.status = status.get<int>();
    }
    // Read into a plain number first, because a cut after 0 bytes (right after the head) must stay
    // distinct from no cut at all, which is the empty optional.
    std::uint64_t cut = 0;
    if (!ReadOptional(options, "body", &fault.body, error) ||
        !ReadOptional(options, "contentType", &fault.contentType, error) ||
        !ReadOptional(options, "location", &fault.location, error) ||
        !ReadOptional(options, "method", &fault.method, error) ||
        !ReadOptional(options, "delayMs", &fault.delayMs, error) ||
        !ReadOptional(options, "stallMs", &fault.stallMs, error) ||
        !ReadOptional(options, "stallAfterBytes", &fault.stallAfterBytes, error) ||
        !ReadOptional(options, "cutAfterBytes", &cut, error))
        return false;
    if (options.contains("cutAfterBytes"))
        fault.cutAfterBytes = cut;
    if (options.contains("times")) {
        const nlohmann::ordered_json& times = options["times"];
        if (!times.is_number_integer() || times.get<std::int64_t>() < 1) {
            *error = "\"times\" must be a number of 1 or more";
            return false;
        }
        fault.times = times.get<std::int64_t>();
    }
    // Presence counts here, not content: an empty "body" without "status" is refused too.
    if ((options.contains("body") || options.contains("contentType") || options.contains("location")) &&
        !fault.status) {
        *error = "\"body\", \"contentType\" and \"location\" go with \"status\"";
        return false;
    }
    // This tests the value, so "stallAfterBytes" beside a "stallMs" of 0 is refused as well.
    if (options.contains("stallAfterBytes") && fault.stallMs == 0) {
        *error = "\"stallAfterBytes\" goes with \"stallMs\"";
        return false;
    }

    std::lock_guard<std::mutex> lock(mutex);
    // The pattern alone identifies a rule. Setting "/documents" for POST therefore also replaces a
    // "/documents" rule that was for GET.
    rules.erase(std::remove_if(rules.begin(), rules.end(), [&](const Rule& rule) { return rule.pattern == pattern; }),
                rules.end());
    rules.push_back({pattern, fault});
    return true;
}

void FaultRules::Clear()
{
    std::lock_guard<std::mutex> lock(mutex);
    rules.clear();
}

std::optional<Fault> FaultRules::Take(const std::string& method, const std::string& path, std::string* pattern)
{
    std::lock_guard<std::mutex> lock(mutex);
    auto best = rules.end();
    for (auto rule = rules.begin(); rule != rules.end(); ++rule) {
        // A rule for another method is passed over entirely, so a shorter prefix can still apply.
        // The method is compared with case.
        if (!Matches(rule->pattern, path) || (!rule->fault.method.empty() && rule->fault.method != method))
            continue;
        if (rule->pattern == path) {
            best = rule;
            break;
        }
        if (best == rules.end() || rule->pattern.size() > best->pattern.size())
            best = rule;
    }
    if (best == rules.end())
        return std::nullopt;
    // Copied before the count changes, since erasing the rule below invalidates BEST.
    Fault fault = best->fault;
    *pattern = best->pattern;
    // With "times" 2, the first request leaves 1 and the second reaches 0 and drops the rule. The
    // default of -1 fails the first test, so such a rule stays until it is replaced or cleared.
    if (best->fault.times > 0 && --best->fault.times == 0)
        rules.erase(best);
    return fault;
}

}  // namespace DornavelService
