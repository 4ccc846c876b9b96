// Time stamps for file names and the pieces of hand-built JSON text.
#include "TextHelpers.hpp"

#include "JSON.hpp"

#include <cmath>

namespace {

constexpr USize NumberTextBufferSize = 256;
// A string value has no nesting; one level is all the writer needs.
constexpr Int32 StringValueDepth = 1;
// Infinity and NaN have no JSON number form.
constexpr const char* NoNumberText = "null";

}  // namespace

GS::UniString GetTimeString()
{
    GS::UniString text = TIGetISO8601TimeString(TIGetTime(), false);
    // ":" is not allowed in file names on every file system.
    text.ReplaceAll(":", "_");
    return text;
}

GS::UniString WrapString(const GS::UniString& text, const GS::UniString& left, const GS::UniString& right)
{
    return left + text + right;
}

GS::UniString JoinStrings(const GS::Array<GS::UniString>& items, const GS::UniString& separator)
{
    GS::UniString joined;
    for (UIndex i = 0; i < items.GetSize(); ++i) {
        if (i > 0)
            joined += separator;
        joined += items[i];
    }
    return joined;
}

GS::UniString GetJSONElementString(const GS::UniString& name, const GS::UniString& value, bool rawValue)
{
    GS::UniString member = WrapString(name, "\"", "\":");
    if (rawValue)
        return member + value;
    // The JSON writer escapes quotation marks, reverse solidi and control characters.
    GS::UniString quoted;
    if (JSON::JDOMStringWriter(false, StringValueDepth).Write(JSON::StringValue(value), &quoted) != NoError)
        quoted = "\"\"";
    return member + quoted;
}

GS::UniString GetJSONNumberString(double value)
{
    char buffer[NumberTextBufferSize] = {};
    if (!std::isfinite(value) || !GS::valuetostr(value, buffer, NumberTextBufferSize))
        return NoNumberText;
    return GS::UniString(buffer);
}

GS::UniString GetUniStringFromVector(const API_Coord3D& point)
{
    GS::Array<GS::UniString> members;
    const std::pair<const char*, double> coordinates[] = {{"x", point.x}, {"y", point.y}, {"z", point.z}};
    for (const auto& [name, value] : coordinates)
        members.Push(GetJSONElementString(name, GetJSONNumberString(value), true));
    return WrapString(JoinStrings(members, ","), "{", "}");
}
