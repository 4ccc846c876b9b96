// JSON::JDOMStringParser: nlohmann::ordered_json reads the text, which is then copied into the
// host's value tree.
#include "JSON.hpp"
#include "Text/NestingLimit.hpp"

#include <nlohmann/json.hpp>

namespace JSON {

namespace {

using Json = nlohmann::ordered_json;

ValueRef Convert(const Json& json)
{
    switch (json.type()) {
    case Json::value_t::null:
        return GS::NewRef<NullValue>();
    case Json::value_t::boolean:
        return GS::NewRef<BoolValue>(json.get<bool>());
    case Json::value_t::number_integer:
        return GS::NewRef<NumberValue>(json.get<Int64>());
    case Json::value_t::number_unsigned: {
        UInt64 value = json.get<UInt64>();
        // Integers beyond Int64 keep their magnitude as a double.
        if (value > UInt64(INT64_MAX))
            return GS::NewRef<NumberValue>(double(value));
        return GS::NewRef<NumberValue>(Int64(value));
    }
    case Json::value_t::number_float:
        return GS::NewRef<NumberValue>(json.get<double>());
    case Json::value_t::string:
        return GS::NewRef<StringValue>(GS::UniString(json.get_ref<const std::string&>()));
    case Json::value_t::array: {
        auto array = GS::NewRef<ArrayValue>();
        for (const Json& item : json)
            array->AddValue(Convert(item));
        return array;
    }
    case Json::value_t::object: {
        auto object = GS::NewRef<ObjectValue>();
        for (auto it = json.begin(); it != json.end(); ++it)
            object->AddValue(GS::UniString(it.key()), Convert(it.value()));
        return object;
    }
    default:
        return ValueRef();
    }
}

}  // namespace

GSErrCode JDOMStringParser::Parse(const GS::UniString& text, ValueRef* result) const
{
    return Parse(text.ToUtf8(), result);
}

GSErrCode JDOMStringParser::Parse(const std::string& utf8, ValueRef* result) const
{
    if (result == nullptr)
        return Error;
    *result = ValueRef();
    // The host's readers share one nesting limit, so that the copy below recurses no deeper.
    if (Emulator::JSONNestsDeeperThan(utf8))
        return Error;
    // Without exceptions: a malformed text (a number beyond a double's range too) gives a
    // "discarded" value.
    Json json = Json::parse(utf8, nullptr, false);
    if (json.is_discarded())
        return Error;
    ValueRef value = Convert(json);
    if (value.IsNull())
        return Error;
    *result = value;
    return NoError;
}

}  // namespace JSON
