// JSON::JDOMStringWriter: compact or indented JSON text of a value tree, with a nesting limit.
#include "JSON.hpp"

#include <cstring>

namespace JSON {

namespace {

// Turns a value tree into text by recursion: Write picks the form by the node's type, and arrays
// and objects call it again for their contents. Everything is appended to one string, out, while
// depth travels down as an argument and serves both the limit and the indentation. A false from
// any level ends the whole walk, and the text is handed to the caller only after a complete one.
constexpr int IndentWidth = 4;

void WriteString(const GS::UniString& text, std::string* out)
{
    static const char digits[] = "0123456789abcdef";
    out->push_back('"');
    for (char c : text.ToUtf8()) {
        switch (c) {
        case '"':
            *out += "\\\"";
            break;
        case '\\':
            *out += "\\\\";
            break;
        case '\b':
            *out += "\\b";
            break;
        case '\f':
            *out += "\\f";
            break;
        case '\n':
            *out += "\\n";
            break;
        case '\r':
            *out += "\\r";
            break;
        case '\t':
            *out += "\\t";
            break;
        default:
            // The cast matters where char is signed: the bytes of a non-ASCII character would be
            // negative, pass as control characters and be escaped one by one.
            if (static_cast<unsigned char>(c) < 0x20) {
                *out += "\\u00";
                out->push_back(digits[(c >> 4) & 0x0F]);
                out->push_back(digits[c & 0x0F]);
            } else {
                // Everything else, non-ASCII included, goes out as UTF-8.
                out->push_back(c);
            }
        }
    }
    out->push_back('"');
}

void WriteNumber(const NumberValue& number, std::string* out)
{
    // Room to spare: an Int64 needs at most 20 characters and the shortest form of a double about
    // 24, so the conversion of a double fails only for a value that is not finite.
    char buffer[64];
    if (number.IsInteger()) {
        GS::valuetostr(number.GetInteger(), buffer, sizeof(buffer));
        *out += buffer;
    } else if (GS::valuetostr(number.Get(), buffer, sizeof(buffer))) {
        *out += buffer;
        // A double with an integral value keeps a point, so that it reads back as a double (and
        // -0.0 keeps its sign, which an integer cannot).
        if (std::strpbrk(buffer, ".e") == nullptr)
            *out += ".0";
    } else {
        // JSON has no infinities and no NaN.
        *out += "null";
    }
}

class Writer {
public:
    Writer(bool indent, Int32 maxDepth) : indent(indent), maxDepth(maxDepth) {}

    bool Write(const Value& value, int depth)
    {
        switch (value.GetType()) {
        case Value::NullType:
            out += "null";
            return true;
        case Value::BoolType:
            out += static_cast<const BoolValue&>(value).Get() ? "true" : "false";
            return true;
        case Value::NumberType:
            WriteNumber(static_cast<const NumberValue&>(value), &out);
            return true;
        case Value::StringType:
            WriteString(static_cast<const StringValue&>(value).Get(), &out);
            return true;
        case Value::ArrayType:
            // Only containers add a level, so a plain value at the top is written even with a
            // limit of 0.
            return WriteArray(static_cast<const ArrayValue&>(value), depth + 1);
        case Value::ObjectType:
            return WriteObject(static_cast<const ObjectValue&>(value), depth + 1);
        }
        // Reached only by a type that has no case above; it fails the whole text.
        return false;
    }

    // After a failed Write this holds a half-written text, so it may be used only when Write
    // answered true.
    std::string out;

private:
    // depth counts the arrays and objects from the top, this one included.
    bool WriteArray(const ArrayValue& array, int depth)
    {
        // With a limit of 1, [1] passes, but [[1]] fails when the inner array arrives with depth
        // 2. The check also bounds the recursion.
        if (depth > maxDepth)
            return false;
        out.push_back('[');
        bool first = true;
        for (const ValueRef& item : array.GetItems()) {
            // An empty reference is an error and not a JSON null, which needs a NullValue node of
            // its own. The check must also come before the item is dereferenced.
            if (item.IsNull())
                return false;
            if (!first)
                out.push_back(',');
            first = false;
            NewLine(depth);
            if (!Write(*item, depth))
                return false;
        }
        // The closing bracket goes on its own line, one level further out. An empty array skips
        // this and stays "[]" even when indented.
        if (!first)
            NewLine(depth - 1);
        out.push_back(']');
        return true;
    }

    bool WriteObject(const ObjectValue& object, int depth)
    {
        if (depth > maxDepth)
            return false;
        out.push_back('{');
        bool first = true;
        for (const auto& member : object.GetMembers()) {
            if (member.second.IsNull())
                return false;
            if (!first)
                out.push_back(',');
            first = false;
            NewLine(depth);
            WriteString(member.first, &out);
            out += indent ? ": " : ":";
            if (!Write(*member.second, depth))
                return false;
        }
        if (!first)
            NewLine(depth - 1);
        out.push_back('}');
        return true;
    }

    void NewLine(int depth)
    {
        if (!indent)
            return;
        out.push_back('\n');
        // Four spaces for each level: the items of an array inside the top object have depth 2 and
        // start after 8 spaces.
        out.append(std::size_t(depth * IndentWidth), ' ');
    }

    bool indent;
    Int32 maxDepth;
};

}  // namespace

GSErrCode JDOMStringWriter::Write(const ValueRef& value, GS::UniString* text) const
{
    if (value.IsNull())
        return Error;
    return Write(*value, text);
}

GSErrCode JDOMStringWriter::Write(const Value& value, GS::UniString* text) const
{
    if (text == nullptr)
        return Error;
    // A new Writer for each call, so no text or state carries over from an earlier one.
    Writer writer(indent, maxDepth);
    // On failure the caller's text is left as it was.
    if (!writer.Write(value, 0))
        return Error;
    *text = GS::UniString(writer.out);
    return NoError;
}

}  // namespace JSON
