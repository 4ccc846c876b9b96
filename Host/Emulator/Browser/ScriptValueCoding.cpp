// Script values to and from their tagged JSON form.
#include "Browser/ScriptValueCoding.hpp"

#include "Frameworks/NestingLimit.hpp"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace Emulator {

namespace {

// JSON numbers have no NaN or infinities, so those values travel as strings under the same "d"
// kind, and Decode turns the same four spellings back.
nlohmann::json EncodeDouble(double value)
{
    if (std::isnan(value))
        return {"d", "NaN"};
    if (std::isinf(value))
        return {"d", value > 0 ? "Infinity" : "-Infinity"};
    // Both zeros compare equal to 0.0, so only the sign bit tells -0 from 0; a plain 0.0 goes on
    // to the numeric form.
    if (value == 0.0 && std::signbit(value))
        return {"d", "-0"};
    return {"d", value};
}

// `depth`: the arrays and objects around `value`.
nlohmann::json Encode(const DG::JSBaseRef& value, int depth)
{
    // An empty reference is sent as undefined, not as null; "n" is kept for a JSValue of the null
    // kind.
    if (value.IsNull())
        return {"u"};
    if (auto single = GS::DynamicCast<DG::JSValue>(value)) {
        switch (single->GetType()) {
        case DG::JSValue::UNDEFINED:
            return {"u"};
        case DG::JSValue::NULLTYPE:
            return {"n"};
        case DG::JSValue::BOOL:
            return {"b", single->GetBool()};
        case DG::JSValue::INTEGER:
            return {"i", single->GetInteger()};
        case DG::JSValue::DOUBLE:
            return EncodeDouble(single->GetDouble());
        case DG::JSValue::STRING:
            return {"s", single->GetString().ToUtf8()};
        }
        // A kind the switch does not list ends up here and is sent as undefined.
        return {"u"};
    }
    auto array = GS::DynamicCast<DG::JSArray>(value);
    auto object = GS::DynamicCast<DG::JSObject>(value);
    // The outermost array or object has depth 0, so exactly MaxNestingDepth of them may nest. The
    // test comes before the items are visited, which also ends the recursion for an object that
    // contains itself. Plain values at the limit still pass.
    if ((array || object) && depth >= MaxNestingDepth)
        throw std::runtime_error(NestingTooDeepText("The result"));
    if (array) {
        nlohmann::json items = nlohmann::json::array();
        for (const DG::JSBaseRef& item : array->GetItemArray())
            items.push_back(Encode(item, depth + 1));
        return {"a", items};
    }
    if (object) {
        nlohmann::json members = nlohmann::json::array();
        // Members go out as a list of [key, value] pairs in the table's own order. Because
        // `members` is already an array, push_back adds each braced pair as a two-item array.
        for (const auto& member : object->GetItemTable())
            members.push_back({member.first.ToUtf8(), Encode(member.second, depth + 1)});
        return {"o", members};
    }
    // Functions and anything else have no value in the page.
    return {"u"};
}

// Being noreturn, it can close a branch of Decode, or its very end, without a return value.
[[noreturn]] void Malformed()
{
    throw std::runtime_error("Malformed script value.");
}

// `depth`: the arrays and objects around `value`.
DG::JSBaseRef Decode(const nlohmann::json& value, int depth)
{
    // The tests run left to right, so the first item is read only once the value is known to be a
    // non-empty array.
    if (!value.is_array() || value.empty() || !value[0].is_string())
        Malformed();
    const std::string& kind = value[0].get_ref<const std::string&>();
    // "u" and "n" carry no payload, so they are handled before the test for exactly two items.
    if (kind == "u")
        return GS::NewRef<DG::JSValue>();
    if (kind == "n")
        return DG::JSValue::Null();
    if (value.size() != 2)
        Malformed();
    const nlohmann::json& payload = value[1];
    // The same limit as in Encode, counted the same way: a container with MaxNestingDepth others
    // around it is refused before its items are read.
    if ((kind == "a" || kind == "o") && depth >= MaxNestingDepth)
        throw std::runtime_error(NestingTooDeepText("The argument"));
    if (kind == "s" && payload.is_string())
        return GS::NewRef<DG::JSValue>(GS::UniString(payload.get<std::string>()));
    if (kind == "b" && payload.is_boolean())
        return GS::NewRef<DG::JSValue>(payload.get<bool>());
    if (kind == "i" && payload.is_number_integer()) {
        // An unsigned number above the signed range would wrap into it when read as Int64.
        const bool tooLarge = payload.is_number_unsigned() &&
                              payload.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<Int32>::max());
        // The 0 only stands in for a number that must not be read as Int64; the next test refuses
        // it through tooLarge. So 2147483647 is accepted, while 2147483648 and -2147483649 are
        // both malformed.
        const Int64 number = tooLarge ? 0 : payload.get<Int64>();
        if (tooLarge || number < std::numeric_limits<Int32>::min() || number > std::numeric_limits<Int32>::max())
            Malformed();
        return GS::NewRef<DG::JSValue>(Int32(number));
    }
    if (kind == "d") {
        // An integer payload is accepted too: ["d", 1] is passed on as the double 1.0, so the tag
        // decides the kind and not the way the number is written.
        if (payload.is_number())
            return GS::NewRef<DG::JSValue>(payload.get<double>());
        if (payload.is_string()) {
            const std::string& text = payload.get_ref<const std::string&>();
            if (text == "NaN")
                return GS::NewRef<DG::JSValue>(std::numeric_limits<double>::quiet_NaN());
            if (text == "Infinity")
                return GS::NewRef<DG::JSValue>(std::numeric_limits<double>::infinity());
            if (text == "-Infinity")
                return GS::NewRef<DG::JSValue>(-std::numeric_limits<double>::infinity());
            if (text == "-0")
                return GS::NewRef<DG::JSValue>(-0.0);
        }
        // Reached for a string other than the four special ones and for a payload that is neither
        // number nor string.
        Malformed();
    }
    if (kind == "a" && payload.is_array()) {
        auto array = GS::NewRef<DG::JSArray>();
        for (const nlohmann::json& item : payload)
            array->AddItem(Decode(item, depth + 1));
        return array;
    }
    if (kind == "o" && payload.is_array()) {
        auto object = GS::NewRef<DG::JSObject>();
        for (const nlohmann::json& member : payload) {
            // Each member must be a pair with a string key; one bad member raises and abandons the
            // whole object.
            if (!member.is_array() || member.size() != 2 || !member[0].is_string())
                Malformed();
            object->AddItem(GS::UniString(member[0].get<std::string>()), Decode(member[1], depth + 1));
        }
        return object;
    }
    // Unknown kinds end here, and so do known ones whose payload has the wrong type, such as ["b",
    // 1].
    Malformed();
}

}  // namespace

