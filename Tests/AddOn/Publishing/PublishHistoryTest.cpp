// The publish history: set by the page, saved to its project's ".phs" file (replaced whole), loaded
// again with documents whose prepared file is gone dropped, and the history in memory winning over
// the file.
#include "PublishingTestSupport.hpp"

#include "Palette/Limits.hpp"
#include "Palette/StorageLayout.hpp"
#include "Publishing/PublishHistoryStore.hpp"

#include <functional>

namespace {

using namespace PublishingTesting;

// Tests talk to the palette as the page does: a history is set, saved, loaded and read back
// through API calls. A history lives in memory until Save writes it, so ClearPublishHistory
// between Save and Load is what makes a test read the file.
class PublishHistoryTest : public PublishingTest {
protected:
    std::string HistoryFolder() const { return GetFolderPath("Publish History").ToUtf8(); }
    std::string HistoryFile(const std::string& projectId) const { return HistoryFolder() + "/" + projectId + ".phs"; }

    // json(text).dump() quotes the text as one JSON string, so a request object travels as text
    // inside the argument and even a malformed request can be sent as it is.
    bool Call(const std::string& function, const std::string& text)
    {
        return BoolOf(CallApi(function, Js(json(text).dump())));
    }
    // A true answer does not show that the request was taken: the refused requests below get it
    // too. What was taken shows in Items.
    void Set(const json& request) { EXPECT_TRUE(Call("SetPublishHistory", request.dump())); }
    void Save() { EXPECT_TRUE(BoolOf(CallApi("SavePublishHistory"))); }
    void Load(const std::string& projectId) { EXPECT_TRUE(Call("GetPublishHistory", projectId)); }
    // Gives an object with publishSet and publishItems when the history in memory is this
    // project's, and the array text "[]" otherwise; index the parsed answer by name only in the
    // first case.
    std::string Items(const std::string& projectId)
    {
        return StringOf(CallApi("GetPublishItems", Js(json(projectId).dump())));
    }
};

TEST_F(PublishHistoryTest, ASavedHistoryLoadsAgainWithoutTheDocumentsWhoseFilesAreGone)
{
    // Two prepared documents, as the page keeps them.
    const std::string prepared =
        Prepare(PrepareRequest({Item(GroundFloorPlan, "G", {{"docName", "Ground"}, {"isLeaf", true}}),
                                Item(SectionAA, "S", {{"folder", "f-1"}})}));
    ASSERT_EQ(json::parse(prepared).size(), 2u);
    Set({{"projectId", "project-9"}, {"publishSet", "set 9"}, {"publishItems", prepared}});
    Save();
    // ordered_json keeps the members as inserted, while plain json sorts them and would put
    // publishItems first, failing this comparison of texts. The project id is not in the content;
    // it is in the file's name alone.
    EXPECT_EQ(ReadText(HistoryFile("project-9")),
              nlohmann::ordered_json({{"publishSet", "set 9"}, {"publishItems", prepared}}).dump())
        << "the items as a string, not a nested array";

    // A fresh session: the history reset, one prepared file deleted.
    Palette().ClearPublishHistory();
    std::filesystem::remove(PreparedPath(GroundFloorPlan));
    Load("project-9");
    const json answer = json::parse(Items("project-9"));
    EXPECT_EQ(answer["publishSet"], "set 9");
    const json items = json::parse(answer["publishItems"].get<std::string>());
    // The full path the preparation gave has become a bare file name. Comparing dumped texts
    // rather than parsed values also fixes the members' order.
    const nlohmann::ordered_json expected =
        nlohmann::ordered_json::array({{{"filePath", std::string(SectionAA) + ".pdf"},
                                        {"key", SectionAA},
                                        {"title", "S"},
                                        {"ext", "pdf"},
                                        {"folder", "f-1"}}});
    EXPECT_EQ(answer["publishItems"].get<std::string>(), expected.dump()) << "the file's name alone, members in order";
    EXPECT_EQ(items.size(), 1u);
}

TEST_F(PublishHistoryTest, DocumentsPreparedBeforeTheProjectChangedOrInAnotherProjectAreNotLoaded)
{
    const std::string prepared = Prepare(PrepareRequest({Item(GroundFloorPlan, "G")}));
    ASSERT_EQ(json::parse(prepared).size(), 1u);
    Set({{"projectId", "p"}, {"publishSet", "s"}, {"publishItems", prepared}});
    Save();
    struct Case {
        const char* description;
        std::function<void()> between;
        std::size_t loaded;
    };
    const std::string samplePath = std::string(DORNAVEL_SOURCE_DIR) + "/Samples/SmallHouse.json";
    std::string error;
    // The cases build on each other: a change made by one stays for the next, so the unchanged
    // project has to come first. The ASSERT inside the last lambda leaves only that lambda when it
    // fails.
    const Case cases[] = {
        {"the project as it was", [] {}, 1},
        {"the project changed", [&] { host.EditProject([](Emulator::Project& p) { p.elements.clear(); }); }, 0},
        {"the project opened again", [&] { ASSERT_TRUE(host.OpenProject(samplePath, &error)) << error; }, 0},
    };
    for (const Case& c : cases) {
        Palette().ClearPublishHistory();
        c.between();
        Load("p");
        const json answer = json::parse(Items("p"));
        // An object is expected even where no document is loaded: the history itself was read,
        // with its set, and its items are "[]". A bare "[]" answer would mean that nothing was
        // loaded.
        ASSERT_TRUE(answer.is_object()) << c.description;
        EXPECT_EQ(json::parse(answer["publishItems"].get<std::string>()).size(), c.loaded) << c.description;
    }
}

TEST_F(PublishHistoryTest, AHistoryFileIsLoadedOnlyUpToItsBoundAndTheUserIsToldOfALargerOne)
{
    constexpr std::size_t Bound = 1000;
    SetLimit("historyFileBytes", Bound);
    // A history file of exactly `bytes` bytes, its set's name filling it up.
    auto historyOf = [](std::size_t bytes) {
        // The content with an empty set name is 37 bytes long, so a size of 1000 takes a name of
        // 963 letters, one byte each. A size below 37 would wrap the unsigned subtraction.
        const std::string empty = nlohmann::ordered_json({{"publishSet", ""}, {"publishItems", "[]"}}).dump();
        return nlohmann::ordered_json({{"publishSet", std::string(bytes - empty.size(), 's')}, {"publishItems", "[]"}})
            .dump();
    };
    struct Case {
        const char* description;
        std::size_t bytes;
        bool loaded;
    };
    const Case cases[] = {
        {"just under the bound", Bound - 1, true},
        {"at the bound", Bound, true},
        {"one byte over", Bound + 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        host.ui.alerts.clear();
        // Puts another project's history in memory, replacing the "p" an earlier case loaded.
        // Otherwise Load("p") would keep that one, and the refused case would have nothing whose
        // survival could be checked.
        Set({{"projectId", "mine"}, {"publishSet", "kept"}, {"publishItems", "[]"}});
        const std::string content = historyOf(c.bytes);
        ASSERT_EQ(content.size(), c.bytes);
        WriteText(HistoryFile("p"), content);
        Load("p");
        if (c.loaded) {
            EXPECT_EQ(Items("p"), content);
            EXPECT_TRUE(AlertTexts().empty());
            continue;
        }
        EXPECT_EQ(Items("p"), "[]") << "as if there were no file";
        EXPECT_EQ(json::parse(Items("mine"))["publishSet"], "kept") << "the history in memory stays";
        EXPECT_EQ(AlertTexts(),
                  std::vector<std::string>{"The history file \"p.phs\" is larger than 1000 bytes; it was not read."});
    }
}

TEST_F(PublishHistoryTest, TheHistoryInMemoryWinsOverItsFile)
{
    Set({{"projectId", "p"}, {"publishSet", "saved"}, {"publishItems", "[]"}});
    Save();
    Set({{"projectId", "p"}, {"publishSet", "unsaved"}, {"publishItems", "[]"}});
    Load("p");
    EXPECT_EQ(json::parse(Items("p"))["publishSet"], "unsaved");
}

TEST_F(PublishHistoryTest, OnlyTheHistorysOwnProjectIsAnswered)
{
    Set({{"projectId", "other"}, {"publishSet", "o"}, {"publishItems", "[]"}});
    Save();
    Set({{"projectId", "p"}, {"publishSet", "s"}, {"publishItems", "[]"}});
    EXPECT_EQ(Items("other"), "[]") << "a file exists for it, but it was not loaded";
    EXPECT_EQ(Items(""), "[]") << "no project";
    EXPECT_EQ(Items("p"), R"({"publishSet":"s","publishItems":"[]"})");

    Palette().ClearPublishHistory();
    EXPECT_EQ(Items(""), "[]") << "the reset history belongs to no project";
    DornavelPalette::Instance = GS::Ref<DornavelPalette>();
    EXPECT_EQ(DornavelPalette::GetPublishItems("p"), GS::UniString("[]")) << "without a palette";
}

TEST_F(PublishHistoryTest, ASetRequestNeedsProjectAndItemsAndMayKeepTheSet)
{
    Set({{"projectId", "p"}, {"publishSet", "first"}, {"publishItems", "[]"}});
    Set({{"projectId", "p"}, {"publishItems", "[1]"}});
    EXPECT_EQ(Items("p"), R"({"publishSet":"first","publishItems":"[1]"})") << "without publishSet it stays";

    // In turn: unparsable text, no project, no items, items as an array instead of a string, a
    // project id that is a number. Had a request for "q" been taken, Items("p") would answer "[]".
    const std::string refused[] = {
        "not JSON",
        json({{"publishItems", "[]"}}).dump(),
        json({{"projectId", "q"}}).dump(),
        json({{"projectId", "q"}, {"publishItems", json::array()}}).dump(),
        json({{"projectId", 7}, {"publishItems", "[]"}}).dump(),
    };
    for (const std::string& request : refused) {
        EXPECT_TRUE(Call("SetPublishHistory", request));
        EXPECT_EQ(Items("p"), R"({"publishSet":"first","publishItems":"[1]"})") << request;
    }
}

TEST_F(PublishHistoryTest, ProjectIdsThatNameNoSingleFileAreNeitherSavedNorLoaded)
{
    for (const std::string projectId : {"", "../escaped", "a/b"}) {
        Set({{"projectId", projectId}, {"publishSet", "s"}, {"publishItems", "[]"}});
        Save();
    }
    EXPECT_TRUE(FileNames(HistoryFolder()).empty());
    EXPECT_TRUE(FileNames(GetDornavelDataFolder().ToUtf8()).empty()) << "nothing beside the history folder";

    // A zero character would cut the name short at the file system: "kept.phs\0" is kept's file.
    Set({{"projectId", "kept"}, {"publishSet", "original"}, {"publishItems", "[]"}});
    Save();
    // The length 9 is given because a string made from the bare literal would end at the zero:
    // eight characters of "kept.phs" and the zero itself. With ".phs" added, a file system that
    // stops at the zero would see "kept.phs".
    Set({{"projectId", std::string("kept.phs\0", 9)}, {"publishSet", "overwritten"}, {"publishItems", "[]"}});
    Save();
    EXPECT_EQ(ReadText(HistoryFile("kept")), R"({"publishSet":"original","publishItems":"[]"})");
    EXPECT_EQ(FileNames(HistoryFolder()), std::vector<std::string>{"kept.phs"});

    // A file outside the folder is not read by a load that names it.
    WriteText(GetDornavelDataFolder().ToUtf8() + "/outside.phs", R"({"publishSet":"x","publishItems":"[]"})");
    Load("../outside");
    EXPECT_EQ(Items("../outside"), "[]");
}

TEST_F(PublishHistoryTest, SavingReplacesTheFileWholeAndLeavesNothingElse)
{
    Set({{"projectId", "p"}, {"publishSet", "first"}, {"publishItems", "[]"}});
    Save();
    Set({{"projectId", "p"}, {"publishSet", "second"}, {"publishItems", "[]"}});
    Save();
    EXPECT_EQ(ReadText(HistoryFile("p")), R"({"publishSet":"second","publishItems":"[]"})");
    EXPECT_EQ(FileNames(HistoryFolder()), std::vector<std::string>{"p.phs"}) << "no temporary file stays";
}

TEST_F(PublishHistoryTest, AnUnusableFileLoadsNothing)
{
    Set({{"projectId", "mine"}, {"publishSet", "kept"}, {"publishItems", "[]"}});
    // The last two differ in one point: publishItems has to be a string, and that string has to
    // hold an array, so an array given directly and a string with an object both fail.
    const std::string contents[] = {
        "not JSON",
        R"(["publishSet", "publishItems"])",
        R"({"publishSet": "s"})",
        R"({"publishSet": "s", "publishItems": []})",
        R"({"publishSet": "s", "publishItems": "{}"})",
    };
    for (const std::string& content : contents) {
        WriteText(HistoryFile("p"), content);
        Load("p");
        EXPECT_EQ(Items("p"), "[]") << content;
        EXPECT_EQ(json::parse(Items("mine"))["publishSet"], "kept") << content;
    }
    Load("missing");
    EXPECT_EQ(json::parse(Items("mine"))["publishSet"], "kept");
}

TEST_F(PublishHistoryTest, CheckingKeepsWellFormedDocumentsWithAPreparedFile)
{
    std::filesystem::create_directories(PreparedFolder());
    WriteText(PreparedPath(GroundFloorPlan), "%PDF-");
    // The key need not start the file's name, nor match its letter case: the second document below
    // is found through this file by its lower-case key.
    WriteText(PreparedFolder() + "/copy of " + SectionAA + ".pdf", "%PDF-");
    std::string lower = SectionAA;
    std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
    // Only the first two stay. Several of the others carry the key of a file that exists, so it is
    // their wrong member type, not a missing file, that drops them.
    const json stored = json::array({
        {{"key", GroundFloorPlan}, {"title", "kept"}, {"filePath", "/elsewhere/x.pdf"}, {"isImport", false}},
        {{"key", lower}, {"title", "kept, key in lower case"}},
        {{"key", RoofPlan}, {"title", "no prepared file"}},
        "not an object",
        {{"title", "no key"}},
        {{"key", GroundFloorPlan}, {"title", 1}},
        {{"key", GroundFloorPlan}, {"title", "ext a number"}, {"ext", 1}},
        {{"key", GroundFloorPlan}, {"title", "isLeaf a text"}, {"isLeaf", "yes"}},
        {{"key", ""}, {"title", "empty key"}},
    });
    const json checked = json::parse(CheckPublishHistory(GS::UniString(stored.dump())).ToUtf8());
    ASSERT_EQ(checked.size(), 2u) << checked.dump();
    // The stored path is replaced by the name of the file found for the key, while isImport and
    // the key's own letter case come through unchanged.
    EXPECT_EQ(checked[0]["filePath"], std::string(GroundFloorPlan) + ".pdf");
    EXPECT_EQ(checked[0]["isImport"], false);
    EXPECT_EQ(checked[1]["filePath"], "copy of " + std::string(SectionAA) + ".pdf");
    EXPECT_EQ(checked[1]["key"], lower);

    // Unusable input gives the empty text, which differs from the "[]" of a valid list without
    // documents.
    EXPECT_EQ(CheckPublishHistory("{}"), GS::UniString()) << "not an array";
    EXPECT_EQ(CheckPublishHistory("[]"), GS::UniString("[]"));
}

}  // namespace
