// GS::UniString: UTF-16 text, held as bytes while it is all ASCII, with a hand-written UTF-8 codec,
// search, substrings and case change.
#include "GSRoot.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string_view>
#include <type_traits>

#include "Text/Utf8.hpp"

namespace GS {

namespace {

// Stores a text in one of two forms, bytes when every unit is ASCII and UTF-16 units otherwise,
// and decides the form from the content wherever a text is built or rewritten. That rule lets
// searches answer at once when a wide text is sought in an ASCII one, and lets appending to a wide
// text skip a new check. UTF-8 is decoded on the way in and encoded on the way out. Lengths and
// positions count UTF-16 units in both forms.
constexpr char16_t ReplacementCharacter = 0xFFFD;

bool IsContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// Above U+FFFF a code point becomes a surrogate pair. For U+1F600 the rest is 0xF600: its upper
// bits, 0x3D, give 0xD83D and its lower ten, 0x200, give 0xDE00.
void AppendCodePoint(std::u16string* units, char32_t codePoint)
{
    if (codePoint < 0x10000) {
        units->push_back(char16_t(codePoint));
    } else {
        codePoint -= 0x10000;
        units->push_back(char16_t(0xD800 + (codePoint >> 10)));
        units->push_back(char16_t(0xDC00 + (codePoint & 0x3FF)));
    }
}

// Each malformed sequence becomes one U+FFFD: a bad lead byte, a truncated sequence (up to the
// first byte that does not continue it), an overlong form, a surrogate or a value above U+10FFFF.
std::u16string DecodeUtf8(const char* text, std::size_t size)
{
    std::u16string units;
    // Enough for any input: no sequence yields more units than it has bytes, as even four bytes
    // give at most two.
    units.reserve(size);
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    std::size_t i = 0;
    while (i < size) {
        unsigned char lead = bytes[i];
        if (lead < 0x80) {
            units.push_back(char16_t(lead));
            ++i;
            continue;
        }
        std::size_t length = 0;
        char32_t codePoint = 0;
        // The smallest code point that needs this length. A smaller result is an overlong form: C0
        // 80 decodes to 0, below 0x80, and is rejected.
        char32_t minimum = 0;
        if ((lead & 0xE0) == 0xC0) {
            length = 2;
            codePoint = lead & 0x1F;
            minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            codePoint = lead & 0x0F;
            minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            codePoint = lead & 0x07;
            minimum = 0x10000;
        } else {
            // A stray continuation byte or a byte from F8 up: skip just this one, so that decoding
            // resumes at the next.
            units.push_back(ReplacementCharacter);
            ++i;
            continue;
        }
        std::size_t consumed = 1;
        // The byte that breaks a sequence is not consumed, as it may start a character of its own:
        // E2 82 41 gives one U+FFFD and then "A".
        while (consumed < length && i + consumed < size && IsContinuation(bytes[i + consumed])) {
            codePoint = (codePoint << 6) | (bytes[i + consumed] & 0x3F);
            ++consumed;
        }
        i += consumed;
        // The upper bound is needed because the leads F5 to F7 pass the bit test above but lie
        // beyond U+10FFFF.
        bool valid = consumed == length && codePoint >= minimum && codePoint <= 0x10FFFF &&
                     !(codePoint >= 0xD800 && codePoint <= 0xDFFF);
        if (valid)
            AppendCodePoint(&units, codePoint);
        else
            units.push_back(ReplacementCharacter);
    }
    return units;
}

// Lone surrogates cannot be written as UTF-8, so they come out as U+FFFD.
std::string EncodeUtf8(const std::u16string& units)
{
    std::string text;
    text.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        char16_t unit = units[i];
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
                // The reverse of AppendCodePoint: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200
                // = 0x1F600. The extra step of i then skips the low half, which would otherwise
                // come out as U+FFFD.
                char32_t codePoint = 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(units[i + 1]) - 0xDC00);
                Utf8::Append(&text, codePoint);
                ++i;
            } else {
                Utf8::Append(&text, ReplacementCharacter);
            }
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            Utf8::Append(&text, ReplacementCharacter);
        } else {
            Utf8::Append(&text, unit);
        }
    }
    return text;
}

