// What tests and the console ask of a Chromium page beyond the engine's interface: an expression
// evaluated, a bare round trip, a screenshot.
#include "Browser/Chromium/PageState.hpp"

#include <fstream>

namespace Emulator {

using nlohmann::json;

namespace {

// Evaluates expressions, probes the page with a round trip and saves screenshots over its DevTools
// session. Each query takes a copy of the session and gives up if the page is not usable. Evaluate
// and Screenshot first call Go, which starts a pending navigation without waiting for its load;
// Ping leaves it pending. The helpers turn base64 into bytes and exception details into a short
// message.
bool DecodeBase64(const std::string& text, std::string* bytes)
{
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z')
            return c - 'A';
        if (c >= 'a' && c <= 'z')
            return c - 'a' + 26;
        if (c >= '0' && c <= '9')
            return c - '0' + 52;
        if (c == '+')
            return 62;
        if (c == '/')
            return 63;
        return -1;
    };
    bytes->clear();
    unsigned buffer = 0;
    int bits = 0;
    for (char c : text) {
        if (c == '=' || c == '\n' || c == '\r')
            continue;
        const int v = value(c);
        if (v < 0)
            return false;
        // Each character adds six bits, and a byte leaves as soon as eight are there. "TWFu" gives
        // 19, 22, 5, 46: after the second, 1238 >> 4 is 77 ('M'), and the rest yields 'a' and 'n'.
        // Old high bits fall off the unsigned buffer, and bits left over at the end are dropped.
        buffer = (buffer << 6) | unsigned(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes->push_back(char((buffer >> bits) & 0xFF));
        }
    }
    return true;
}

// The exception's own text, without the stack that follows it.
std::string ExceptionText(const json& details)
{
    std::string text;
    if (details.contains("exception") && details["exception"].is_object())
        text = details["exception"].value("description", std::string());
    if (text.empty())
        text = details.value("text", std::string("exception"));
    // "Error: x\n    at f" becomes "Error: x"; a message with line breaks of its own keeps them.
    const std::size_t stack = text.find("\n    at ");
    if (stack != std::string::npos)
        text = text.substr(0, stack);
    return text;
}

}  // namespace

ChromiumBrowser::Evaluation ChromiumBrowser::Evaluate(const std::string& expression, std::chrono::milliseconds timeout)
{
    Go();
    Evaluation evaluation;
    const State::Session session = state->GetSession();
    if (!state->Usable()) {
        evaluation.error = "the browser is not usable: " + GetState();
        return evaluation;
    }
    // With awaitPromise a Promise's settled value is the result, and returnByValue asks for the
    // value itself instead of a handle to it.
    ChromiumProcess::Reply reply = session.process->Call(
        "Runtime.evaluate", {{"expression", expression}, {"awaitPromise", true}, {"returnByValue", true}},
        session.sessionId, timeout, true);
    if (!reply.ok) {
        evaluation.error = reply.error;
        return evaluation;
    }
    if (reply.result.contains("exceptionDetails")) {
        evaluation.error = ExceptionText(reply.result["exceptionDetails"]);
        return evaluation;
    }
    const json result = reply.result.value("result", json::object());
    evaluation.ok = true;
    // The value is returned as JSON text, with invalid UTF-8 replaced because a strict dump would
    // throw. NaN or Infinity arrives as unserializableValue and becomes the string "NaN" or
    // "Infinity" in quotes; undefined has neither field and becomes null.
    if (result.contains("value"))
        evaluation.value = result["value"].dump(-1, ' ', false, json::error_handler_t::replace);
    else if (result.contains("unserializableValue"))
        evaluation.value = json(result["unserializableValue"].get<std::string>()).dump();
    else
        evaluation.value = "null";
    return evaluation;
}

bool ChromiumBrowser::Ping()
{
    const State::Session session = state->GetSession();
    if (!state->Usable())
        return false;
    return session.process->Call("Runtime.evaluate", {{"expression", "0"}, {"returnByValue", true}}, session.sessionId)
        .ok;
}

bool ChromiumBrowser::Screenshot(const std::string& pngPath, std::string* error)
{
    Go();
    const State::Session session = state->GetSession();
    if (!state->Usable()) {
        *error = "the browser is not usable: " + GetState();
        return false;
    }
    ChromiumProcess::Reply reply =
        session.process->Call("Page.captureScreenshot", {{"format", "png"}}, session.sessionId);
    std::string bytes;
    if (!reply.ok || !DecodeBase64(reply.result.value("data", std::string()), &bytes) || bytes.empty()) {
        *error = reply.ok ? "the browser sent no picture" : reply.error;
        return false;
    }
    // A file that cannot be opened makes the write fail too, so the one test after it covers both.
    std::ofstream file(pngPath, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), std::streamsize(bytes.size()));
    if (!file) {
        *error = "cannot write " + pngPath;
        return false;
    }
    return true;
}

}  // namespace Emulator
