// Label texts: UTF-8 decoded strictly, so that no writer receives text it cannot take.
#include "Drawing/Labels.hpp"

#include "Text/Utf8.hpp"

namespace Drawing::Detail {

namespace {

bool IsControl(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0x2028 || c == 0x2029;
}

// The character starting at text[*i], advancing *i past it; a malformed sequence gives U+FFFD
// and is skipped one byte at a time, as decoders commonly do.
char32_t Next(const std::string& text, std::size_t* i)
{
    char32_t c = 0;
    std::size_t length = 1;
    if (!Utf8::Read(text, *i, &c, &length))
        c = Utf8::Replacement;
    *i += length;
    return c;
}

}  // namespace

std::u32string LabelCharacters(const std::string& label)
{
    std::u32string characters;
    for (std::size_t i = 0; i < label.size();) {
        const char32_t c = Next(label, &i);
        characters.push_back(IsControl(c) ? U' ' : c);
    }
    const std::size_t first = characters.find_first_not_of(U' ');
    if (first == std::u32string::npos)
        return std::u32string();
    return characters.substr(first, characters.find_last_not_of(U' ') - first + 1);
}

std::string CleanLabel(const std::string& label)
{
    std::string text;
    for (char32_t c : LabelCharacters(label))
        Utf8::Append(&text, c);
    return text;
}

}  // namespace Drawing::Detail
