// The page's JSON requests, read by kind.
#include "JsonRequest.hpp"

// Turns a request text into a JSON object and reads its members by kind. Dynamic casts make a
// wrong kind come out as null, so the caller tests the parsed object for null before passing it to
// the member readers.
GS::Ref<JSON::ObjectValue, GS::Counter> ParseJsonObject(const GS::UniString& text)
{
    JSON::ValueRef root;
    if (JSON::JDOMStringParser().Parse(text, &root) != NoError)
        return GS::Ref<JSON::ObjectValue, GS::Counter>();
    return GS::DynamicCast<JSON::ObjectValue>(root);
}

bool IsAbsentOrOfKind(const JSON::ObjectValue& object, const char* name, JSON::Value::Type kind)
{
    const JSON::ValueRef member = object.Get(name);
    // The null test comes first because GetType is called through the reference.
    return member == nullptr || member->GetType() == kind;
}

bool GetStringMember(const JSON::ObjectValue& object, const char* name, GS::UniString* value)
{
    // A missing member and one of another kind both end as null here.
    const auto member = GS::DynamicCast<JSON::StringValue>(object.Get(name));
    if (member == nullptr)
        return false;
    *value = member->Get();
    return true;
}

bool GetBoolMember(const JSON::ObjectValue& object, const char* name, bool* value)
{
    const auto member = GS::DynamicCast<JSON::BoolValue>(object.Get(name));
    if (member == nullptr)
        return false;
    *value = member->Get();
    return true;
}
