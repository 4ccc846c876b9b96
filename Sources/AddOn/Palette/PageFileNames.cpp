// File names that the page supplies.
#include "PageFileNames.hpp"

#include <string>

// Treats a page's name in two ways: "a/b" is rewritten to "a_b" or refused, while ".." is only
// ever refused.
GS::UniString SingleFileName(const GS::UniString& text)
{
    GS::UniString single = text;
    single.ReplaceAll("/", "_");
    return single;
}

bool IsUsableFileName(const GS::UniString& name)
{
    return !name.IsEmpty() && name != "." && name != ".." && !name.Contains("/") &&
           !name.Contains(GS::UniString(std::u16string(1, u'\0')));
}
