// GS::UniString: UTF-16 text with a hand-written UTF-8 codec, search, substrings and case change.
#include "GSRoot.hpp"

#include <cstring>

#include "Text/Utf8.hpp"

namespace GS {

namespace {

constexpr char16_t ReplacementCharacter = 0xFFFD;

bool IsContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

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
            units.push_back(ReplacementCharacter);
            ++i;
            continue;
        }
        std::size_t consumed = 1;
        while (consumed < length && i + consumed < size && IsContinuation(bytes[i + consumed])) {
            codePoint = (codePoint << 6) | (bytes[i + consumed] & 0x3F);
            ++consumed;
        }
        i += consumed;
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

}  // namespace

UniString::UniString(const char* utf8, GSCharCode) : units(utf8 ? DecodeUtf8(utf8, std::strlen(utf8)) : u"") {}

UniString::UniString(const std::string& utf8, GSCharCode) : units(DecodeUtf8(utf8.data(), utf8.size())) {}

UniString::UniString(const char16_t* utf16) : units(utf16 ? utf16 : u"") {}

std::string UniString::ToUtf8() const
{
    return EncodeUtf8(units);
}

char16_t UniString::operator[](UIndex index) const
{
    if (index >= units.size())
        throw IndexOutOfRangeException();
    return units[index];
}

UIndex UniString::FindFirst(const UniString& what, UIndex from) const
{
    if (from > units.size())
        return MaxUIndex;
    std::size_t position = units.find(what.units, from);
    return position == std::u16string::npos ? MaxUIndex : UIndex(position);
}

UIndex UniString::FindLast(const UniString& what) const
{
    std::size_t position = units.rfind(what.units);
    return position == std::u16string::npos ? MaxUIndex : UIndex(position);
}

bool UniString::BeginsWith(const UniString& prefix) const
{
    return units.size() >= prefix.units.size() && units.compare(0, prefix.units.size(), prefix.units) == 0;
}

bool UniString::EndsWith(const UniString& suffix) const
{
    return units.size() >= suffix.units.size() &&
           units.compare(units.size() - suffix.units.size(), suffix.units.size(), suffix.units) == 0;
}

UniString UniString::GetSubstring(UIndex from, USize length) const
{
    if (from >= units.size())
        return UniString();
    return UniString(units.substr(from, length));
}

UniString UniString::GetSuffix(USize length) const
{
    if (length >= units.size())
        return *this;
    return UniString(units.substr(units.size() - length));
}

USize UniString::ReplaceAll(const UniString& what, const UniString& with)
{
    if (what.units.empty())
        return 0;
    USize count = 0;
    std::u16string result;
    std::size_t start = 0;
    for (std::size_t found = units.find(what.units); found != std::u16string::npos;
         found = units.find(what.units, start)) {
        result.append(units, start, found - start);
        result += with.units;
        start = found + what.units.size();
        ++count;
    }
    if (count == 0)
        return 0;
    result.append(units, start, std::u16string::npos);
    units = std::move(result);
    return count;
}

UniString UniString::ToLowerCase() const
{
    std::u16string result = units;
    for (char16_t& unit : result) {
        if (unit >= u'A' && unit <= u'Z')
            unit = char16_t(unit - u'A' + u'a');
    }
    return UniString(std::move(result));
}

UniString UniString::ToUpperCase() const
{
    std::u16string result = units;
    for (char16_t& unit : result) {
        if (unit >= u'a' && unit <= u'z')
            unit = char16_t(unit - u'a' + u'A');
    }
    return UniString(std::move(result));
}

}  // namespace GS
