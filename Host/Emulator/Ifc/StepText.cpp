// STEP string literals both ways, the one-pass structure check of a STEP file, and the depth of
// its references.
#include "StepText.hpp"

#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "Text/Hex.hpp"
#include "Text/Utf8.hpp"

namespace Emulator::Ifc {

namespace {

// `digits` hexadecimal digits at text[i], or false.
bool ReadHex(std::string_view text, std::size_t i, std::size_t digits, char32_t* value)
{
    // Both callers walk a run group by group, so a run cut off by the end of the text fails here
    // before any digit past the end is read.
    if (i + digits > text.size())
        return false;
    char32_t result = 0;
    for (std::size_t k = 0; k < digits; ++k) {
        const int digit = Hex::DigitValue(text[i + k]);
        if (digit < 0)
            return false;
        result = (result << 4) | char32_t(digit);
    }
    *value = result;
    return true;
}

bool StartsWith(std::string_view text, std::size_t i, std::string_view prefix)
{
    // compare clamps to what is left of the text, so a prefix longer than the rest is simply
    // unequal. It throws when i is beyond text.size(), so callers may step only over characters
    // they have already matched; i equal to the size is fine.
    return text.compare(i, prefix.size(), prefix) == 0;
}

// The \X2\ or \X4\ run at text[i]: appended to out and its length in *consumed, or false when it
// is not closed by \X0\ after whole groups of hexadecimal digits.
bool DecodeHexRun(std::string_view text, std::size_t i, std::size_t digits, std::string& out, std::size_t* consumed)
{
    // Both openers are four characters long, as is \X0\. For "\X2\00E9\X0\" at i = 0, k runs from
    // 4 to 8 and the consumed length is 8 + 4 = 12.
    std::size_t k = i + 4;
    std::u32string units;
    while (!StartsWith(text, k, "\\X0\\")) {
        char32_t unit = 0;
        if (!ReadHex(text, k, digits, &unit))
            return false;
        units += unit;
        k += digits;
    }
    for (std::size_t u = 0; u < units.size(); ++u) {
        char32_t c = units[u];
        // Only four-digit groups can form a UTF-16 surrogate pair. D83D DE00 becomes 0x10000 +
        // (0x3D << 10) + 0x200 = 0x1F600, and the extra ++u steps over the second half. A half
        // without its partner goes to Utf8::Append as it is.
        if (digits == 4 && c >= 0xD800 && c <= 0xDBFF && u + 1 < units.size() && units[u + 1] >= 0xDC00 &&
            units[u + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (units[u + 1] - 0xDC00);
            ++u;
        }
        Utf8::Append(&out, c);
    }
    *consumed = k + 4 - i;
    return true;
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

bool IsKeywordCharacter(char c)
{
    // The hyphen and both letter cases are accepted, as are digits in first place. ScanStepFile
    // also uses this test on a statement's first character to recognise the start of a section.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// The length of the \X2\ or \X4\ run at content[i] up to and with its \X0\, or 0 when it is
// not closed after whole groups of hexadecimal digits.
std::size_t HexRunLength(std::string_view content, std::size_t i, std::size_t digits)
{
    // This walks a run by the same steps as DecodeHexRun but builds no text. The two have to agree
    // on which runs count as closed, or the check for a dangling backslash would judge a string
    // differently from the way it is decoded.
    std::size_t k = i + 4;
    char32_t unit = 0;
    while (!StartsWith(content, k, "\\X0\\")) {
        if (!ReadHex(content, k, digits, &unit))
            return 0;
        k += digits;
    }
    return k + 4 - i;
}

// True when the content of a string literal (between its quotes) ends in a backslash that no
// escape takes: some readers take the backslash and the closing quote for an escaped quote and
// read on into the next instances.
bool EndsInsideEscape(std::string_view content)
{
    // Only content whose last character is a backslash can end inside an escape, so nearly every
    // string is settled here without the walk below.
    if (content.empty() || content.back() != '\\')
        return false;
    // The walk has to start at the front, because whether the last backslash is free depends on
    // how the earlier ones pair up. Two backslashes at the end are one escaped backslash and give
    // false; with three, the third is left over and gives true.
    std::size_t i = 0;
    char32_t value = 0;
    while (i < content.size()) {
        if (content[i] != '\\') {
            ++i;
            continue;
        }
        std::size_t length = 0;
        if (StartsWith(content, i, "\\\\"))
            length = 2;
        else if (StartsWith(content, i, "\\X2\\"))
            length = HexRunLength(content, i, 4);
        else if (StartsWith(content, i, "\\X4\\"))
            length = HexRunLength(content, i, 8);
        else if (StartsWith(content, i, "\\X\\") && ReadHex(content, i + 3, 2, &value))
            length = 5;
        else if (StartsWith(content, i, "\\S\\") && i + 3 < content.size())
            length = 4;
        else if (StartsWith(content, i, "\\P") && i + 3 < content.size() && content[i + 3] == '\\' &&
                 content[i + 2] >= 'A' && content[i + 2] <= 'I')
            length = 4;
        if (length == 0 && i + 1 == content.size())
            return true;
        // A backslash that starts no escape counts as one plain character and the walk goes on
        // behind it, as DecodeStepString does. Each pass moves at least one character, so the loop
        // ends.
        i += length == 0 ? 1 : length;
    }
    return false;
}

// Walks a STEP file statement by statement, counting lines.
class StatementReader {
public:
    // The reader keeps a view and hands out views into the same text, so the text has to outlive
    // the reader and every statement taken from it.
    explicit StatementReader(std::string_view text) : text(text) {}

    // Skips white space and comments; false when a comment is not closed.
    bool SkipSpace()
    {
        while (pos < text.size()) {
            const char c = text[pos];
            // The newline is tested before IsSpace, which accepts it too; in the other order line
            // breaks would be skipped without being counted.
            if (c == '\n') {
                ++line;
                ++pos;
            } else if (IsSpace(c)) {
                ++pos;
            } else if (c == '/' && pos + 1 < text.size() && text[pos + 1] == '*') {
                if (!SkipComment())
                    return false;
            } else {
                break;
            }
        }
        return true;
    }

    bool AtEnd() const { return pos >= text.size(); }

    // The next statement up to its ";" (excluded, trimmed), or false when the text ends first.
    bool Next(std::string_view* statement, std::size_t* startLine)
    {
        // The bad string belongs to one statement, so it is cleared before the next is read;
        // otherwise one bad literal would condemn every statement after it.
        badString = std::string_view();
        // Leading space and comments are skipped before the line is noted, so startLine is the
        // line of the statement's first character and not that of the previous ";".
        if (!SkipSpace() || AtEnd())
            return false;
        const std::size_t start = pos;
        *startLine = line;
        while (pos < text.size()) {
            const char c = text[pos];
            // Strings and comments are skipped whole below, so a ";" seen here really ends the
            // statement; the one in 'a;b' does not get this far.
            if (c == ';') {
                *statement = Trim(text.substr(start, pos - start));
                end = pos;
                ++pos;
                return true;
            }
            if (c == '\'') {
                if (!SkipString())
                    return false;
            } else if (c == '/' && pos + 1 < text.size() && text[pos + 1] == '*') {
                if (!SkipComment())
                    return false;
            } else {
                if (c == '\n')
                    ++line;
                ++pos;
            }
        }
        // Next fails only when the text runs out: no statement left, no ";", or a string or
        // comment left open. That is why ScanStepFile can report its later failures as truncation.
        return false;
    }

    std::size_t Line() const { return line; }
    // The last statement from its first character to its ";".
    std::string_view Whole(std::string_view statement) const
    {
        // The start is recovered by pointer distance, so the statement must be the view that the
        // latest Next returned. A copy would point outside the text, and an older statement would
        // be paired with a later ";".
        const std::size_t start = std::size_t(statement.data() - text.data());
        return text.substr(start, end + 1 - start);
    }
    // The first string literal of the last statement that ends inside an escape; empty for none.
    std::string_view BadString() const { return badString; }

private:
    bool SkipString()
    {
        const std::size_t open = pos++;
        while (pos < text.size()) {
            const char c = text[pos++];
            if (c == '\n')
                ++line;
            if (c == '\'') {
                // A doubled quote is one character of the string, so 'it''s' is a single literal.
                // Taking its first quote as the end would expose the rest of the string to the
                // search for ";".
                if (pos < text.size() && text[pos] == '\'') {
                    ++pos;
                    continue;
                }
                // Here pos is already past the closing quote, so the content has pos - open - 2
                // characters: for 'ab' with open = 0, pos is 4 and the content is the 2 characters
                // from index 1. Only the first bad literal is kept.
                if (badString.empty() && EndsInsideEscape(text.substr(open + 1, pos - open - 2)))
                    badString = text.substr(open, pos - open);
                return true;
            }
        }
        return false;
    }

    bool SkipComment()
    {
        pos += 2;
        while (pos + 1 < text.size()) {
            if (text[pos] == '*' && text[pos + 1] == '/') {
                pos += 2;
                return true;
            }
            if (text[pos] == '\n')
                ++line;
            ++pos;
        }
        // Moving to the end makes AtEnd true after an unclosed comment, so nothing inside it can
        // be taken for a statement later.
        pos = text.size();
        return false;
    }

    std::string_view text;
    std::size_t pos = 0;
    std::size_t line = 1;
    std::size_t end = 0;  // the last statement's ";"
    std::string_view badString;
};

// "KEYWORD(arguments)" → keyword and arguments; false for any other form.
bool SplitRecord(std::string_view statement, std::string_view* keyword, std::string_view* arguments)
{
    std::size_t k = 0;
    while (k < statement.size() && IsKeywordCharacter(statement[k]))
        ++k;
    if (k == 0)
        return false;
    *keyword = statement.substr(0, k);
    // Space between the keyword and its parenthesis is allowed. Only the outer pair is removed:
    // "FILE_SCHEMA (('IFC4'))" gives the keyword FILE_SCHEMA and the arguments "('IFC4')".
    std::string_view rest = Trim(statement.substr(k));
    if (rest.size() < 2 || rest.front() != '(' || rest.back() != ')')
        return false;
    *arguments = rest.substr(1, rest.size() - 2);
    return true;
}

// The first string literal of a header record's arguments, decoded.
std::string FirstString(std::string_view arguments)
{
    // The search ignores parentheses, so it finds the string at whatever nesting depth it stands:
    // "('IFC4')" gives IFC4. Arguments without a string and a string without its closing quote
    // both give an empty result.
    const std::size_t open = arguments.find('\'');
    if (open == std::string_view::npos)
        return std::string();
    std::size_t close = open + 1;
    while (close < arguments.size()) {
        if (arguments[close] == '\'') {
            if (close + 1 < arguments.size() && arguments[close + 1] == '\'') {
                close += 2;
                continue;
            }
            break;
        }
        ++close;
    }
    if (close >= arguments.size())
        return std::string();
    return DecodeStepString(arguments.substr(open, close - open + 1));
}

// "#id=TYPE(arguments)" or "#id=(complex)": false for anything else.
bool ParseInstance(std::string_view statement, StepInstance* instance, bool* complex)
{
    if (statement.empty() || statement[0] != '#')
        return false;
    std::size_t k = 1;
    long id = 0;
    while (k < statement.size() && statement[k] >= '0' && statement[k] <= '9') {
        if (id > 100000000000L)
            return false;
        id = id * 10 + (statement[k] - '0');
        ++k;
    }
    // A "#" without digits and the id 0 are refused, so a parsed instance has a positive id and 0
    // stays free to mean "no id" in LeadingId.
    if (k == 1 || id <= 0)
        return false;
    std::string_view rest = Trim(statement.substr(k));
    if (rest.empty() || rest[0] != '=')
        return false;
    rest = Trim(rest.substr(1));
    instance->id = id;
    if (!rest.empty() && rest[0] == '(') {
        *complex = true;
        // The closing parenthesis is checked before the slice below, so a lone "(" is refused and
        // rest has at least two characters there.
        if (rest.back() != ')')
            return false;
        // A complex instance has several types, so type stays empty and the records stay together
        // in arguments: "#7=(A()B())" gives "A()B()".
        instance->type = std::string_view();
        instance->arguments = rest.substr(1, rest.size() - 2);
        return true;
    }
    *complex = false;
    return SplitRecord(rest, &instance->type, &instance->arguments);
}

// The id a statement begins with ("#123..."), or 0.
long LeadingId(std::string_view statement)
{
    // This is for statements ParseInstance refused: it takes whatever digits follow the "#" and
    // stops at the first other character, so "#12 IFCWALL" still gives 12 for the report.
    long id = 0;
    for (std::size_t k = 1; statement.size() > 1 && statement[0] == '#' && k < statement.size(); ++k) {
        if (statement[k] < '0' || statement[k] > '9' || id > 100000000000L)
            break;
        id = id * 10 + (statement[k] - '0');
    }
    return id;
}

// The first characters of a text, for a message.
std::string Shortened(std::string_view text)
{
    constexpr std::size_t Shown = 40;
    return text.size() <= Shown ? std::string(text) : std::string(text.substr(0, Shown)) + "...";
}

constexpr const char* Truncated = "the file is truncated: it ends before \"END-ISO-10303-21;\"";

}  // namespace

std::string EncodeStepString(std::string_view utf8)
{
    std::string out = "'";
    out.reserve(utf8.size() + 2);
    enum class Run { None, X2, X4 } run = Run::None;
    auto open = [&](Run wanted) {
        if (run == wanted)
            return;
        if (run != Run::None)
            out += "\\X0\\";
        if (wanted == Run::X2)
            out += "\\X2\\";
        else if (wanted == Run::X4)
            out += "\\X4\\";
        run = wanted;
    };
    static const char Digits[] = "0123456789ABCDEF";
    std::size_t i = 0;
    while (i < utf8.size()) {
        char32_t c = 0;
        std::size_t length = 1;
        // A byte that does not decode is replaced and exactly one byte is skipped, so the loop
        // moves on and valid text behind it is kept.
        if (!Utf8::Read(utf8, i, &c, &length)) {
            c = Utf8::Replacement;
            length = 1;
        }
        i += length;
        if (c >= 0x20 && c <= 0x7E) {
            open(Run::None);
            if (c == '\'')
                out += "''";
            else if (c == '\\')
                out += "\\\\";
            else
                out += char(c);
        } else if (c <= 0xFFFF) {
            open(Run::X2);
            for (int shift = 12; shift >= 0; shift -= 4)
                out += Digits[(c >> shift) & 0xF];
        } else {
            // Characters above 0xFFFF do not fit four digits, so they take eight: U+1F600 is
            // written as 0001F600, highest digit first.
            open(Run::X4);
            for (int shift = 28; shift >= 0; shift -= 4)
                out += Digits[(c >> shift) & 0xF];
        }
    }
    // A run still open at the end must be closed before the quote. DecodeHexRun refuses a run
    // without its \X0\, and the digits would be read back as plain text.
    open(Run::None);
    out += '\'';
    return out;
}

std::string DecodeStepString(std::string_view literal)
{
    // The quotes are optional: a whole literal and its bare content decode alike.
    if (literal.size() >= 2 && literal.front() == '\'' && literal.back() == '\'')
        literal = literal.substr(1, literal.size() - 2);
    std::string out;
    out.reserve(literal.size());
    // \S\ characters are read from ISO 8859-1 whatever page \P?\ chose: other pages are not met
    // in IFC files, which write non-ASCII text with \X2\.
    std::size_t i = 0;
    while (i < literal.size()) {
        const char c = literal[i];
        if (c == '\'') {
            out += '\'';
            // A doubled quote gives one quote; a single one, which can occur in bare content, is
            // kept as well.
            i += (i + 1 < literal.size() && literal[i + 1] == '\'') ? 2 : 1;
            continue;
        }
        if (c == '\\') {
            std::size_t consumed = 0;
            char32_t value = 0;
            // Both backslashes are taken together, so in "\\X2\" the second cannot open a run: the
            // result is a backslash followed by the plain text "X2\".
            if (StartsWith(literal, i, "\\\\")) {
                out += '\\';
                i += 2;
            } else if (StartsWith(literal, i, "\\X2\\") && DecodeHexRun(literal, i, 4, out, &consumed)) {
                i += consumed;
            } else if (StartsWith(literal, i, "\\X4\\") && DecodeHexRun(literal, i, 8, out, &consumed)) {
                i += consumed;
            } else if (StartsWith(literal, i, "\\X\\") && ReadHex(literal, i + 3, 2, &value)) {
                Utf8::Append(&out, value);
                i += 5;
            } else if (StartsWith(literal, i, "\\S\\") && i + 3 < literal.size()) {
                // Setting the high bit selects the upper half of the page: in "\S\i" the 0x69
                // becomes 0xE9, which is é.
                Utf8::Append(&out, char32_t(static_cast<unsigned char>(literal[i + 3]) | 0x80));
                i += 4;
            } else if (StartsWith(literal, i, "\\P") && i + 3 < literal.size() && literal[i + 3] == '\\' &&
                       literal[i + 2] >= 'A' && literal[i + 2] <= 'I') {
                i += 4;
            } else {
                // A backslash that starts no complete escape, or whose hex run is broken, is kept
                // and the text after it is read normally. "C:\temp" comes through unchanged.
                out += '\\';
                ++i;
            }
            continue;
        }
        if (static_cast<unsigned char>(c) >= 0x80) {
            char32_t value = 0;
            std::size_t length = 1;
            // Raw bytes above ASCII are copied when they form valid UTF-8. Otherwise the single
            // byte is taken as its ISO 8859-1 character, so a lone 0xE9 becomes é and the result
            // stays UTF-8.
            if (Utf8::Read(literal, i, &value, &length)) {
                out.append(literal.substr(i, length));
                i += length;
            } else {
                Utf8::Append(&out, char32_t(static_cast<unsigned char>(c)));
                ++i;
            }
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

// Instances are handed on while the text is still being read, so a file that turns out to be
// truncated or malformed has already delivered its earlier ones. Callers must treat them as
// provisional until this returns true. The type and arguments of an instance are views into text.
bool ScanStepFile(std::string_view text, std::string* schema,
                  const std::function<void(const StepInstance&)>& onInstance, std::string* error,
                  const std::function<void(const StepUnreadable&)>& onUnreadable)
{
    // The byte order mark would otherwise become part of the first statement, and the comparison
    // with the magic line would fail.
    if (text.size() >= 3 && StartsWith(text, 0, "\xEF\xBB\xBF"))
        text.remove_prefix(3);
    StatementReader reader(text);
    if (!reader.SkipSpace())
        return *error = Truncated, false;
    if (reader.AtEnd())
        return *error = "the file is empty", false;

    std::string_view statement;
    std::size_t line = 0;
    // The magic first line decides whether this is a STEP file at all; it cannot be truncated yet.
    if (!reader.Next(&statement, &line) || statement != "ISO-10303-21") {
        *error = "not an IFC file: it does not begin with \"ISO-10303-21;\"";
        return false;
    }
    if (!reader.Next(&statement, &line))
        return *error = Truncated, false;
    if (statement != "HEADER") {
        *error = "not an IFC file: no header section at line " + std::to_string(line);
        return false;
    }
    // A header without FILE_SCHEMA is accepted and leaves the schema empty; if the entry is
    // repeated, the last one stands.
    schema->clear();
    for (;;) {
        if (!reader.Next(&statement, &line))
            return *error = Truncated, false;
        if (statement == "ENDSEC")
            break;
        std::string_view keyword;
        std::string_view arguments;
        if (!SplitRecord(statement, &keyword, &arguments)) {
            *error = "malformed header entry at line " + std::to_string(line);
            return false;
        }
        if (keyword == "FILE_SCHEMA")
            *schema = FirstString(arguments);
    }

    enum class Section { Between, Data, Other } section = Section::Between;
    bool sawData = false;
    for (;;) {
        if (!reader.Next(&statement, &line))
            return *error = Truncated, false;
        if (section == Section::Between) {
            // The end marker counts only between sections, and it ends the scan: whatever follows
            // it in the text is not read.
            if (statement == "END-ISO-10303-21")
                break;
            std::string_view keyword;
            std::string_view arguments;
            // DATA may stand alone or carry arguments, which are ignored. Several data sections
            // are accepted, and their instances arrive in file order.
            if (statement == "DATA" || (SplitRecord(statement, &keyword, &arguments) && keyword == "DATA")) {
                section = Section::Data;
                sawData = true;
            } else if (!statement.empty() && IsKeywordCharacter(statement[0])) {
                // Sections of later editions (ANCHOR, REFERENCE, SIGNATURE) hold no instances.
                section = Section::Other;
            } else {
                *error = "malformed file: a section was expected at line " + std::to_string(line);
                return false;
            }
            continue;
        }
        if (statement == "ENDSEC") {
            section = Section::Between;
            continue;
        }
        // Statements of other sections are dropped only after the reader has split them off, so
        // line numbers stay right and a ";" inside their strings does no harm.
        if (section == Section::Other)
            continue;
        StepInstance instance;
        bool complex = false;
        const bool parsed = ParseInstance(statement, &instance, &complex);
        // An instance can parse and still be refused for its string. Without onUnreadable the
        // first such statement ends the scan with an error; with it, the statement is reported and
        // the scan goes on, so one bad instance does not cost the rest of the file.
        if (!parsed || !reader.BadString().empty()) {
            if (!onUnreadable) {
                *error = "malformed entity instance at line " + std::to_string(line);
                return false;
            }
            StepUnreadable unreadable;
            unreadable.id = parsed ? instance.id : LeadingId(statement);
            unreadable.line = line;
            unreadable.reason = parsed ? "its string " + Shortened(reader.BadString()) + " ends inside an escape"
                                       : std::string("it is not an entity instance (#id=TYPE(...);)");
            unreadable.statement = reader.Whole(statement);
            onUnreadable(unreadable);
            continue;
        }
        instance.line = line;
        instance.complex = complex;
        instance.statement = reader.Whole(statement);
        onInstance(instance);
    }
    if (!sawData) {
        *error = "not an IFC file: no data section";
        return false;
    }
    return true;
}

namespace {

// Past the string or comment that starts at `i` of STEP arguments (a string runs to its closing
// quote, a doubled quote being one character of it; a comment to its "*/"), or `i` itself when
// none starts there.
std::size_t SkipStringOrComment(std::string_view arguments, std::size_t i)
{
    if (arguments[i] == '\'') {
        ++i;
        while (i < arguments.size()) {
            if (arguments[i] == '\'') {
                if (i + 1 < arguments.size() && arguments[i + 1] == '\'') {
                    i += 2;
                    continue;
                }
                break;
            }
            ++i;
        }
        // For a string with no closing quote this is one past the size. Callers must compare the
        // result with the size before indexing, as both loops here do.
        return i + 1;
    }
    if (arguments[i] == '/' && i + 1 < arguments.size() && arguments[i + 1] == '*') {
        const std::size_t end = arguments.find("*/", i + 2);
        return end == std::string_view::npos ? arguments.size() : end + 2;
    }
    return i;
}

}  // namespace

// Ids are appended in order of appearance at any nesting depth, repeats included, and what ids
// already holds is kept. "(#12,#7),'#9'" adds 12 and 7; the #9 is text in a string and is passed
// over.
void CollectStepReferences(std::string_view arguments, std::vector<long>* ids)
{
    std::size_t i = 0;
    while (i < arguments.size()) {
        const std::size_t past = SkipStringOrComment(arguments, i);
        if (past != i) {
            i = past;
            continue;
        }
        const char c = arguments[i];
        if (c == '#') {
            long id = 0;
            std::size_t k = i + 1;
            while (k < arguments.size() && arguments[k] >= '0' && arguments[k] <= '9' && id <= 100000000000L) {
                id = id * 10 + (arguments[k] - '0');
                ++k;
            }
            if (k > i + 1)
                ids->push_back(id);
            i = k;
            continue;
        }
        ++i;
    }
}

void StepReferenceDepth::Add(long id, const std::vector<long>& instanceReferences)
{
    // All references lie in one flat vector: those of instance i run from ends[i - 1], or 0 for
    // the first, up to ends[i]. Adding 10 with {20, 30} and then 20 with none makes ends {2, 2}.
    // The three vectors must grow together, with ends pushed after the references are in.
    ids.push_back(id);
    references.insert(references.end(), instanceReferences.begin(), instanceReferences.end());
    ends.push_back(references.size());
}

std::size_t StepReferenceDepth::Longest(long* start) const
{
    std::unordered_map<long, std::size_t> index;
    index.reserve(ids.size());
    // References are ids while the walk works with positions, hence the index. emplace keeps the
    // first position of an id that was added twice.
    for (std::size_t i = 0; i < ids.size(); ++i)
        index.emplace(ids[i], i);
    // depth[i]: the instances in the longest chain from i, 0 while not measured. A depth-first walk
    // with a stack of its own, each instance measured once, after the instances it refers to.
    std::vector<std::size_t> depth(ids.size(), 0);
    std::vector<bool> onPath(ids.size(), false);
    struct Frame {
        std::size_t instance;
        std::size_t next;  // the next of its references to follow, an index into `references`
    };
    // Chains can be as long as the file has instances, so the pending work lives on the heap;
    // recursion of that depth could exhaust the call stack.
    std::vector<Frame> path;
    std::size_t longest = 0;
    *start = 0;
    for (std::size_t root = 0; root < ids.size(); ++root) {
        if (depth[root] != 0)
            continue;
        path.push_back({root, root == 0 ? 0 : ends[root - 1]});
        onPath[root] = true;
        while (!path.empty()) {
            Frame& frame = path.back();
            if (frame.next < ends[frame.instance]) {
                // next moves on before the child is pushed, so this instance resumes with its
                // following reference. The push may reallocate path and leave frame dangling,
                // which is why the loop continues straight after it without using frame again.
                const auto found = index.find(references[frame.next++]);
                // Ids that were not added are ignored, and an instance already on the path is not
                // entered again, so circular references cannot keep the walk going.
                if (found == index.end() || onPath[found->second] || depth[found->second] != 0)
                    continue;
                const std::size_t child = found->second;
                onPath[child] = true;
                path.push_back({child, child == 0 ? 0 : ends[child - 1]});
                continue;
            }
            std::size_t deepest = 0;
            for (std::size_t r = frame.instance == 0 ? 0 : ends[frame.instance - 1]; r < ends[frame.instance]; ++r) {
                const auto found = index.find(references[r]);
                // At this point the references that were followed have been measured. Those still
                // on the path, the instance itself included, close a cycle and add nothing.
                if (found != index.end() && !onPath[found->second])
                    deepest = std::max(deepest, depth[found->second]);
            }
            // The instance counts itself, so a measured depth is at least 1 and 0 can stand for
            // "not measured". For 1 → 2 → 3 the depths are set from the far end: 3 gets 1, 2 gets
            // 2, 1 gets 3, and start ends up as 1.
            depth[frame.instance] = deepest + 1;
            onPath[frame.instance] = false;
            if (depth[frame.instance] > longest) {
                longest = depth[frame.instance];
                *start = ids[frame.instance];
            }
            path.pop_back();
        }
    }
    return longest;
}

// Splits at the commas outside parentheses, strings and comments: "'a,b',(#1,#2),$" gives three
// parts. The parts are views into arguments. A shorter list gives fewer than count, so callers
// have to check the size before indexing.
std::vector<std::string_view> SplitStepArguments(std::string_view arguments, std::size_t count)
{
    std::vector<std::string_view> result;
    std::size_t start = 0;
    int depth = 0;
    std::size_t i = 0;
    // The scan stops once count parts are found, so asking for the first few arguments of a long
    // list does not read the rest of it.
    while (i < arguments.size() && result.size() < count) {
        const std::size_t past = SkipStringOrComment(arguments, i);
        if (past != i) {
            i = past;
            continue;
        }
        const char c = arguments[i];
        if (c == '(') {
            ++depth;
        } else if (c == ')') {
            --depth;
        } else if (c == ',' && depth == 0) {
            result.push_back(Trim(arguments.substr(start, i - start)));
            start = i + 1;
        }
        ++i;
    }
    if (result.size() < count && start <= arguments.size()) {
        const std::string_view last = Trim(arguments.substr(start));
        // The last part has no comma behind it and is added here. Blank arguments give no parts at
        // all, while a blank after a comma counts: "1," gives "1" and an empty part, so positions
        // stay right.
        if (!last.empty() || !result.empty())
            result.push_back(last);
    }
    return result;
}

}  // namespace Emulator::Ifc
