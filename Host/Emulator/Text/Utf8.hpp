// UTF-8 both ways for every part of the emulator: the frameworks' texts, the drawing engine's labels
// and the IFC library's STEP strings. Header only, so that the drawing and IFC libraries, which
// know nothing of the emulator's types, can use it from the include path they already have.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Utf8 {

constexpr char32_t Replacement = 0xFFFD;

inline bool IsScalarValue(char32_t c)
{
    return c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
}

// Appends c as UTF-8; a surrogate or a value above U+10FFFF, which UTF-8 cannot carry, as U+FFFD.
inline void Append(std::string* out, char32_t c)
{
    if (!IsScalarValue(c))
        c = Replacement;
    if (c < 0x80) {
        out->push_back(char(c));
    } else if (c < 0x800) {
        out->push_back(char(0xC0 | (c >> 6)));
        out->push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out->push_back(char(0xE0 | (c >> 12)));
        out->push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out->push_back(char(0x80 | (c & 0x3F)));
    } else {
        out->push_back(char(0xF0 | (c >> 18)));
        out->push_back(char(0x80 | ((c >> 12) & 0x3F)));
        out->push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out->push_back(char(0x80 | (c & 0x3F)));
    }
}

// The well-formed sequence at text[i]: its code point and length, or false for anything else (a
// bad lead byte, a truncated sequence, an overlong form, a surrogate, a value above U+10FFFF).
inline bool Read(std::string_view text, std::size_t i, char32_t* c, std::size_t* length)
{
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    std::size_t count = 0;
    char32_t value = 0;
    if (lead < 0x80) {
        *c = lead;
        *length = 1;
        return true;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        count = 1;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        count = 2;
        value = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        count = 3;
        value = lead & 0x07;
    } else {
        return false;
    }
    if (i + count >= text.size())
        return false;
    for (std::size_t k = 1; k <= count; ++k) {
        const unsigned char next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80)
            return false;
        value = (value << 6) | (next & 0x3F);
    }
    const char32_t smallest[] = {0, 0x80, 0x800, 0x10000};
    if (value < smallest[count] || !IsScalarValue(value))
        return false;
    *c = value;
    *length = count + 1;
    return true;
}

}  // namespace Utf8
