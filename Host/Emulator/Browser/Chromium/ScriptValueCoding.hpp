// The tagged form in which script values cross between the page and the host. It keeps apart what
// plain JSON merges: string, integer, double, boolean, null and undefined; arrays and objects
// nest. Each value is a JSON array whose first item is the kind:
//   ["s", text]  ["i", int32]  ["d", number | "NaN" | "Infinity" | "-Infinity" | "-0"]
//   ["b", bool]  ["n"]  ["u"]  ["a", [values...]]  ["o", [[key, value]...]]
// A call's argument list is empty for a call without an argument. Integral page numbers that fit
// in 32 bits are integers (the page cannot tell 1.0 from 1); -0 and all others are doubles.
#pragma once

#include "DG.hpp"

#include <nlohmann/json.hpp>

namespace Emulator {

nlohmann::json EncodeScriptValue(const DG::JSBaseRef& value);
// The same value as the JSON text of its tagged form (exactly EncodeScriptValue(value).dump()),
// written at once into a text of its final size: a large string is escaped once and copied once,
// with no tree built on the way. Raises std::runtime_error for a value nested too deeply.
std::string ScriptValueText(const DG::JSBaseRef& value);
// `count` units of a text from unit `from` on as a JSON string, escaped as the tagged form's strings
// are; the whole text by default. A part should not split a surrogate pair (each half would become
// U+FFFD).
std::string JSONStringText(const GS::UniString& text, std::size_t from = 0, std::size_t count = std::string::npos);
// The length of JSONStringText(text), counted without writing it.
std::size_t JSONStringSize(const GS::UniString& text);
// Raises std::runtime_error for a malformed value.
DG::JSBaseRef DecodeScriptValue(const nlohmann::json& value);

// One call of a registered function as the page's side of the bridge sends it:
// {"c": call number, "o": object name, "f": function name, "a": [] or [argument]}.
struct PageCall {
    long long id = 0;
    std::string objectName;
    std::string functionName;
    DG::JSBaseRef argument;  // empty: the page passed no argument
    std::string error;       // why the call cannot run; its Promise is rejected with this text
};
// False when `payload` is no call at all (nobody waits for an answer). True with `call->id` set
// and either the rest of the call or `call->error`.
bool DecodePageCall(const std::string& payload, PageCall* call);

// A UTF-8 text as a JSON string, as the protocol's messages carry it (method names, ids, errors).
std::string JSONText(const std::string& utf8);

// A JavaScript string literal (double quotes, ASCII only) holding `text`.
std::string JSStringLiteral(const std::string& text);

}  // namespace Emulator
