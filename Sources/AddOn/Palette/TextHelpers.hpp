// Text pieces for file names and hand-built JSON.
#pragma once

#include "APIdefs.hpp"

// The host's current time as ISO 8601 text with every ":" replaced by "_".
GS::UniString GetTimeString();
GS::UniString WrapString(const GS::UniString& text, const GS::UniString& left, const GS::UniString& right);
GS::UniString JoinStrings(const GS::Array<GS::UniString>& items, const GS::UniString& separator);
// "name":value; with rawValue false the value is written as an escaped JSON string.
GS::UniString GetJSONElementString(const GS::UniString& name, const GS::UniString& value, bool rawValue);
// The host's number text of `value`; "null" for a number that has no JSON form (infinity, NaN).
GS::UniString GetJSONNumberString(double value);
// {"x":…,"y":…,"z":…} without spaces.
GS::UniString GetUniStringFromVector(const API_Coord3D& point);