nlohmann::json EncodeScriptValue(const DG::JSBaseRef& value)
{
    return Encode(value, 0);
}

DG::JSBaseRef DecodeScriptValue(const nlohmann::json& value)
{
    return Decode(value, 0);
}

// False means that no integer call id could be read, and *call is then untouched. True means that
// the id is valid, but the caller must still look at call->error. For example
// {"c":7,"o":"X","f":"go","a":[["i",5]]} gives id 7, object X, function go and the integer 5 as
// argument.
bool DecodePageCall(const std::string& payload, PageCall* call)
{
    // With exceptions turned off, broken text gives a discarded value, which the next test
    // catches.
    const nlohmann::json message = nlohmann::json::parse(payload, nullptr, false);
    if (message.is_discarded() || !message.is_object())
        return false;
    const auto id = message.find("c");
    if (id == message.end() || !id->is_number_integer())
        return false;
    *call = PageCall();
    // Set before the try block, so that a call with bad members still carries the id its error
    // belongs to.
    call->id = id->get<long long>();
    try {
        // Members of the wrong kind raise here, and the page hears of it.
        call->objectName = message.value("o", std::string());
        call->functionName = message.value("f", std::string());
        // A missing "a" counts as an empty list, that is, a call without an argument.
        const nlohmann::json arguments = message.value("a", nlohmann::json::array());
        if (!arguments.is_array())
            throw std::runtime_error("Malformed call.");
        // Only the first argument is decoded; further ones are ignored.
        if (!arguments.empty())
            call->argument = DecodeScriptValue(arguments[0]);
    } catch (const std::exception& error) {
        call->error = error.what();
        call->argument = DG::JSBaseRef();
    }
    return true;
}

// Quotes, backslashes and control characters are escaped by the JSON writer. Invalid UTF-8 is
// replaced by U+FFFD instead of raising, so text of any bytes gives a literal.
std::string JSStringLiteral(const std::string& text)
{
    // JSON's string form with every non-ASCII character escaped is also a JavaScript literal.
    return nlohmann::json(text).dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
}

}  // namespace Emulator
