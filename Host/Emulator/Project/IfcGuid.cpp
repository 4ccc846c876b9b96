// The IFC GlobalId text of a GUID: the GUID's 128 bits, read in the order of its 8-4-4-4-12 text,
// written as 22 digits of base 64 (the first digit carries only the top two bits).
#include "Project/Project.hpp"

#include <cstdint>

namespace Emulator {

namespace {

constexpr char Alphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_$";
constexpr std::size_t IfcGuidLength = 22;

// The 128-bit number as two 64-bit halves, most significant first.
struct UInt128 {
    std::uint64_t high = 0;
    std::uint64_t low = 0;
};

UInt128 ToNumber(const API_Guid& guid)
{
    UInt128 number;
    number.high = (std::uint64_t(guid.time_low) << 32) | (std::uint64_t(guid.time_mid) << 16) |
                  std::uint64_t(guid.time_hi_and_version);
    number.low = (std::uint64_t(guid.clock_seq_hi_and_reserved) << 56) | (std::uint64_t(guid.clock_seq_low) << 48);
    for (int i = 0; i < 6; ++i)
        number.low |= std::uint64_t(guid.node[i]) << (40 - 8 * i);
    return number;
}

API_Guid FromNumber(const UInt128& number)
{
    API_Guid guid;
    guid.time_low = UInt32(number.high >> 32);
    guid.time_mid = UInt16(number.high >> 16);
    guid.time_hi_and_version = UInt16(number.high);
    guid.clock_seq_hi_and_reserved = UInt8(number.low >> 56);
    guid.clock_seq_low = UInt8(number.low >> 48);
    for (int i = 0; i < 6; ++i)
        guid.node[i] = UInt8(number.low >> (40 - 8 * i));
    return guid;
}

int DigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'Z')
        return 10 + (c - 'A');
    if (c >= 'a' && c <= 'z')
        return 36 + (c - 'a');
    if (c == '_')
        return 62;
    if (c == '$')
        return 63;
    return -1;
}

}  // namespace

std::string IfcGuidFromGuid(const API_Guid& guid)
{
    UInt128 number = ToNumber(guid);
    std::string text(IfcGuidLength, '0');
    for (std::size_t i = IfcGuidLength; i-- > 0;) {
        text[i] = Alphabet[number.low & 63u];
        number.low = (number.low >> 6) | (number.high << 58);
        number.high >>= 6;
    }
    return text;
}

bool GuidFromIfcGuid(const std::string& text, API_Guid* guid)
{
    if (text.size() != IfcGuidLength)
        return false;
    UInt128 number;
    for (std::size_t i = 0; i < IfcGuidLength; ++i) {
        const int value = DigitValue(text[i]);
        // The first digit holds only the two bits above the other 21 digits' 126.
        if (value < 0 || (i == 0 && value > 3))
            return false;
        number.high = (number.high << 6) | (number.low >> 58);
        number.low = (number.low << 6) | std::uint64_t(value);
    }
    if (guid != nullptr)
        *guid = FromNumber(number);
    return true;
}

}  // namespace Emulator
