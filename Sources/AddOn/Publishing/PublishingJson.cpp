// Stored documents read as arrays, answers written, navigator GUIDs as the host's texts.
#include "PublishingJson.hpp"

#include "Publishing/PublishingConstants.hpp"

namespace Publishing {

ArrayRef ParseArray(const GS::UniString& text)
{
    JSON::ValueRef root;
    if (JSON::JDOMStringParser().Parse(text, &root) != NoError)
        return ArrayRef();
    // Valid JSON with another root, such as {"a": 1}, parses but fails this cast, which gives
    // null.
    return GS::DynamicCast<JSON::ArrayValue>(root);
}

GS::UniString WriteJson(const JSON::Value& value)
{
    GS::UniString text;
    // Nesting deeper than PublishingJsonDepth fails the write, and the caller gets empty text, not
    // a cut one.
    if (JSON::JDOMStringWriter(false, PublishingJsonDepth).Write(value, &text) != NoError)
        return GS::UniString();
    return text;
}

GS::UniString NavigatorGuidText(const API_Guid& guid)
{
    return APIGuid2GSGuid(guid).ToUniString();
}

bool ParseNavigatorGuid(const GS::UniString& text, API_Guid* guid)
{
    GS::Guid parsed;
    // The output is assigned only after a successful parse, so on false the caller's GUID is
    // unchanged.
    if (parsed.ConvertFromString(text) != NoError)
        return false;
    *guid = GSGuid2APIGuid(parsed);
    return true;
}

}  // namespace Publishing