bool IsAscii(const char* bytes, std::size_t size)
{
    // Eight bytes at a time: an IFC file of tens of megabytes is looked at once on its way in.
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        // Copying into a word works at any alignment of the text. The mask tests the top bit of
        // all eight bytes together.
        std::memcpy(&word, bytes + i, 8);
        if ((word & 0x8080808080808080ull) != 0)
            return false;
    }
    for (; i < size; ++i) {
        if ((static_cast<unsigned char>(bytes[i]) & 0x80) != 0)
            return false;
    }
    return true;
}

bool IsAscii(const std::u16string& units)
{
    return std::all_of(units.begin(), units.end(), [](char16_t unit) { return unit < 0x80; });
}

std::u16string Widened(const std::string& ascii)
{
    return std::u16string(ascii.begin(), ascii.end());
}

// Each unit of a text, whichever form holds it.
template <typename Units>
char16_t UnitAt(const Units& units, std::size_t index)
{
    // Without the unsigned step a signed char above 0x7F would be sign-extended, 0xE9 to 0xFFE9.
    return char16_t(static_cast<std::make_unsigned_t<typename Units::value_type>>(units[index]));
}

// The units of `part` at `offset` of `whole` (whose length is enough).
template <typename Whole, typename Part>
bool HoldsAt(const Whole& whole, std::size_t offset, const Part& part)
{
    for (std::size_t i = 0; i < part.size(); ++i) {
        if (UnitAt(whole, offset + i) != UnitAt(part, i))
            return false;
    }
    return true;
}

template <typename Left, typename Right>
bool UnitsBefore(const Left& left, const Right& right)
{
    // The first differing unit decides; if there is none, the shorter text comes first, "ab"
    // before "abc". This is the order of UTF-16 units, not of code points: U+1F600 starts with
    // 0xD83D and so sorts before U+FFFD.
    const std::size_t common = std::min(left.size(), right.size());
    for (std::size_t i = 0; i < common; ++i) {
        if (UnitAt(left, i) != UnitAt(right, i))
            return UnitAt(left, i) < UnitAt(right, i);
    }
    return left.size() < right.size();
}

// The one form a text has: a UTF-16 text of ASCII units is held as bytes.
std::variant<std::string, std::u16string> Canonical(std::u16string units)
{
    // Narrowing loses nothing here, since each unit is below 0x80.
    if (IsAscii(units))
        return std::string(units.begin(), units.end());
    return units;
}

std::variant<std::string, std::u16string> FromUtf8(const char* bytes, std::size_t size)
{
    // Any byte beyond ASCII decodes to a unit beyond ASCII (U+FFFD at worst): the form is right.
    if (IsAscii(bytes, size))
        return std::string(bytes, size);
    return DecodeUtf8(bytes, size);
}

template <typename Text>
USize ReplaceIn(Text* units, const Text& what, const Text& with)
{
    USize count = 0;
    Text result;
    std::size_t start = 0;
    // The search goes on behind each match, so inserted text is not searched again: replacing "aa"
    // by "b" in "aaa" gives "ba" and a count of 1. An empty `what` would match at the same place
    // forever, so the caller must exclude it.
    for (std::size_t found = units->find(what); found != Text::npos; found = units->find(what, start)) {
        result.append(*units, start, found - start);
        result += with;
        start = found + what.size();
        ++count;
    }
    if (count == 0)
        return 0;
    result.append(*units, start, Text::npos);
    *units = std::move(result);
    return count;
}

