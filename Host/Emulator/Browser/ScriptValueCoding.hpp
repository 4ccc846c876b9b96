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
// Raises std::runtime_error for a malformed value.
DG::JSBaseRef DecodeScriptValue(const nlohmann::json& value);

// A JavaScript string literal (double quotes, ASCII only) holding `text`.
std::string JSStringLiteral(const std::string& text);

}  // namespace Emulator
