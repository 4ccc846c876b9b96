// The resource reader, on the add-on's real resources and on small faulty files.
#include "Emulator.hpp"
#include "HostFixture.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Loads resource files through LoadResources and checks both the string lists, menus and dialogs
// it fills in and the messages it gives on refusal. The first test reads the default folder; the
// others write short texts into a temporary folder through LoadFiles. Every test works on the one
// object that Host::Get() returns, whose registrations outlive a single load. Each test therefore
// starts with a load of its own before it looks anything up.
TEST(Resources, TheAddOnsResourcesHoldItsNameMenuAndPalette)
{
    Emulator::Host& host = Emulator::Host::Get();
    std::string error;
    // An assertion, because the lookups below use at(), which throws when an id was not loaded.
    ASSERT_TRUE(host.registrations.LoadResources(Emulator::DefaultResourcesFolder(), &error)) << error;

    const std::vector<GS::UniString>& strings = host.registrations.stringLists.at(32000);
    ASSERT_EQ(strings.size(), 2u);
    EXPECT_EQ(strings[0], "Dornavel");
    EXPECT_FALSE(strings[1].IsEmpty());

    const std::vector<GS::UniString>& menu = host.registrations.menuResources.at(32500);
    ASSERT_EQ(menu.size(), 2u) << "the title and the palette command";
    EXPECT_EQ(menu[0], "Dornavel");
    EXPECT_EQ(menu[1], "Show Dornavel Palette");

    const Emulator::DialogResource& palette = host.registrations.dialogResources.at(32500);
    EXPECT_EQ(palette.title, "Dornavel");
    EXPECT_GT(palette.width, 0);
    EXPECT_GT(palette.height, 0);
    ASSERT_FALSE(palette.items.empty());
    // The file numbers items from 1 while the vector counts from 0, so item 1 is items[0].
    EXPECT_EQ(palette.items[0], "browser") << "item 1 is the browser";
}

// One file to write: its name inside the temporary folder and its whole text. The extension
// matters, since a folder with only a .txt file is refused as holding no resource file.
struct ResourceFile {
    const char* name;
    std::string text;
};

bool LoadFiles(const std::vector<ResourceFile>& files, std::string* error)
{
    HostTesting::TemporaryFolder folder;
    // The stream is a temporary, closed at the end of its statement, so every file is complete on
    // disk before LoadResources reads the folder.
    for (const ResourceFile& file : files)
        std::ofstream(folder / file.name) << file.text;
    return Emulator::Host::Get().registrations.LoadResources(folder.Path(), error);
}

TEST(Resources, ReadsTextsWithEscapesCommentsAndSeveralFiles)
{
    std::string error;
    // Two layers of escapes meet here: \\\" in this source is \" in the file and a bare quote once
    // read. A # starts a comment only outside quotes. The first file ends in \r\n, so a carriage
    // return after "end" must be accepted, and the text of ignored.txt would be refused as an
    // unknown statement if it were read.
    ASSERT_TRUE(LoadFiles({{"a.rsrc", "# comment\n\nstrings 1   # trailing comment\n"
                                      "  1 \"say \\\"hi\\\" # not a comment\"\n  2 \"back\\\\slash\\nnew line\"\n"
                                      "  3 \"\"\nend\r\n"},
                           {"b.rsrc", "dialog 7 \"Report\" 300x200\n 1 text\n 2 button\nend\n"},
                           {"ignored.txt", "not a resource file"}},
                          &error))
        << error;
    Emulator::Host& host = Emulator::Host::Get();
    // The empty third text counts as an item, so the size is 3 and not 2.
    ASSERT_EQ(host.registrations.stringLists.at(1).size(), 3u);
    EXPECT_EQ(host.registrations.stringLists.at(1)[0], "say \"hi\" # not a comment");
    EXPECT_EQ(host.registrations.stringLists.at(1)[1], "back\\slash\nnew line");
    EXPECT_EQ(host.registrations.stringLists.at(1)[2], "");
    EXPECT_EQ(host.registrations.dialogResources.at(7).width, 300);
    EXPECT_EQ(host.registrations.dialogResources.at(7).height, 200);
    // Only the kinds are kept, in file order; the item numbers show up as positions.
    EXPECT_EQ(host.registrations.dialogResources.at(7).items, (std::vector<std::string>{"text", "button"}));
    EXPECT_TRUE(host.registrations.menuResources.empty()) << "a new load replaces what was loaded before";
}

