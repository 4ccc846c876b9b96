// The publisher sets of a project file: read as trees of folders and views, every fault refused
// with a message naming it; opening a project gives the navigator its sets.
#include "HostFixture.hpp"

#include <fstream>

namespace {

// The argument is inserted as raw JSON in the place of the member's value, so a case can also pass
// something that is no array, such as {}.
std::string ProjectWithSets(const std::string& sets)
{
    return R"({"name": "P", "untitled": false, "elements": [], "publisherSets": )" + sets + "}";
}

// One set whose root holds `items`.
std::string SetWithItems(const std::string& items)
{
    // The set and its root take GUIDs ending in A1 and A2. View and Folder make endings of two
    // decimal digits, so items never clash with either of them by accident.
    return ProjectWithSets(R"([{"name": "S", "guid": "00000000-0000-0000-0000-0000000000A1",
        "rootGuid": "00000000-0000-0000-0000-0000000000A2", "items": )" +
                           items + "}]");
}

// The GUID ends in 10 + n, so View(1) ends in 11. To keep the last group at twelve digits, n has
// to stay between 0 and 89.
std::string View(int n, const std::string& view = "floorplan")
{
    return R"({"guid": "00000000-0000-0000-0000-0000000000)" + std::to_string(10 + n) + R"(", "name": "V)" +
           std::to_string(n) + R"(", "view": ")" + view + "\"}";
}

// Folders draw their GUIDs from the same range as views, so within one file a number may be used
// for a view or a folder but not both, unless a duplicate is wanted. `items` includes its own
// brackets, which lets a case pass 3 as a folder's items.
std::string Folder(int n, const std::string& items)
{
    return R"({"guid": "00000000-0000-0000-0000-0000000000)" + std::to_string(10 + n) + R"(", "name": "F)" +
           std::to_string(n) + R"(", "items": )" + items + "}";
}

TEST(PublisherSetsFile, ReadsSetsAsTreesOfFoldersAndViews)
{
    Emulator::Project project;
    std::vector<Emulator::PublisherSet> sets;
    std::string error;
    // The root holds folder F1 and view V4; F1 holds the section view V2 and the empty folder F3.
    // This puts a view beside a folder on two levels, so both the nesting and the order of
    // siblings are checked.
    const std::string text = SetWithItems("[" + Folder(1, "[" + View(2, "section") + "," + Folder(3, "[]") + "]") +
                                          "," + View(4, "3d") + "]");
    ASSERT_TRUE(Emulator::ParseProjectText(text, &project, &sets, &error)) << error;
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].name.ToUtf8(), "S");
    EXPECT_EQ(APIGuidToString(sets[0].root.guid).ToUtf8(), "00000000-0000-0000-0000-0000000000A2");
    // This refers into `sets`, so it must not be used after the second parse below, which empties
    // that vector.
    const std::vector<Emulator::NavigatorItem>& top = sets[0].root.children;
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(top[0].kind, Emulator::NavigatorItemKind::Folder);
    ASSERT_EQ(top[0].children.size(), 2u);
    EXPECT_EQ(top[0].children[0].kind, Emulator::NavigatorItemKind::Section);
    EXPECT_EQ(top[0].children[1].name.ToUtf8(), "F3");
    EXPECT_TRUE(top[0].children[1].children.empty()) << "an empty folder";
    EXPECT_EQ(top[1].kind, Emulator::NavigatorItemKind::Model3D);

    // `sets` still holds the set from the first parse, so the check that follows shows that the
    // reader clears what it is given instead of leaving or extending it.
    ASSERT_TRUE(
        Emulator::ParseProjectText(R"({"name": "P", "untitled": true, "elements": []})", &project, &sets, &error));
    EXPECT_TRUE(sets.empty()) << "a project without the member has no sets";
}

