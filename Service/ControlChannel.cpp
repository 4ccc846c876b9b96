// The control commands.
#include "ControlChannel.hpp"

#include <nlohmann/json.hpp>

#include <cstdlib>

namespace DornavelService {

namespace {

using Json = nlohmann::ordered_json;

constexpr double DefaultWaitSeconds = 10;
// Besides limiting the wait, this refuses "inf", which ParseNumber accepts, and keeps the
// conversion to milliseconds in range.
constexpr double MaxWaitSeconds = 3600;

std::string Reply(Json answer)
{
    // Received header values need not be UTF-8; the answer line stays valid JSON.
    return answer.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// The members are merged in behind "ok", and the ordered JSON type keeps that order: a count of 3
// gives {"ok":true,"count":3}.
std::string Ok(Json members = Json::object())
{
    Json answer = {{"ok", true}};
    answer.update(members);
    return Reply(answer);
}

std::string Failed(const std::string& error)
{
    return Reply({{"ok", false}, {"error", error}});
}

// "WORD REST": the first word and what follows it, spaces around trimmed.
std::pair<std::string, std::string> SplitWord(const std::string& text)
{
    const std::size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos)
        return {};
    const std::size_t end = text.find(' ', start);
    if (end == std::string::npos)
        return {text.substr(start), std::string()};
    // Only the gap after the first word is skipped; spaces within the rest stay. "seed my
    // plan.png" gives "seed" and "my plan.png".
    const std::size_t rest = text.find_first_not_of(' ', end);
    return {text.substr(start, end - start), rest == std::string::npos ? std::string() : text.substr(rest)};
}

bool ParseNumber(const std::string& text, double* value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    *value = std::strtod(text.c_str(), &end);
    // The whole text has to be the number, so "10s" fails, and "nan" fails the comparison. The
    // value may be overwritten even when the result is false.
    return end != nullptr && *end == '\0' && *value >= 0;
}

}  // namespace

// Runs one command to its end and returns its answer; failures come back as answers too. QUIT is
// only ever set to true, so the caller has to start it as false.
std::string ControlChannel::Handle(const std::string& line, bool* quit)
{
    const auto [command, arguments] = SplitWord(line);
    if (command == "requests") {
        return Ok({{"requests", log.ToJson()}});
    } else if (command == "wait-requests") {
        const auto [countText, secondsText] = SplitWord(arguments);
        double count = 0, seconds = DefaultWaitSeconds;
        // A fraction does not survive the conversion to a whole number and back: 2.5 becomes 2 and
        // is refused.
        if (!ParseNumber(countText, &count) || count != double(std::size_t(count)) ||
            (!secondsText.empty() && (!ParseNumber(secondsText, &seconds) || seconds > MaxWaitSeconds)))
            return Failed("usage: wait-requests N [SECONDS], SECONDS at most 3600");
        // This call blocks until enough requests are held or the time is up, so the answer to the
        // command is held back as long.
        const std::size_t held =
            log.WaitForCount(std::size_t(count), std::chrono::milliseconds(std::int64_t(seconds * 1000)));
        if (held < std::size_t(count))
            return Failed(std::to_string(held) + " of " + std::to_string(std::size_t(count)) +
                          " requests arrived in time");
        return Ok({{"count", held}});
    } else if (command == "clear-requests") {
        log.Clear();
        return Ok();
    } else if (command == "fault") {
        // The split is at the first gap after the path, so the JSON options may contain spaces.
        const auto [path, optionsText] = SplitWord(arguments);
        // Broken JSON gives a discarded value instead of an exception, and is answered as a usage
        // error. Without options the rule is set from an empty object.
        const Json options = optionsText.empty() ? Json::object() : Json::parse(optionsText, nullptr, false);
        if (options.is_discarded())
            return Failed("usage: fault PATH {JSON options}; the options are not JSON");
        std::string error;
        if (!faults.Set(path, options, &error))
            return Failed(error);
        return Ok();
    } else if (command == "clear-faults") {
        faults.Clear();
        return Ok();
    } else if (command == "release") {
        silences.Release();
        return Ok();
    } else if (command == "refuse") {
        listener.Refuse();
        return Ok({{"accepting", false}});
    } else if (command == "accept") {
        std::string error;
        if (!listener.Accept(&error))
            return Failed(error);
        return Ok({{"accepting", true}});
    } else if (command == "seed") {
        // The whole rest of the line is the file's path, so it needs no quotes around spaces.
        if (arguments.empty())
            return Failed("usage: seed FILE");
        StoredFile stored;
        std::string error;
        if (!storage.SeedResource(arguments, &stored, &error))
            return Failed(error);
        return Ok({{"id", stored.id}});
    } else if (command == "info") {
        // The values are fetched one after another, so under traffic they need not belong to the
        // same moment.
        return Ok({{"url", url},
                   {"pageOrigins", pageOrigins},
                   {"root", storage.Root()},
                   {"accepting", listener.IsAccepting()},
                   {"connections", listener.OpenConnections()},
                   {"requests", log.Count()}});
    } else if (command == "quit") {
        *quit = true;
        return Ok();
    }
    // An unknown or empty line still gets an answer, which keeps one answer to each line sent.
    return Failed("unknown command \"" + command + "\" (see --help)");
}

}  // namespace DornavelService
