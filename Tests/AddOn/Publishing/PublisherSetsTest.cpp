// "GetPublishSetHeaders" and "GetPublishSetItems": the project's publisher sets and the tree of one
// set as the page reads them, with folders, empty folders as leaves, GUID texts in the host's one
// letter case, and the empty text for every failure.
#include "PublishingTestSupport.hpp"

namespace {

using namespace PublishingTesting;

class PublisherSetsTest : public PublishingTest {
protected:
    std::string Headers() { return StringOf(CallApi("GetPublishSetHeaders")); }
    std::string Items(const std::string& request)
    {
        return StringOf(CallApi("GetPublishSetItems", Js(json(request).dump())));
    }
    static std::string RootRequest(const std::string& root) { return json{{"rootGuid", root}}.dump(); }
};

TEST_F(PublisherSetsTest, TheSetsAreListedWithTheirRootsAndPositions)
{
    EXPECT_EQ(json::parse(Headers()), json::parse(R"([
        {"title": "Construction Documents", "guid": "47962051-31F9-4C0F-A40B-4409AC46F0EA",
         "rootGuid": "FE99CEAC-64AC-4B48-BD4A-3729FC1E6E77", "index": 0},
        {"title": "Client Presentation", "guid": "07813305-753A-41E4-A9FD-2162589E45B6",
         "rootGuid": "FCA998C8-1E83-41A2-8765-893596DD3C0E", "index": 1}])"));

    host.navigator.SetPublisherSets({});
    EXPECT_EQ(Headers(), "[]") << "a project without sets";
}

TEST_F(PublisherSetsTest, AHostErrorGivesTheEmptyTextForTheWholeList)
{
    for (const char* operation : {"GNSN", "GNSE"}) {
        host.calls.ClearFaults();
        host.calls.InjectFault(operation);
        EXPECT_EQ(Headers(), "") << operation;
    }
}

TEST_F(PublisherSetsTest, TheTreeHasFoldersWithChildrenAndLeavesForViewsAndEmptyFoldersMarkedAsFolders)
{
    const std::string expected = R"([
        {"title": "Plans", "key": "45FFE2A2-733C-4B7B-9C7E-AC03E63A9A63", "children": [
            {"title": "Ground Floor Plan", "key": "4DCF8D32-F1AC-4193-A504-A2D467C47CFC", "isLeaf": true},
            {"title": "Roof Plan", "key": "4F3CF00A-DC25-4CE4-A712-AAA0BD1C6269", "isLeaf": true}]},
        {"title": "Sections", "key": "A6C59DE0-C641-4B44-9151-37FAC314BF50", "children": [
            {"title": "Section A-A", "key": "9E90F11A-4121-4CC1-842D-1F2ED00289CE", "isLeaf": true}]},
        {"title": "Details", "key": "B7183032-5540-4F6A-AD4C-248ECD68B255", "isLeaf": true,
         "isFolder": true}])";
    const std::string tree = Items(RootRequest(ConstructionRoot));
    EXPECT_EQ(json::parse(tree), json::parse(expected));
    // Member order as the page reads it: title, key, then children or isLeaf.
    EXPECT_EQ(tree.rfind(R"([{"title":"Plans","key":"45FFE2A2-733C-4B7B-9C7E-AC03E63A9A63","children":[)", 0), 0u)
        << tree;

    // The page may name the root in either case; keys come back in the host's one form.
    std::string lower = ConstructionRoot;
    std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
    EXPECT_EQ(Items(RootRequest(lower)), tree);
}

TEST_F(PublisherSetsTest, EveryFailureGivesTheEmptyText)
{
    std::vector<Emulator::PublisherSet> sets = host.navigator.GetPublisherSets();
    sets[1].root.children.clear();
    host.navigator.SetPublisherSets(sets);
    struct Case {
        const char* description;
        std::string request;
    };
    const Case cases[] = {
        {"not JSON", "{\"rootGuid\": "},
        {"an array", "[]"},
        {"no rootGuid", "{}"},
        {"a number as rootGuid", R"({"rootGuid": 5})"},
        {"a text that is no GUID", RootRequest("root")},
        {"a GUID no item has", RootRequest("00000000-0000-0000-0000-000000000001")},
        {"a root without items", RootRequest(PresentationRoot)},
        {"a view, which has no children", RootRequest(GroundFloorPlan)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Items(c.request), "") << c.description;

    host.calls.InjectFault("GNCI");
    EXPECT_EQ(Items(RootRequest(ConstructionRoot)), "") << "the host cannot list the root's children";
}

}  // namespace
