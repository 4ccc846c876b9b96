// Script values to and from their tagged JSON form.
#include "Browser/Chromium/ScriptValueCoding.hpp"

#include "Text/NestingLimit.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string_view>

namespace Emulator {

namespace {

// Non-finite numbers and negative zero travel as text because JSON has no literal for NaN or
// infinity; nlohmann's dump() would write those as null. Finite values, positive zero included,
// stay numbers.
nlohmann::json EncodeDouble(double value)
{
    if (std::isnan(value))
        return {"d", "NaN"};
    if (std::isinf(value))
        return {"d", value > 0 ? "Infinity" : "-Infinity"};
    // -0.0 == 0.0 holds, so the comparison alone would catch both zeros; the sign bit picks out
    // the negative one, which becomes ["d","-0"].
    if (value == 0.0 && std::signbit(value))
        return {"d", "-0"};
    return {"d", value};
}

// `depth`: the arrays and objects around `value`.
nlohmann::json Encode(const DG::JSBaseRef& value, int depth)
{
    // An empty reference counts as undefined, not null: ["n"] is kept for a value whose type is
    // NULLTYPE.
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
        // Reached for a value type that the switch does not list; it crosses as undefined.
        return {"u"};
    }
    auto array = GS::DynamicCast<DG::JSArray>(value);
    auto object = GS::DynamicCast<DG::JSObject>(value);
    // Tested before descending, so a structure that contains itself ends in this exception instead
    // of exhausting the stack. The outermost container has depth 0, so MaxNestingDepth containers
    // may enclose one another, and a plain value inside the innermost still passes.
    if ((array || object) && depth >= MaxNestingDepth)
        throw std::runtime_error(NestingTooDeepText("The result"));
    if (array) {
        nlohmann::json items = nlohmann::json::array();
        for (const DG::JSBaseRef& item : array->GetItemArray())
            items.push_back(Encode(item, depth + 1));
        return {"a", items};
    }
    if (object) {
        // Members go into an array of [key, value] pairs instead of a JSON object, which keeps the
        // order of the item table.
        nlohmann::json members = nlohmann::json::array();
        for (const auto& member : object->GetItemTable())
            members.push_back({member.first.ToUtf8(), Encode(member.second, depth + 1)});
        return {"o", members};
    }
    // Functions and anything else have no value in the page.
    return {"u"};
}

// ---- the tagged form written as text, once counted and once written (see ScriptValueText)

struct CountingSink {
    // Stands in for the text on the first pass: it has the same two Put forms as TextSink, so one
    // template both measures and writes, and the two passes cannot disagree about an escape.
    std::size_t size = 0;
    void Put(char) { ++size; }
    void Put(const char*, std::size_t count) { size += count; }
};

// Appends to a string it does not own; the string must outlive the sink. Its capacity is reserved
// beforehand by the callers.
struct TextSink {
    std::string* text;
    void Put(char c) { text->push_back(c); }
    void Put(const char* bytes, std::size_t count) { text->append(bytes, count); }
};

// JSON's escapes, as the protocol's JSON writer (nlohmann's) writes them: the two that must be
// escaped, the short forms of control characters, \u00XX for the others; everything else raw.
template <typename Sink>
void PutEscaped(Sink& sink, unsigned char c)
{
    // Lower-case digits, as nlohmann's dump() uses them; upper case would break the promise that
    // ScriptValueText equals the dumped tree.
    static const char hex[] = "0123456789abcdef";
    switch (c) {
    case '"':
        sink.Put("\\\"", 2);
        return;
    case '\\':
        sink.Put("\\\\", 2);
        return;
    case '\b':
        sink.Put("\\b", 2);
        return;
    case '\t':
        sink.Put("\\t", 2);
        return;
    case '\n':
        sink.Put("\\n", 2);
        return;
    case '\f':
        sink.Put("\\f", 2);
        return;
    case '\r':
        sink.Put("\\r", 2);
        return;
    default: {
        const char escape[6] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xF]};
        sink.Put(escape, 6);
    }
    }
}

bool NeedsEscape(unsigned char c)
{
    return c < 0x20 || c == '"' || c == '\\';
}

