// Script values from and to JSON texts, for the console and for tests.
#include "Browser/ScriptJSON.hpp"

#include "Text/NestingLimit.hpp"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace Emulator {

namespace {

// `depth`: the arrays and objects around `value`; the page's nesting limit holds here too.
DG::JSBaseRef FromJSON(const nlohmann::json& value, int depth)
{
    // The outermost value has depth 0, so exactly MaxNestingDepth nested arrays or objects pass
    // and one more raises. Plain values inside the deepest one do not count. Checking before the
    // descent also bounds the recursion.
    if (value.is_structured() && depth >= MaxNestingDepth)
        throw std::invalid_argument(NestingTooDeepText("The argument"));
    switch (value.type()) {
    case nlohmann::json::value_t::object: {
        auto object = GS::NewRef<DG::JSObject>();
        for (auto it = value.begin(); it != value.end(); ++it)
            object->AddItem(GS::UniString(it.key()), FromJSON(it.value(), depth + 1));
        return object;
    }
    case nlohmann::json::value_t::array: {
        auto array = GS::NewRef<DG::JSArray>();
        for (const nlohmann::json& item : value)
            array->AddItem(FromJSON(item, depth + 1));
        return array;
    }
    case nlohmann::json::value_t::string:
        return GS::NewRef<DG::JSValue>(GS::UniString(value.get<std::string>()));
    case nlohmann::json::value_t::boolean:
        return GS::NewRef<DG::JSValue>(value.get<bool>());
    // The parser uses this type for negative numbers; non-negative ones arrive as number_unsigned
    // below.
    case nlohmann::json::value_t::number_integer: {
        const std::int64_t number = value.get<std::int64_t>();
        if (number >= std::numeric_limits<Int32>::min() && number <= std::numeric_limits<Int32>::max())
            return GS::NewRef<DG::JSValue>(Int32(number));
        return GS::NewRef<DG::JSValue>(double(number));
    }
    case nlohmann::json::value_t::number_unsigned: {
        const std::uint64_t number = value.get<std::uint64_t>();
        // 2147483647 stays an Int32, while 2147483648 becomes a double. Beyond 2^53 a double can
        // no longer hold every integer exactly.
        if (number <= std::uint64_t(std::numeric_limits<Int32>::max()))
            return GS::NewRef<DG::JSValue>(Int32(number));
        return GS::NewRef<DG::JSValue>(double(number));
    }
    case nlohmann::json::value_t::number_float:
        return GS::NewRef<DG::JSValue>(value.get<double>());
    // JSON null ends here.
    default:
        return DG::JSValue::Null();
    }
}

// Finds the kind of value by trying the casts in turn; a null reference or an unrecognised kind
// becomes JSON null.
nlohmann::json ToJSON(const DG::JSBaseRef& value)
{
    if (value == nullptr)
        return nullptr;
    if (auto single = GS::DynamicCast<DG::JSValue>(value)) {
        switch (single->GetType()) {
        case DG::JSValue::BOOL:
            return single->GetBool();
        case DG::JSValue::INTEGER:
            return single->GetInteger();
        case DG::JSValue::DOUBLE:
            // JSON has no infinities or NaN.
            return std::isfinite(single->GetDouble()) ? nlohmann::json(single->GetDouble()) : nlohmann::json();
        case DG::JSValue::STRING:
            return single->GetString().ToUtf8();
        default:
            return nullptr;
        }
    }
    if (auto array = GS::DynamicCast<DG::JSArray>(value)) {
        // Created as an array explicitly, because a default json value is null and an empty list
        // would otherwise be written as null instead of [].
        nlohmann::json items = nlohmann::json::array();
        for (const DG::JSBaseRef& item : array->GetItemArray())
            items.push_back(ToJSON(item));
        return items;
    }
    if (auto object = GS::DynamicCast<DG::JSObject>(value)) {
        // Members are written in key order, so that the text does not depend on the hash table.
        nlohmann::json members = nlohmann::json::object();
        for (const auto& member : object->GetItemTable())
            members[member.first.ToUtf8()] = ToJSON(member.second);
        return members;
    }
    return nullptr;
}

}  // namespace

// Malformed text and too deep nesting both raise std::invalid_argument, so a caller needs one
// handler for bad input.
DG::JSBaseRef JSValueFromJSON(const std::string& json)
{
    nlohmann::json parsed;
    try {
        parsed = nlohmann::json::parse(json);
    } catch (const nlohmann::json::parse_error& error) {
        throw std::invalid_argument(std::string("malformed JSON: ") + error.what());
    }
    return FromJSON(parsed, 0);
}

// Writes compact text on one line. Not an exact inverse of JSValueFromJSON: an infinity or NaN is
// written as null and comes back as null.
std::string JSValueToJSON(const DG::JSBaseRef& value)
{
    return ToJSON(value).dump();
}

}  // namespace Emulator
