// GS::valuetostr and ValueToUniString: number texts that read back exactly and are JSON numbers.
#include "GSRoot.hpp"

#include <charconv>
#include <cmath>
#include <cstring>

namespace GS {

namespace {

template <typename T>
bool WriteNumber(T value, char* buffer, USize bufferSize)
{
    if (buffer == nullptr || bufferSize == 0)
        return false;
    buffer[0] = '\0';
    // Leave room for the terminating zero.
    auto result = std::to_chars(buffer, buffer + bufferSize - 1, value);
    if (result.ec != std::errc()) {
        buffer[0] = '\0';
        return false;
    }
    *result.ptr = '\0';
    return true;
}

}  // namespace

// std::to_chars without a format gives the shortest text that reads back as the same double;
// it uses an exponent only where that is shorter ("1e-300"), which is still a JSON number.
bool valuetostr(double value, char* buffer, USize bufferSize)
{
    if (!std::isfinite(value)) {
        if (buffer != nullptr && bufferSize > 0)
            buffer[0] = '\0';
        return false;
    }
    return WriteNumber(value, buffer, bufferSize);
}

bool valuetostr(Int64 value, char* buffer, USize bufferSize)
{
    return WriteNumber(value, buffer, bufferSize);
}

UniString ValueToUniString(double value)
{
    char buffer[64];
    if (!valuetostr(value, buffer, sizeof(buffer)))
        return UniString();
    return UniString(buffer);
}

UniString ValueToUniString(Int64 value)
{
    char buffer[32];
    valuetostr(value, buffer, sizeof(buffer));
    return UniString(buffer);
}

}  // namespace GS
