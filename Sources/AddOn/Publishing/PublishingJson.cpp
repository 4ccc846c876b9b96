// Reading the page's publishing requests and writing the answers.
#include "PublishingJson.hpp"

#include "PublishingIds.hpp"

namespace Publishing {

namespace {

JSON::ValueRef Parse(const GS::UniString& text)
{
    JSON::ValueRef root;
    if (JSON::JDOMStringParser().Parse(text, &root) != NoError)
        return JSON::ValueRef();
    return root;
}

}  // namespace

ObjectRef ParseObject(const GS::UniString& text)
{
    return GS::DynamicCast<JSON::ObjectValue>(Parse(text));
}

ArrayRef ParseArray(const GS::UniString& text)
{
    return GS::DynamicCast<JSON::ArrayValue>(Parse(text));
}

JSON::ValueRef Member(const JSON::ObjectValue& object, const char* name, JSON::Value::Type type)
{
    JSON::ValueRef member = object.Get(name);
    if (member == nullptr || member->GetType() != type)
        return JSON::ValueRef();
    return member;
}

bool StringMember(const JSON::ObjectValue& object, const char* name, GS::UniString* value)
{
    const auto member = GS::DynamicCast<JSON::StringValue>(object.Get(name));
    if (member == nullptr)
        return false;
    *value = member->Get();
    return true;
}

GS::UniString WriteJson(const JSON::Value& value)
{
    GS::UniString text;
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
    if (parsed.ConvertFromString(text) != NoError)
        return false;
    *guid = GSGuid2APIGuid(parsed);
    return true;
}

}  // namespace Publishing
