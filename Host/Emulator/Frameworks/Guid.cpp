// GS::Guid and the add-on interface's API_Guid helpers: text form, parsing, generation, ordering.
#include "APIdefs.hpp"
#include "Text/Hex.hpp"

#include <cstring>
#include <random>

namespace GS {

namespace {

// Digits of the text form in the order they are written; each pair is one byte of the memory
// order given by the index (the first three fields are stored little-endian).
constexpr int ByteOfDigitPair[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
constexpr int GroupLengths[5] = {8, 4, 4, 4, 12};

bool ParseGuidText(const char* text, Guid::Bytes* bytes)
{
    if (text == nullptr)
        return false;
    std::size_t length = std::strlen(text);
    if (length == 38 && text[0] == '{' && text[37] == '}') {
        ++text;
        length = 36;
    }
    if (length != 36)
        return false;
    Guid::Bytes parsed;
    int pair = 0;
    std::size_t position = 0;
    for (int group = 0; group < 5; ++group) {
        if (group > 0 && text[position++] != '-')
            return false;
        for (int digit = 0; digit < GroupLengths[group]; digit += 2) {
            int high = Hex::DigitValue(text[position]);
            int low = Hex::DigitValue(text[position + 1]);
            if (high < 0 || low < 0)
                return false;
            parsed.data[ByteOfDigitPair[pair++]] = UInt8(high * 16 + low);
            position += 2;
        }
    }
    *bytes = parsed;
    return true;
}

std::string FormatGuidBytes(const UInt8* data)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(36);
    int pair = 0;
    for (int group = 0; group < 5; ++group) {
        if (group > 0)
            text.push_back('-');
        for (int digit = 0; digit < GroupLengths[group]; digit += 2) {
            UInt8 byte = data[ByteOfDigitPair[pair++]];
            text.push_back(digits[byte >> 4]);
            text.push_back(digits[byte & 0x0F]);
        }
    }
    return text;
}

}  // namespace

GSErrCode Guid::ConvertFromString(const char* text)
{
    return ParseGuidText(text, &bytes) ? NoError : Error;
}

UniString Guid::ToUniString() const
{
    return UniString(FormatGuidBytes(bytes.data));
}

bool Guid::IsNull() const
{
    for (UInt8 byte : bytes.data) {
        if (byte != 0)
            return false;
    }
    return true;
}

Guid Guid::Generate()
{
    // One generator per thread: random_device alone can be slow, and sharing one needs a lock.
    thread_local std::mt19937_64 generator([] {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device(), device(), device(), device(), device()};
        return std::mt19937_64(seed);
    }());
    Bytes bytes;
    UInt64 first = generator();
    UInt64 second = generator();
    std::memcpy(bytes.data, &first, 8);
    std::memcpy(bytes.data + 8, &second, 8);
    // Version 4 in the high nibble of the third field (stored little-endian), RFC 4122 variant.
    bytes.data[7] = UInt8((bytes.data[7] & 0x0F) | 0x40);
    bytes.data[8] = UInt8((bytes.data[8] & 0x3F) | 0x80);
    Guid guid;
    guid.SetBytes(bytes);
    return guid;
}

bool Guid::operator==(const Guid& other) const
{
    return std::memcmp(bytes.data, other.bytes.data, sizeof(bytes.data)) == 0;
}

}  // namespace GS

// ---- API_Guid -------------------------------------------------------------------------------

namespace {

// API_Guid and GS::Guid share the 16-byte memory layout; copying the bytes converts both ways on
// this (little-endian) machine.
static_assert(sizeof(GS::Guid::Bytes) == sizeof(API_Guid), "same size");

GS::Guid::Bytes BytesOf(const API_Guid& guid)
{
    GS::Guid::Bytes bytes;
    std::memcpy(bytes.data, &guid, sizeof(bytes.data));
    return bytes;
}

}  // namespace

const API_Guid APINULLGuid = {};

bool API_Guid::operator==(const API_Guid& other) const
{
    return std::memcmp(this, &other, sizeof(API_Guid)) == 0;
}

bool API_Guid::operator<(const API_Guid& other) const
{
    return std::memcmp(this, &other, sizeof(API_Guid)) < 0;
}

API_Guid GSGuid2APIGuid(const GS::Guid& guid)
{
    API_Guid result;
    std::memcpy(&result, guid.GetBytes().data, sizeof(API_Guid));
    return result;
}

GS::Guid APIGuid2GSGuid(const API_Guid& guid)
{
    GS::Guid result;
    result.SetBytes(BytesOf(guid));
    return result;
}

GS::UniString APIGuidToString(const API_Guid& guid)
{
    return APIGuid2GSGuid(guid).ToUniString();
}

// A text that is not a GUID gives the null GUID.
API_Guid APIGuidFromString(const char* text)
{
    GS::Guid guid;
    if (guid.ConvertFromString(text) != NoError)
        return APINULLGuid;
    return GSGuid2APIGuid(guid);
}

std::size_t std::hash<API_Guid>::operator()(const API_Guid& guid) const
{
    UInt64 halves[2];
    std::memcpy(halves, &guid, sizeof(halves));
    return std::hash<UInt64>()(halves[0] ^ (halves[1] * 0x9E3779B97F4A7C15ull));
}
