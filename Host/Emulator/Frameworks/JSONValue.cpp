// JSON value tree: the object's members keep the order in which they were added.
#include "JSON.hpp"

namespace JSON {

// Keeps an object's members in one list searched from the front, so a lookup takes longer as the
// object grows. The typed Add overloads wrap their argument in a value node and hand it to
// AddValue, the step that keeps a key from being listed twice.
Value::~Value() = default;

void ObjectValue::AddValue(const GS::UniString& key, const ValueRef& value)
{
    // A known key gets its new value in its old place: adding a, b, then a again leaves the order
    // a, b.
    for (auto& member : members) {
        if (member.first == key) {
            member.second = value;
            return;
        }
    }
    members.Push(std::make_pair(key, value));
}

void ObjectValue::Add(const GS::UniString& key, const char* value)
{
    AddValue(key, GS::NewRef<StringValue>(GS::UniString(value, GS::CC_UTF8)));
}

void ObjectValue::Add(const GS::UniString& key, const GS::UniString& value)
{
    AddValue(key, GS::NewRef<StringValue>(value));
}

void ObjectValue::Add(const GS::UniString& key, double value)
{
    AddValue(key, GS::NewRef<NumberValue>(value));
}

void ObjectValue::Add(const GS::UniString& key, Int32 value)
{
    AddValue(key, GS::NewRef<NumberValue>(value));
}

void ObjectValue::Add(const GS::UniString& key, bool value)
{
    AddValue(key, GS::NewRef<BoolValue>(value));
}

bool ObjectValue::Contains(const GS::UniString& key) const
{
    return !Get(key).IsNull();
}

ValueRef ObjectValue::Get(const GS::UniString& key) const
{
    for (const auto& member : members) {
        if (member.first == key)
            return member.second;
    }
    return ValueRef();
}

}  // namespace JSON