// One character beyond ASCII as UTF-8 (`c` is a scalar value).
template <typename Sink>
void PutUtf8(Sink& sink, char32_t c)
{
    // Four bytes are the longest form. The lead byte holds the top bits and each later byte six
    // more: U+20AC gives E2, 82, AC. An ASCII character must not come here, as it would get an
    // invalid two-byte form; PutUtf16Body handles those itself.
    char bytes[4];
    std::size_t count = 0;
    if (c < 0x800) {
        bytes[count++] = char(0xC0 | (c >> 6));
    } else if (c < 0x10000) {
        bytes[count++] = char(0xE0 | (c >> 12));
        bytes[count++] = char(0x80 | ((c >> 6) & 0x3F));
    } else {
        bytes[count++] = char(0xF0 | (c >> 18));
        bytes[count++] = char(0x80 | ((c >> 12) & 0x3F));
        bytes[count++] = char(0x80 | ((c >> 6) & 0x3F));
    }
    bytes[count++] = char(0x80 | (c & 0x3F));
    sink.Put(bytes, count);
}

// ASCII bytes: each run between two escapes goes in one piece.
template <typename Sink>
void PutAsciiBody(Sink& sink, const char* bytes, std::size_t size)
{
    // Start of the bytes not yet written. For a"b the loop puts a, then the escaped quote, and
    // moves the start to b, which the call after the loop writes. Two escapes in a row put an
    // empty run between them, which adds nothing.
    std::size_t run = 0;
    for (std::size_t i = 0; i < size; ++i) {
        if (!NeedsEscape((unsigned char)bytes[i]))
            continue;
        sink.Put(bytes + run, i - run);
        PutEscaped(sink, (unsigned char)bytes[i]);
        run = i + 1;
    }
    sink.Put(bytes + run, size - run);
}

// UTF-16 units as UTF-8, as GS::UniString::ToUtf8 gives them (a lone surrogate as U+FFFD).
template <typename Sink>
void PutUtf16Body(Sink& sink, std::u16string_view units)
{
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t unit = units[i];
        // Tested before the unit is narrowed to a byte, so no high bits are lost in the casts
        // below.
        if (unit < 0x80) {
            if (NeedsEscape((unsigned char)unit))
                PutEscaped(sink, (unsigned char)unit);
            else
                sink.Put(char(unit));
            continue;
        }
        char32_t c = unit;
        // A high surrogate counts as a pair only if a low one follows; the bound is checked before
        // the next unit is read, since a text can end in the first half.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600. The index then steps over the second half, which would otherwise be written
            // again as U+FFFD.
            c = 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(units[i + 1]) - 0xDC00);
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            c = 0xFFFD;
        }
        PutUtf8(sink, c);
    }
}

// `count` units from `from` on (clamped to the text).
template <typename Sink>
void PutString(Sink& sink, const GS::UniString& text, std::size_t from = 0, std::size_t count = std::string::npos)
{
    sink.Put('"');
    // The text is held either as ASCII bytes or as UTF-16 units. An ASCII byte is one unit, so
    // `from` and `count` mean the same in both branches.
    if (const std::string* ascii = text.GetAscii()) {
        // substr raises when the start lies past the end, so the start is clamped; it shortens an
        // excessive count itself. Starting at 10 in a text of 4 units gives an empty string, "".
        const std::string_view part = std::string_view(*ascii).substr(std::min(from, ascii->size()), count);
        PutAsciiBody(sink, part.data(), part.size());
    } else {
        const std::u16string& units = *text.GetWide();
        PutUtf16Body(sink, std::u16string_view(units).substr(std::min(from, units.size()), count));
    }
    sink.Put('"');
}

// For text that is already JSON, such as brackets, tags and numbers: nothing is escaped here.
// Strings from a script value must go through PutString.
template <typename Sink>
void PutText(Sink& sink, const std::string& text)
{
    sink.Put(text.data(), text.size());
}