// Changes the ASCII letters from `first` to `last` by `shift`; every other unit stays, and so does
// the text's form.
template <typename Units>
void ShiftLetters(Units& units, char first, char last, int shift)
{
    using Unit = typename Units::value_type;
    for (Unit& unit : units) {
        if (unit >= Unit(first) && unit <= Unit(last))
            unit = Unit(int(unit) + shift);
    }
}

}  // namespace

// A null pointer gives an empty text. The character code is ignored: the bytes are read as UTF-8
// whatever is passed.
UniString::UniString(const char* utf8, GSCharCode)
    : text(utf8 ? FromUtf8(utf8, std::strlen(utf8)) : std::variant<std::string, std::u16string>())
{
}

UniString::UniString(const std::string& utf8, GSCharCode) : text(FromUtf8(utf8.data(), utf8.size())) {}

UniString::UniString(std::string&& utf8, GSCharCode)
{
    // An ASCII text takes over the caller's buffer instead of copying it.
    if (IsAscii(utf8.data(), utf8.size()))
        text = std::move(utf8);
    else
        text = DecodeUtf8(utf8.data(), utf8.size());
}

UniString::UniString(const char16_t* utf16) : text(Canonical(utf16 ? utf16 : u"")) {}

UniString::UniString(std::u16string utf16) : text(Canonical(std::move(utf16))) {}

std::string UniString::ToUtf8() const
{
    if (const std::string* ascii = GetAscii())
        return *ascii;
    return EncodeUtf8(*GetWide());
}

std::u16string UniString::ToUtf16() const
{
    if (const std::string* ascii = GetAscii())
        return Widened(*ascii);
    return *GetWide();
}

USize UniString::GetLength() const
{
    const std::string* ascii = GetAscii();
    // A character beyond U+FFFF counts as two here.
    return USize(ascii ? ascii->size() : GetWide()->size());
}

char16_t UniString::operator[](UIndex index) const
{
    if (index >= GetLength())
        throw IndexOutOfRangeException();
    const std::string* ascii = GetAscii();
    return ascii ? UnitAt(*ascii, index) : (*GetWide())[index];
}

UniString& UniString::Append(const UniString& other)
{
    std::string* ascii = std::get_if<std::string>(&text);
    const std::string* otherAscii = other.GetAscii();
    if (ascii && otherAscii) {
        *ascii += *otherAscii;
    } else if (ascii) {
        // A unit beyond ASCII joins the text: it is held as UTF-16 from now on.
        text = Widened(*ascii) + *other.GetWide();
    } else {
        // The text already holds a unit beyond ASCII, so it stays wide whatever is added.
        std::u16string& units = std::get<std::u16string>(text);
        if (otherAscii)
            units.append(otherAscii->begin(), otherAscii->end());
        else
            units += *other.GetWide();
    }
    return *this;
}

UIndex UniString::FindFirst(const UniString& what, UIndex from) const
{
    // A start equal to the length is allowed, and an empty text is found there. When both texts
    // are not ASCII-only, or just this one is not, the search runs on UTF-16 units.
    if (from > GetLength())
        return MaxUIndex;
    const std::string* ascii = GetAscii();
    const std::string* whatAscii = what.GetAscii();
    std::size_t position = std::string::npos;
    if (ascii && whatAscii)
        position = ascii->find(*whatAscii, from);
    else if (!ascii)
        position = GetWide()->find(whatAscii ? Widened(*whatAscii) : *what.GetWide(), from);
    // A text beyond ASCII never occurs in an ASCII one.
    return position == std::string::npos ? MaxUIndex : UIndex(position);
}

UIndex UniString::FindLast(const UniString& what) const
{
    const std::string* ascii = GetAscii();
    const std::string* whatAscii = what.GetAscii();
    std::size_t position = std::string::npos;
    if (ascii && whatAscii)
        position = ascii->rfind(*whatAscii);
    else if (!ascii)
        position = GetWide()->rfind(whatAscii ? Widened(*whatAscii) : *what.GetWide());
    return position == std::string::npos ? MaxUIndex : UIndex(position);
}

