// The one rule for a text from the page used as one file name inside a folder of the add-on.
#include "Palette/PageFileNames.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

GS::UniString WithZero(const std::u16string& before, const std::u16string& after)
{
    // The zero is added as a string of explicit length 1, because a literal read through a pointer
    // would end at it.
    return GS::UniString(before + std::u16string(1, u'\0') + after);
}

TEST(PageFileNames, ASlashBecomesAnUnderscore)
{
    EXPECT_EQ(SingleFileName("plans/2024/ground floor").ToUtf8(), "plans_2024_ground floor");
    // The dots stay: without the slash, ".._up" is one ordinary name and no longer leads to the
    // parent folder.
    EXPECT_EQ(SingleFileName("../up").ToUtf8(), ".._up");
    EXPECT_EQ(SingleFileName("Grundriß EG").ToUtf8(), "Grundriß EG");
}

TEST(PageFileNames, OnlyANameOfItsOwnIsUsable)
{
    struct Case {
        const char* description;
        GS::UniString name;
        bool usable;
    };
    // "...his" and ".pdf" show that just the exact names "." and ".." are refused, not a leading
    // dot. Code that reads up to the first zero would take "kept.his", zero, ".his" for
    // "kept.his", another file than the one named.
    const Case cases[] = {
        {"a plain name", "model.ifc", true},
        {"dots inside a name", "...his", true},
        {"a hidden name", ".pdf", true},
        {"empty: names the folder itself", "", false},
        {"the folder itself", ".", false},
        {"the folder's parent", "..", false},
        {"a slash leads into another folder", "a/b.ifc", false},
        {"a zero character cuts the name short", WithZero(u"kept.his", u".his"), false},
        {"a zero character first", WithZero(u"", u"x"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsUsableFileName(c.name), c.usable) << c.description;
}

}  // namespace
