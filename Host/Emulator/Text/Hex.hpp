// Hexadecimal digits, read the same way by every part of the emulator (GUID texts, percent-encoded
// file locations, STEP strings). Header only, as Text/Utf8.hpp.
#pragma once

namespace Hex {

// The value of the digit c in either case, or -1 when c is none.
inline int DigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace Hex
