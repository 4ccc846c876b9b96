// Script values from and to JSON texts (for the console's `call` and for tests).
#pragma once

#include "DG.hpp"

#include <string>

namespace Emulator {

// Integers stay integers, null becomes a JSValue of null kind; a text nested deeper than the
// nesting limit, or malformed, raises std::invalid_argument.
DG::JSBaseRef JSValueFromJSON(const std::string& json);
std::string JSValueToJSON(const DG::JSBaseRef& value);

}  // namespace Emulator
