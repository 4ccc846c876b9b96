// Inside the drawing engine: label texts as the writers put them into files.
#pragma once

#include <string>

namespace Drawing::Detail {

// The label's characters: invalid UTF-8 (stray bytes, overlong forms, surrogates) as U+FFFD,
// control characters as spaces, spaces at both ends removed.
std::u32string LabelCharacters(const std::string& label);
// The same, as UTF-8.
std::string CleanLabel(const std::string& label);

}  // namespace Drawing::Detail