// `depth`: the arrays and objects around `value`.
template <typename Sink>
void PutValue(Sink& sink, const DG::JSBaseRef& value, int depth)
{
    if (value.IsNull()) {
        PutText(sink, R"(["u"])");
        return;
    }
    if (auto single = GS::DynamicCast<DG::JSValue>(value)) {
        switch (single->GetType()) {
        case DG::JSValue::UNDEFINED:
            PutText(sink, R"(["u"])");
            return;
        case DG::JSValue::NULLTYPE:
            PutText(sink, R"(["n"])");
            return;
        case DG::JSValue::BOOL:
            PutText(sink, single->GetBool() ? R"(["b",true])" : R"(["b",false])");
            return;
        case DG::JSValue::INTEGER:
            PutText(sink, R"(["i",)" + std::to_string(single->GetInteger()) + "]");
            return;
        case DG::JSValue::DOUBLE:
            // Goes through the same encoder and dump() as the tree form, so special values and the
            // digits of a number come out identical in both.
            PutText(sink, EncodeDouble(single->GetDouble()).dump());
            return;
        case DG::JSValue::STRING:
            PutText(sink, R"(["s",)");
            PutString(sink, single->GetString());
            sink.Put(']');
            return;
        }
        PutText(sink, R"(["u"])");
        return;
    }
    auto array = GS::DynamicCast<DG::JSArray>(value);
    auto object = GS::DynamicCast<DG::JSObject>(value);
    // The same limit as in Encode. ScriptValueText meets it on its counting pass, before any text
    // has been reserved.
    if ((array || object) && depth >= MaxNestingDepth)
        throw std::runtime_error(NestingTooDeepText("The result"));
    if (array) {
        PutText(sink, R"(["a",[)");
        // The comma goes before each item but the first, so an empty array becomes ["a",[]] with
        // no special case.
        bool first = true;
        for (const DG::JSBaseRef& item : array->GetItemArray()) {
            if (!first)
                sink.Put(',');
            first = false;
            PutValue(sink, item, depth + 1);
        }
        PutText(sink, "]]");
        return;
    }
    if (object) {
        PutText(sink, R"(["o",[)");
        bool first = true;
        for (const auto& member : object->GetItemTable()) {
            if (!first)
                sink.Put(',');
            first = false;
            sink.Put('[');
            PutString(sink, member.first);
            sink.Put(',');
            PutValue(sink, member.second, depth + 1);
            sink.Put(']');
        }
        PutText(sink, "]]");
        return;
    }
    // Functions and anything else have no value in the page.
    PutText(sink, R"(["u"])");
}

// Marked as never returning, so Decode may end in a call to it without a return statement.
[[noreturn]] void Malformed()
{
    throw std::runtime_error("Malformed script value.");
}

// `depth`: the arrays and objects around `value`.
DG::JSBaseRef Decode(const nlohmann::json& value, int depth)
{
    if (!value.is_array() || value.empty() || !value[0].is_string())
        Malformed();
    // A reference into `value`, not a copy; the checks above make both the index and the string
    // access valid.
    const std::string& kind = value[0].get_ref<const std::string&>();
    // Undefined and null carry no payload, so they are settled before the size check and before
    // the second item is read.
    if (kind == "u")
        return GS::NewRef<DG::JSValue>();
    if (kind == "n")
        return DG::JSValue::Null();
    if (value.size() != 2)
        Malformed();
    const nlohmann::json& payload = value[1];
    // Mirrors the limit on encoding, so deep nesting sent by the page ends in an error and not in
    // unbounded recursion.
    if ((kind == "a" || kind == "o") && depth >= MaxNestingDepth)
        throw std::runtime_error(NestingTooDeepText("The argument"));
    if (kind == "s" && payload.is_string())
        return GS::NewRef<DG::JSValue>(GS::UniString(payload.get<std::string>()));
    if (kind == "b" && payload.is_boolean())
        return GS::NewRef<DG::JSValue>(payload.get<bool>());
    // nlohmann reads 1.0 as a floating-point number, so ["i",1.0] does not match here and ends as
    // malformed.
    if (kind == "i" && payload.is_number_integer()) {
        // An unsigned number above the signed range would wrap into it when read as Int64.
        const bool tooLarge = payload.is_number_unsigned() &&
                              payload.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<Int32>::max());
        // For 3000000000, which is above 2147483647, the zero is a mere placeholder: `tooLarge`
        // alone rejects the value. Negative numbers are held as signed and are checked against the
        // lower bound.
        const Int64 number = tooLarge ? 0 : payload.get<Int64>();
        if (tooLarge || number < std::numeric_limits<Int32>::min() || number > std::numeric_limits<Int32>::max())
            Malformed();
        return GS::NewRef<DG::JSValue>(Int32(number));
    }
    if (kind == "d") {
        // Integers are accepted too: JavaScript writes a double such as 4294967296 without a
        // decimal point, and it is then parsed as an integer.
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
            // The pair is checked in full before either half is used; one bad member rejects the
            // whole object, not just that member.
            if (!member.is_array() || member.size() != 2 || !member[0].is_string())
                Malformed();
            object->AddItem(GS::UniString(member[0].get<std::string>()), Decode(member[1], depth + 1));
        }
        return object;
    }
    // Both an unknown kind and a known kind with the wrong payload, such as ["s",5], arrive here.
    Malformed();
}

}  // namespace

