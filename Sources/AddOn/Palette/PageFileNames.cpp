// File names that the page supplies.
#include "PageFileNames.hpp"

GS::UniString SingleFileName(const GS::UniString& name)
{
    GS::UniString single = name;
    single.ReplaceAll("/", "_");
    return single;
}

bool IsUsableFileName(const GS::UniString& name)
{
    return !name.IsEmpty() && name != "." && name != "..";
}
