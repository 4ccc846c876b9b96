// Label texts: UTF-8 decoded strictly, so that no writer receives text it cannot take.
#include "Drawing/Labels.hpp"

namespace Drawing::Detail {

namespace {

constexpr char32_t Replacement = 0xFFFD;

bool IsControl(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0x2028 || c == 0x2029;
}

// The character starting at text[*i], advancing *i past it; a malformed sequence gives U+FFFD
// and is skipped one byte at a time, as decoders commonly do.
char32_t Next(const std::string& text, std::size_t* i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(*i);
    int length = 0;
    char32_t c = 0;
    char32_t least = 0;
    if (lead < 0x80) {
        ++*i;
        return lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, c = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, c = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, c = lead & 0x07, least = 0x10000;
    } else {
        ++*i;
        return Replacement;
    }
    if (*i + length > text.size()) {
        ++*i;
        return Replacement;
    }
    for (int k = 1; k < length; ++k) {
        const unsigned char next = byte(*i + k);
        if ((next & 0xC0) != 0x80) {
            ++*i;
            return Replacement;
        }
        c = (c << 6) | (next & 0x3F);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++*i;
        return Replacement;
    }
    *i += length;
    return c;
}

void Append(std::string* out, char32_t c)
{
    if (c < 0x80) {
        out->push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out->push_back(static_cast<char>(0xC0 | (c >> 6)));
        out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out->push_back(static_cast<char>(0xE0 | (c >> 12)));
        out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out->push_back(static_cast<char>(0xF0 | (c >> 18)));
        out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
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
        Append(&text, c);
    return text;
}

}  // namespace Drawing::Detail