// Starts at depth 0, as nothing encloses the value yet. Like ScriptValueText, it raises
// std::runtime_error when arrays and objects nest too deeply.
nlohmann::json EncodeScriptValue(const DG::JSBaseRef& value)
{
    return Encode(value, 0);
}

DG::JSBaseRef DecodeScriptValue(const nlohmann::json& value)
{
    return Decode(value, 0);
}

// Walks the value twice, first to count and then to write, so the appends never outgrow the
// reserved capacity. The count serves only for that reservation.
std::string ScriptValueText(const DG::JSBaseRef& value)
{
    CountingSink counting;
    PutValue(counting, value, 0);
    std::string text;
    text.reserve(counting.size);
    TextSink sink{&text};
    PutValue(sink, value, 0);
    return text;
}

// The quotes are part of the result and of the count: units 2 to 4 of abcdef, asked for with from
// 2 and count 3, give "cde", five bytes.
std::string JSONStringText(const GS::UniString& text, std::size_t from, std::size_t count)
{
    CountingSink counting;
    PutString(counting, text, from, count);
    std::string written;
    written.reserve(counting.size);
    TextSink sink{&written};
    PutString(sink, text, from, count);
    return written;
}

// Bytes of the escaped UTF-8 form, not units of the text: an empty text gives 2, and a"b gives 6,
// for two quotes, two letters and a two-byte escape.
std::size_t JSONStringSize(const GS::UniString& text)
{
    CountingSink counting;
    PutString(counting, text);
    return counting.size;
}

