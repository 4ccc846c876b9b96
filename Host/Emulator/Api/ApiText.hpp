// Helpers of the add-on interface implementation: readable argument texts for the call log and
// write access to host state that the public emulator API only shows.
#pragma once

#include "Emulator.hpp"

#include <string>

namespace Emulator {

// 'GP3D' and the like as their four characters.
inline std::string CodeText(GSType code)
{
    std::string text(4, ' ');
    for (int i = 0; i < 4; ++i)
        text[std::size_t(i)] = char((code >> (8 * (3 - i))) & 0xFF);
    return text;
}

inline std::string GuidText(const API_Guid& guid)
{
    return APIGuidToString(guid).ToUtf8();
}

inline std::string PointerText(const void* pointer)
{
    return pointer == nullptr ? "null" : "set";
}

// The registrations belong to the host object, which is never const; tests only read them.
inline std::vector<RegisteredPalette>& RegisteredPalettesOf(Host& host)
{
    return const_cast<std::vector<RegisteredPalette>&>(host.GetRegisteredPalettes());
}

}  // namespace Emulator
