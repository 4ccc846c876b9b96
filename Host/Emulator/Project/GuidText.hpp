// The text form in which the project file writes a GUID, checked the same way by each of its
// readers (elements, properties, publisher sets).
#pragma once

#include <cctype>
#include <cstddef>
#include <string>

namespace Emulator {

// Exactly 8-4-4-4-12 hexadecimal digits, the form the file is written in: no braces, no spaces.
inline bool IsGuidText(const std::string& text)
{
    if (text.size() != 36)
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i])))
            return false;
    }
    return true;
}

}  // namespace Emulator
