// Small pieces of the publishing subsystem's JSON exchange with the page beside the requests'
// readers (Palette/JsonRequest.hpp): arrays of stored documents, the host's GUID text of navigator
// items, and writing answers.
#pragma once

#include "APIdefs.hpp"
#include "JSON.hpp"

namespace Publishing {

using ArrayRef = GS::Ref<JSON::ArrayValue, GS::Counter>;

// The text's root as an array; null when the text is not JSON or the root is another kind.
ArrayRef ParseArray(const GS::UniString& text);

// The value as compact JSON text; empty when it cannot be written.
GS::UniString WriteJson(const JSON::Value& value);

// Navigator GUIDs travel as the host's text form (8-4-4-4-12 hexadecimal digits, upper case), so
// that keys compare as texts wherever they are written.
GS::UniString NavigatorGuidText(const API_Guid& guid);
// A GUID text in either case; false for anything else.
bool ParseNavigatorGuid(const GS::UniString& text, API_Guid* guid);

}  // namespace Publishing