// Every text goes through both overloads of ParseProjectText, so a caller that asks for no sets
// still has a file with faulty ones refused.
TEST(PublisherSetsFile, RefusesFaultySetsWithAMessageNamingTheFault)
{
    std::string deep = View(1);
    // Each pass wraps the text so far in one more folder, giving 33 folders around a single view,
    // one more than the 32 levels allowed. Every level passes a different number to TestGuid, so
    // that the refusal is about depth and not about a GUID used twice.
    for (int level = 0; level < 33; ++level)
        deep = R"({"guid": ")" + APIGuidToString(HostTesting::TestGuid(100 + level)).ToUtf8() +
               R"(", "name": "F", "items": [)" + deep + "]}";
    struct Case {
        const char* description;
        std::string text;
        std::string expectedError;  // a part of the message
    };
    // Messages locate an item by its indices from the root down, counted from 0. In the case of
    // two items of one GUID, the first View(1) is item 0 and Folder(2) is item 1, so the repeated
    // view inside that folder is reported as item 1.0, with the GUID ending in 11.
    const Case cases[] = {
        {"sets that are no array", ProjectWithSets("{}"), "\"publisherSets\" must be an array"},
        {"a set that is a text", ProjectWithSets(R"(["S"])"), "publisher set 0: must be an object"},
        {"a set without root", ProjectWithSets(R"([{"name": "S", "guid": "00000000-0000-0000-0000-0000000000A1",
            "items": []}])"),
         "publisher set 0: member \"rootGuid\" is missing"},
        {"a set without items", ProjectWithSets(R"([{"name": "S", "guid": "00000000-0000-0000-0000-0000000000A1",
            "rootGuid": "00000000-0000-0000-0000-0000000000A2"}])"),
         "member \"items\" is missing"},
        {"the root with the set's GUID",
         ProjectWithSets(R"([{"name": "S", "guid": "00000000-0000-0000-0000-0000000000A1",
            "rootGuid": "00000000-0000-0000-0000-0000000000A1", "items": []}])"),
         "is used twice"},
        {"two items of one GUID", SetWithItems("[" + View(1) + "," + Folder(2, "[" + View(1) + "]") + "]"),
         "publisher set 0, item 1.0: \"guid\" 00000000-0000-0000-0000-000000000011 is used twice"},
        {"a null GUID",
         SetWithItems(R"([{"guid": "00000000-0000-0000-0000-000000000000", "name": "V", "view": "3d"}])"),
         "the null GUID"},
        {"a GUID that is no GUID", SetWithItems(R"([{"guid": "view-1", "name": "V", "view": "3d"}])"),
         "\"guid\" is not an 8-4-4-4-12 GUID text"},
        {"an item without name", SetWithItems(R"([{"guid": "00000000-0000-0000-0000-000000000011", "view": "3d"}])"),
         "item 0: member \"name\" is missing"},
        {"an unknown view", SetWithItems("[" + View(1, "elevation") + "]"),
         "\"view\" must be \"floorplan\", \"section\" or \"3d\""},
        {"neither view nor folder", SetWithItems(R"([{"guid": "00000000-0000-0000-0000-000000000011", "name": "V"}])"),
         "and only one of them"},
        {"both view and folder",
         SetWithItems(R"([{"guid": "00000000-0000-0000-0000-000000000011", "name": "V", "view": "3d", "items": []}])"),
         "and only one of them"},
        {"folder items that are no array", SetWithItems("[" + Folder(1, "3") + "]"),
         "member \"items\" must be an array"},
        {"folders 33 deep", SetWithItems("[" + deep + "]"), "folders nest deeper than 32 levels"},
    };
    for (const Case& c : cases) {
        // Fresh objects for each case keep an earlier message or set from carrying over into this
        // one.
        Emulator::Project project;
        std::vector<Emulator::PublisherSet> sets;
        std::string error;
        EXPECT_FALSE(Emulator::ParseProjectText(c.text, &project, &sets, &error)) << c.description;
        EXPECT_NE(error.find(c.expectedError), std::string::npos) << c.description << ": " << error;
        // The plain reader refuses the same file.
        EXPECT_FALSE(Emulator::ParseProjectText(c.text, &project, &error)) << c.description;
    }
}

// HostTest supplies `host` and `tempRoot`; deriving from it gives these tests a suite name of
// their own, as TEST_F takes the name from the fixture class.
class PublisherSetsOpening : public HostTest {};

// The order of the two projects matters: the one with sets is opened first, so an empty navigator
// afterwards can only come from replacing them, not from never having had any.
TEST_F(PublisherSetsOpening, OpeningAProjectReplacesTheNavigatorsSets)
{
    std::string error;
    // The test depends on the contents of this sample: it must keep two publisher sets with
    // "Client Presentation" as the second, so a change to them there needs a change here.
    ASSERT_TRUE(host.OpenProject(std::string(DORNAVEL_SOURCE_DIR) + "/Samples/SmallHouse.json", &error)) << error;
    ASSERT_EQ(host.navigator.GetPublisherSets().size(), 2u) << "the sample project's two sets";
    EXPECT_EQ(host.navigator.GetPublisherSets()[1].name.ToUtf8(), "Client Presentation");

    const std::string path = tempRoot->Path() + "/no-sets.json";
    // The stream is a temporary, destroyed at the end of this statement, so the text is flushed
    // and the file closed before OpenProject reads it. A named stream would still be open at that
    // point.
    std::ofstream(path) << R"({"name": "P", "untitled": false, "elements": []})";
    ASSERT_TRUE(host.OpenProject(path, &error)) << error;
    EXPECT_TRUE(host.navigator.GetPublisherSets().empty());
}

}  // namespace