TEST(Resources, RefusesFaultyFilesNamingFileAndLine)
{
    struct Case {
        const char* description;
        // A list, because the duplicate id case needs two files in one folder.
        std::vector<ResourceFile> files;
        std::string expectedError;  // a part of the message
    };
    // Lines in the messages count from 1 and include the faulty one: "icon 5" after two good lines
    // is a.rsrc:3. Items must run 1, 2, 3 without a gap, so 3 straight after 1 is refused. The
    // duplicate is reported at b.rsrc:2, the line of its "end", not where the second resource
    // opens.
    const Case cases[] = {
        {"no resource file at all", {{"readme.txt", "strings 1\nend\n"}}, "holds no resource file"},
        {"an unknown statement",
         {{"a.rsrc", "strings 1\nend\nicon 5\n"}},
         "a.rsrc:3: expected strings, menu or dialog"},
        {"an item outside a resource", {{"a.rsrc", "1 \"x\"\n"}}, "a.rsrc:1: expected strings, menu or dialog"},
        {"a resource never closed", {{"a.rsrc", "strings 1\n 1 \"x\"\n"}}, "strings 1 is not closed"},
        {"a resource opened inside another",
         {{"a.rsrc", "strings 1\nmenu 2 \"m\"\nend\n"}},
         "a.rsrc:2: strings 1 is not closed"},
        {"end without a resource", {{"a.rsrc", "end\n"}}, "\"end\" without a resource"},
        {"items out of order", {{"a.rsrc", "strings 1\n 1 \"a\"\n 3 \"c\"\nend\n"}}, "a.rsrc:3: item 3 out of order"},
        {"items numbered from 0", {{"a.rsrc", "strings 1\n 0 \"a\"\nend\n"}}, "item number 0 is out of range"},
        {"a text without quotes", {{"a.rsrc", "strings 1\n 1 Dornavel\nend\n"}}, "must be a text in double quotes"},
        {"an unclosed text",
         {{"a.rsrc", "strings 1\n 1 \"Dornavel\nend\n"}},
         "a.rsrc:2: text without its closing quote"},
        {"an unknown escape", {{"a.rsrc", "strings 1\n 1 \"a\\tb\"\nend\n"}}, "unknown escape \\t"},
        {"a resource id that is no number", {{"a.rsrc", "strings x\nend\n"}}, "resource id must be a number"},
        {"a resource id above 16 bits", {{"a.rsrc", "strings 40000\nend\n"}}, "resource id 40000 is out of range"},
        {"a menu without title", {{"a.rsrc", "menu 2\nend\n"}}, "expected menu ID \"title\""},
        {"a dialog without size", {{"a.rsrc", "dialog 3 \"d\"\nend\n"}}, "expected dialog ID \"title\" WIDTHxHEIGHT"},
        {"a dialog size without x", {{"a.rsrc", "dialog 3 \"d\" 400\nend\n"}}, "must be WIDTHxHEIGHT"},
        {"a dialog of zero width", {{"a.rsrc", "dialog 3 \"d\" 0x600\nend\n"}}, "dialog width 0 is out of range"},
        {"an unknown dialog item",
         {{"a.rsrc", "dialog 3 \"d\" 4x6\n 1 webview\nend\n"}},
         "unknown dialog item kind \"webview\""},
        {"the same id twice in one kind",
         {{"a.rsrc", "strings 1\nend\n"}, {"b.rsrc", "strings 1\nend\n"}},
         "b.rsrc:2: strings 1 is defined twice"},
    };
    Emulator::Host& host = Emulator::Host::Get();
    std::string loadError;
    // Puts string list 32000 in place, which the loop uses to see that a refused load leaves the
    // earlier resources alone.
    ASSERT_TRUE(host.registrations.LoadResources(Emulator::DefaultResourcesFolder(), &loadError)) << loadError;
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(LoadFiles(c.files, &error)) << c.description;
        // No case defines 32000, so it can only come from the load before the loop; a reader that
        // cleared its maps before parsing would give 0 here.
        EXPECT_EQ(host.registrations.stringLists.count(32000), 1u)
            << c.description << ": a refused load changed the resources";
        EXPECT_NE(error.find(c.expectedError), std::string::npos)
            << c.description << ": the message is \"" << error << "\"";
    }
    // The same id in different kinds is how a menu and its palette share 32500.
    std::string error;
    // Ids are unique per kind only: menu 9 and dialog 9 load together, while strings 1 given twice
    // is refused in the table above.
    EXPECT_TRUE(LoadFiles({{"a.rsrc", "menu 9 \"m\"\n 1 \"c\"\nend\ndialog 9 \"d\" 1x1\n 1 browser\nend\n"}}, &error))
        << error;
}

}  // namespace