namespace {

// A name of the shim's message: printable ASCII that needs no escape. Ends at its closing quote.
bool ReadPlainName(const std::string& text, std::size_t* at, std::string* name)
{
    // `at` must stand just after the opening quote. It moves past the closing one only on success;
    // on failure both outputs stay as they were.
    const std::size_t start = *at;
    std::size_t i = start;
    while (i < text.size() && text[i] != '"') {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // A backslash would need decoding and a byte beyond ASCII would need checking as UTF-8;
        // both are left to the full reader.
        if (c < 0x20 || c > 0x7E || c == '\\')
            return false;
        ++i;
    }
    if (i == text.size())
        return false;
    name->assign(text, start, i - start);
    *at = i + 1;
    return true;
}

// Steps over `literal` if the text continues with it. compare() shortens the range at the end of
// the text, so a payload cut off midway simply does not match. `at` must not exceed the text's
// size.
bool ReadLiteral(const std::string& text, std::size_t* at, const char* literal)
{
    const std::size_t length = std::strlen(literal);
    if (text.compare(*at, length, literal) != 0)
        return false;
    *at += length;
    return true;
}

// The shim's own message exactly as it writes it, {"c":N,"o":"NAME","f":"NAME","a":[ARGUMENT]},
// read without building a tree of the whole; false for any other text, which the full reader
// then reads (with the same outcome for this one).
bool DecodeShimCall(const std::string& payload, PageCall* call)
{
    std::size_t at = 0;
    if (!ReadLiteral(payload, &at, "{\"c\":"))
        return false;
    long long id = 0;
    const std::size_t digits = at;
    // Eighteen digits stay below the limit of long long, about 9.2e18, so the sum cannot overflow.
    // With a longer number the next digit stands where the comma is expected, and the full reader
    // takes over.
    while (at < payload.size() && at - digits < 18 && payload[at] >= '0' && payload[at] <= '9')
        id = id * 10 + (payload[at++] - '0');
    // Filled aside, so the caller's call stays untouched whenever this returns false.
    PageCall read;
    // The order matters: each successful read moves `at` to where the next one begins, and the
    // first mismatch stops the chain. The size test keeps the closing ]} from overlapping what was
    // already read.
    if (at == digits || !ReadLiteral(payload, &at, ",\"o\":\"") || !ReadPlainName(payload, &at, &read.objectName) ||
        !ReadLiteral(payload, &at, ",\"f\":\"") || !ReadPlainName(payload, &at, &read.functionName) ||
        !ReadLiteral(payload, &at, ",\"a\":[") || payload.size() < at + 2 ||
        payload.compare(payload.size() - 2, 2, "]}") != 0)
        return false;
    read.id = id;
    const std::size_t end = payload.size() - 2;
    // Nothing between the brackets means a call without an argument, and the argument reference
    // stays empty.
    if (end > at) {
        // The rest must be exactly one JSON value. Two arguments, as in ["i",1],["i",2], are not,
        // so parsing yields a discarded value and the full reader decides.
        const nlohmann::json argument =
            nlohmann::json::parse(payload.begin() + long(at), payload.begin() + long(end), nullptr, false);
        if (argument.is_discarded())
            return false;
        // The text was well formed and its number is known, so a value that cannot be decoded is
        // still a call: it returns true with the error set, for its Promise to be rejected.
        try {
            read.argument = DecodeScriptValue(argument);
        } catch (const std::exception& error) {
            read.error = error.what();
            read.argument = DG::JSBaseRef();
        }
    }
    *call = std::move(read);
    return true;
}

}  // namespace

// Tries the exact form first and falls back to parsing the whole message, which tolerates spaces,
// another order of members and escaped names.
bool DecodePageCall(const std::string& payload, PageCall* call)
{
    if (DecodeShimCall(payload, call))
        return true;
    const nlohmann::json message = nlohmann::json::parse(payload, nullptr, false);
    if (message.is_discarded() || !message.is_object())
        return false;
    // Looked up with find() because value() would raise on a wrong kind. Without a number there is
    // no Promise to answer, hence false and not an error.
    const auto id = message.find("c");
    if (id == message.end() || !id->is_number_integer())
        return false;
    *call = PageCall();
    // Set before the block that may raise, so that an error found there still reaches the right
    // Promise.
    call->id = id->get<long long>();
    try {
        // Members of the wrong kind raise here, and the page hears of it.
        call->objectName = message.value("o", std::string());
        call->functionName = message.value("f", std::string());
        const nlohmann::json arguments = message.value("a", nlohmann::json::array());
        // The default is itself a JSON value, so value() accepts any kind for this member; unlike
        // for the two names, the kind has to be tested by hand.
        if (!arguments.is_array())
            throw std::runtime_error("Malformed call.");
        // Further arguments are ignored; a call carries at most one.
        if (!arguments.empty())
            call->argument = DecodeScriptValue(arguments[0]);
    } catch (const std::exception& error) {
        call->error = error.what();
        call->argument = DG::JSBaseRef();
    }
    return true;
}

std::string JSONText(const std::string& utf8)
{
    // Most are printable ASCII that needs no escape: quoted as they are.
    const bool plain = std::all_of(utf8.begin(), utf8.end(), [](char c) {
        // The casts matter where char is signed: bytes from 0x80 up would be negative there. They
        // fail this test and take the slower path.
        return static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F && c != '"' && c != '\\';
    });
    if (plain)
        return '"' + utf8 + '"';
    // With the replace handler, invalid UTF-8 becomes U+FFFD; the default handler would raise an
    // exception, and an error text could then not be delivered.
    return nlohmann::json(utf8).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string JSStringLiteral(const std::string& text)
{
    // JSON's string form with every non-ASCII character escaped is also a JavaScript literal.
    return nlohmann::json(text).dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
}

}  // namespace Emulator