bool UniString::BeginsWith(const UniString& prefix) const
{
    // HoldsAt does no bounds check of its own and relies on this one.
    if (prefix.GetLength() > GetLength())
        return false;
    // The nested visits cover each pairing of the two forms, comparing unit by unit without
    // converting either text.
    return std::visit(
        [&](const auto& units) {
            return std::visit([&](const auto& prefixUnits) { return HoldsAt(units, 0, prefixUnits); }, prefix.text);
        },
        text);
}

bool UniString::EndsWith(const UniString& suffix) const
{
    if (suffix.GetLength() > GetLength())
        return false;
    // The check above keeps this unsigned subtraction from wrapping.
    const std::size_t offset = GetLength() - suffix.GetLength();
    return std::visit(
        [&](const auto& units) {
            return std::visit([&](const auto& suffixUnits) { return HoldsAt(units, offset, suffixUnits); },
                              suffix.text);
        },
        text);
}

UniString UniString::GetSubstring(UIndex from, USize length) const
{
    // This also keeps substr from throwing on a start beyond the end. A length that is too large
    // is cut to what remains.
    if (from >= GetLength())
        return UniString();
    if (const std::string* ascii = GetAscii())
        return UniString(ascii->substr(from, length));
    // The constructor picks the form anew, as a part of a wide text may be all ASCII. A cut
    // between two surrogates leaves a lone one, which ToUtf8 writes as U+FFFD.
    return UniString(GetWide()->substr(from, length));
}

UniString UniString::GetSuffix(USize length) const
{
    if (length >= GetLength())
        return *this;
    return GetSubstring(GetLength() - length, length);
}

USize UniString::ReplaceAll(const UniString& what, const UniString& with)
{
    if (what.IsEmpty())
        return 0;
    std::string* ascii = std::get_if<std::string>(&text);
    if (ascii && what.GetAscii() && with.GetAscii())
        return ReplaceIn(ascii, *what.GetAscii(), *with.GetAscii());
    // A text beyond ASCII is not found in an ASCII one.
    if (ascii && !what.GetAscii())
        return 0;
    // The forms differ or are both wide, so the work is done in UTF-16.
    std::u16string units = ToUtf16();
    const USize count = ReplaceIn(&units, what.ToUtf16(), with.ToUtf16());
    // The replacement may have removed the last unit beyond ASCII, in which case the text returns
    // to bytes.
    if (count > 0)
        text = Canonical(std::move(units));
    return count;
}

UniString UniString::ToLowerCase() const
{
    UniString result = *this;
    // Only A to Z change: "É" stays as it is, and the length is kept.
    std::visit([](auto& units) { ShiftLetters(units, 'A', 'Z', 'a' - 'A'); }, result.text);
    return result;
}

UniString UniString::ToUpperCase() const
{
    UniString result = *this;
    std::visit([](auto& units) { ShiftLetters(units, 'a', 'z', 'A' - 'a'); }, result.text);
    return result;
}

bool UniString::operator<(const UniString& other) const
{
    return std::visit(
        [&](const auto& left) {
            return std::visit([&](const auto& right) { return UnitsBefore(left, right); }, other.text);
        },
        text);
}

std::size_t UniString::GetHashValue() const
{
    if (const std::u16string* wide = GetWide())
        return std::hash<std::u16string>()(*wide);
    // The same value as for the UTF-16 units, which hash tables of either form rely on.
    const std::string& ascii = *GetAscii();
    char16_t buffer[128];
    // Up to 128 units are widened on the stack, without an allocation. The standard library gives
    // a string view the same hash as a string of equal content, so both branches agree.
    if (ascii.size() <= std::size(buffer)) {
        std::copy(ascii.begin(), ascii.end(), buffer);
        return std::hash<std::u16string_view>()(std::u16string_view(buffer, ascii.size()));
    }
    return std::hash<std::u16string>()(Widened(ascii));
}

}  // namespace GS
