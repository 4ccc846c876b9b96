// The one nesting limit of the host's readers of page values and JSON texts. Every reader that
// builds a tree (script values from the page or the console, the JSON framework, project files)
// refuses input nested deeper, so that no reader recurses further than a small, fixed depth: far
// below what the smallest thread stack holds, also in the sanitizer builds. Header only, as
// Text/Utf8.hpp: the floor below every reader, project files included.
#pragma once

#include <cstddef>
#include <string>

namespace Emulator {

// Arrays and objects inside one another: a scalar has depth 0, [] depth 1, [[1]] depth 2.
constexpr int MaxNestingDepth = 100;

// The error text for a value nested deeper than MaxNestingDepth; `what` names it ("The argument").
inline std::string NestingTooDeepText(const std::string& what)
{
    return what + " is nested too deeply (more than " + std::to_string(MaxNestingDepth) + " levels).";
}

// True when arrays and objects in the JSON text nest deeper than `limit`, found in one pass without
// recursion before any parser builds a tree (texts inside strings do not count). Malformed text
// is left to the parser to refuse.
inline bool JSONNestsDeeperThan(const std::string& text, int limit = MaxNestingDepth)
{
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;  // the escaped character is no quotation mark
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit)
                return true;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return false;
}

}  // namespace Emulator
