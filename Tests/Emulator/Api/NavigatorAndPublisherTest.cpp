// The navigator's publisher sets map ('GNSN', 'GNSE', 'GNCI') of the sample project, and the
// publisher ('PUBL'): real PDF documents of the chosen views, read back with poppler's tools,
// named after the views, and every refusal leaving nothing behind.
#include "HostFixture.hpp"
#include "SamplePublisherSets.hpp"

#include <cstdio>
#include <filesystem>
#include <set>

namespace {

namespace fs = std::filesystem;

using namespace SamplePublisherSets;

// These tests list the publisher sets of a sample project through the navigator calls and publish
// parts of them into a temporary folder. The fixture opens the project for each test, and its
// helpers turn GUID texts into requests. Published output is checked from three sides: the files
// on disk, the text that PDF tools report about them, and the host's own record in
// host.publisher.published. Tests that need other names or items edit the navigator's sets and put
// them back before asking.
API_Guid G(const char* text)
{
    return APIGuidFromString(text);
}

// Returns what the command prints, with error output merged in, so that a tool that cannot run
// shows its message in the failed expectation. Callers judge by this text alone.
std::string RunCommand(const std::string& command)
{
    std::string output;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return "cannot run " + command;
    char buffer[4096];
    std::size_t read = 0;
    // The buffer is not null-terminated, so exactly the number of bytes read is appended.
    while ((read = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        output.append(buffer, read);
    pclose(pipe);
    return output;
}

// Gives paths relative to the folder, sorted because directory iteration has no fixed order.
// Folders themselves are skipped, so one left empty does not show here.
std::vector<std::string> FilesBelow(const std::string& folder)
{
    std::vector<std::string> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file())
            files.push_back(fs::relative(entry.path(), folder).string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

class NavigatorAndPublisherTest : public HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        std::string error;
        // A fatal failure in SetUp keeps the test body from running, so the tests can count on the
        // project being open.
        ASSERT_TRUE(host.OpenProject(std::string(DORNAVEL_SOURCE_DIR) + "/Samples/SmallHouse.json", &error)) << error;
        output = std::make_unique<HostTesting::TemporaryFolder>("dornavel-publish");
        outputLocation = IO::Location(GS::UniString(output->Path()));
    }

    // Publishes the chosen items of one set into the fixture's folder. The location is passed by
    // address and belongs to the fixture, so it outlives the call.
    GSErrCode Publish(const char* set, std::vector<const char*> items)
    {
        API_PublishPars pars{};
        pars.guid = G(set);
        pars.path = &outputLocation;
        GS::Array<API_Guid> selected;
        for (const char* item : items)
            selected.Push(G(item));
        return ACAPI_Automate(APIDo_PublishID, &pars, &selected);
    }

    // Asks for the direct children of an item in the publisher map. A caller that must tell an
    // empty item from a refused request passes result to receive the code.
    std::vector<API_NavigatorItem> Children(const char* parent, GSErrCode* result = nullptr)
    {
        API_NavigatorItem item{};
        item.guid = G(parent);
        item.mapId = API_PublisherSets;
        GS::Array<API_NavigatorItem> children;
        const GSErrCode err = ACAPI_Navigator(APINavigator_GetNavigatorChildrenItemsID, &item, nullptr, &children);
        if (result != nullptr)
            *result = err;
        return children.AsVector();
    }

    // Held by pointer because the folder is made only in SetUp, after the project has opened.
    std::unique_ptr<HostTesting::TemporaryFolder> output;
    IO::Location outputLocation;
};

TEST_F(NavigatorAndPublisherTest, TheNavigatorListsTheSetsAndTheirTreesInTheProjectsOrder)
{
    Int32 count = 0;
    ASSERT_EQ(ACAPI_Navigator(APINavigator_GetNavigatorSetNumID, &count), NoError);
    EXPECT_EQ(count, 2);

    struct Expected {
        const char* name;
        const char* guid;
        const char* root;
    };
    const Expected sets[] = {{"Construction Documents", ConstructionSet, ConstructionRoot},
                             {"Client Presentation", PresentationSet, PresentationRoot}};
    // The index is an Int32 because the host is given its address, not its value.
    for (Int32 index = 0; index < 2; ++index) {
        API_NavigatorSet set{};
        set.mapId = API_PublisherSets;
        ASSERT_EQ(ACAPI_Navigator(APINavigator_GetNavigatorSetID, &set, &index), NoError) << index;
        EXPECT_STREQ(set.name, sets[index].name);
        EXPECT_EQ(APIGuidToString(set.guid).ToUtf8(), sets[index].guid);
        EXPECT_EQ(APIGuidToString(set.rootGuid).ToUtf8(), sets[index].root);
    }

    // The tree is entered by the root's GUID. The set's own GUID names no item and would be
    // refused.
    const std::vector<API_NavigatorItem> top = Children(ConstructionRoot);
    ASSERT_EQ(top.size(), 3u);
    EXPECT_EQ(GS::UniString(top[0].uName).ToUtf8(), "Plans");
    EXPECT_EQ(top[0].itemType, API_FolderNavItem);
    EXPECT_EQ(top[0].mapId, API_PublisherSets);
    EXPECT_EQ(APIGuidToString(top[2].guid).ToUtf8(), DetailsFolder);
    const std::vector<API_NavigatorItem> plans = Children(PlansFolder);
    ASSERT_EQ(plans.size(), 2u);
    EXPECT_EQ(GS::UniString(plans[1].uName).ToUtf8(), "Roof Plan");
    EXPECT_EQ(plans[1].itemType, API_StoryNavItem);
    // With at(), an empty list throws and fails the test, where plain indexing would be undefined
    // behaviour.
    EXPECT_EQ(Children(SectionsFolder).at(0).itemType, API_SectionNavItem);
    EXPECT_EQ(Children(PresentationRoot).at(0).itemType, API_3DNavItem);

    GSErrCode err = Error;
    EXPECT_TRUE(Children(DetailsFolder, &err).empty()) << "an empty folder";
    EXPECT_EQ(err, NoError);
    EXPECT_TRUE(Children(GroundFloorPlan, &err).empty()) << "a view";
    EXPECT_EQ(err, NoError);

    // Another project made current (as an IFC file opens) brings its own sets: none.
    host.MakeCurrentProject(Emulator::Project());
    // count still holds 2 from the first call, so reading 0 shows that the host wrote it again.
    ASSERT_EQ(ACAPI_Navigator(APINavigator_GetNavigatorSetNumID, &count), NoError);
    EXPECT_EQ(count, 0);
}

TEST_F(NavigatorAndPublisherTest, TheNavigatorRefusesOtherMapsUnknownItemsAndIndicesOutOfRange)
{
    API_NavigatorSet set{};
    set.mapId = API_PublisherSets;
    // The project has two sets, so 0 and 1 are valid and 2 is the first index past the end.
    Int32 index = 2;
    EXPECT_EQ(ACAPI_Navigator(APINavigator_GetNavigatorSetID, &set, &index), APIERR_BADINDEX);
    index = -1;
    EXPECT_EQ(ACAPI_Navigator(APINavigator_GetNavigatorSetID, &set, &index), APIERR_BADINDEX);
    // The index is valid again, which leaves the map as the only reason for the refusal.
    index = 0;
    set.mapId = API_ProjectMap;
    EXPECT_EQ(ACAPI_Navigator(APINavigator_GetNavigatorSetID, &set, &index), APIERR_BADPARS) << "another map";
    // The set was zeroed at the start and has been through three refused calls, so this covers all
    // of them.
    EXPECT_EQ(set.name[0], '\0') << "nothing written";

    GSErrCode err = NoError;
    Children(ConstructionSet, &err);
    EXPECT_EQ(err, APIERR_BADID) << "a set's own GUID names no item";
    API_NavigatorItem item{};
    // The GUID is that of a real item, so the refusal comes from the map id alone.
    item.guid = G(ConstructionRoot);
    item.mapId = API_LayoutMap;
    GS::Array<API_NavigatorItem> children;
    EXPECT_EQ(ACAPI_Navigator(APINavigator_GetNavigatorChildrenItemsID, &item, nullptr, &children), APIERR_BADPARS);
    EXPECT_EQ(ACAPI_Navigator(APINavigator_GetNavigatorSetNumID), APIERR_BADPARS) << "no count to fill";
}

TEST_F(NavigatorAndPublisherTest, LongNamesAreCutAtACharacterBoundary)
{
    // 300 "ä" (two UTF-8 bytes each) and, for the items, a pair of surrogates where the cut falls.
    std::vector<Emulator::PublisherSet> sets(1);
    sets[0].guid = HostTesting::TestGuid(1);
    sets[0].root.guid = HostTesting::TestGuid(2);
    std::string umlauts;
    for (int i = 0; i < 300; ++i)
        umlauts += "\xC3\xA4";
    sets[0].name = GS::UniString(umlauts);
    Emulator::NavigatorItem child;
    child.guid = HostTesting::TestGuid(3);
    child.kind = Emulator::NavigatorItemKind::FloorPlan;
    child.name = GS::UniString(std::string(254, 'a') + "\xF0\x9F\x8F\xA0");  // U+1F3E0 at units 254-255
    sets[0].root.children.push_back(child);
    host.navigator.SetPublisherSets(sets);

    API_NavigatorSet set{};
    set.mapId = API_PublisherSets;
    Int32 index = 0;
    ASSERT_EQ(ACAPI_Navigator(APINavigator_GetNavigatorSetID, &set, &index), NoError);
    // The name takes 600 bytes. A cut at 255 would end on the first byte of the 128th character,
    // so the text stops at 254.
    EXPECT_EQ(std::string(set.name), umlauts.substr(0, 254)) << "127 whole characters in 255 bytes";

    API_NavigatorItem parent{};
    parent.guid = HostTesting::TestGuid(2);
    parent.mapId = API_PublisherSets;
    GS::Array<API_NavigatorItem> children;
    ASSERT_EQ(ACAPI_Navigator(APINavigator_GetNavigatorChildrenItemsID, &parent, nullptr, &children), NoError);
    // The last character needs units 254 and 255. It is dropped whole when only its first unit
    // would fit, which leaves the 254 letters before it.
    EXPECT_EQ(GS::UniString(children[0].uName).ToUtf8(), std::string(254, 'a')) << "no half surrogate pair";
}

TEST_F(NavigatorAndPublisherTest, PublishingAViewWritesAPdfOfItsViewNamedAfterIt)
{
    ASSERT_EQ(Publish(ConstructionSet, {GroundFloorPlan}), NoError);
    EXPECT_EQ(FilesBelow(output->Path()), std::vector<std::string>{"Ground Floor Plan.pdf"});
    const std::string document = *output / "Ground Floor Plan.pdf";
    // The path is quoted because the document name contains spaces.
    const std::string info = RunCommand("pdfinfo '" + document + "'");
    // The blanks after the label are part of pdfinfo's column layout, and the search has to match
    // them exactly.
    EXPECT_NE(info.find("Title:           Ground Floor Plan"), std::string::npos) << info;
    EXPECT_NE(info.find("Page size:       1190.55 x 841.89 pts"), std::string::npos) << info;
    EXPECT_NE(info.find("Pages:           1"), std::string::npos) << info;
    // The dash sends the extracted text to standard output, where RunCommand can collect it,
    // instead of to a file beside the document.
    const std::string text = RunCommand("pdftotext '" + document + "' -");
    EXPECT_NE(text.find("W-001"), std::string::npos) << "the plan's labels: " << text;

    ASSERT_EQ(host.publisher.published.size(), 1u);
    EXPECT_EQ(host.publisher.published[0].set, G(ConstructionSet));
    EXPECT_EQ(host.publisher.published[0].item, G(GroundFloorPlan));
    EXPECT_EQ(host.publisher.published[0].path, document);
}

TEST_F(NavigatorAndPublisherTest, AFolderIsPublishedWithItsViewsInASubFolderOfItsName)
{
    // The two choices land differently: the folder's views go below "Plans", while the section,
    // chosen by itself, goes directly into the output folder.
    ASSERT_EQ(Publish(ConstructionSet, {PlansFolder, SectionAA}), NoError);
    EXPECT_EQ(FilesBelow(output->Path()),
              (std::vector<std::string>{"Plans/Ground Floor Plan.pdf", "Plans/Roof Plan.pdf", "Section A-A.pdf"}));
    // The slash binds tighter than the plus signs, so the folder and file name are joined before
    // the quotes are added around them.
    EXPECT_NE(RunCommand("pdfinfo '" + *output / "Section A-A.pdf" + "'").find("Title:           Section A-A"),
              std::string::npos);

    // The whole set, the 3D view of the other set among them.
    HostTesting::TemporaryFolder whole("dornavel-publish-set");
    IO::Location wholeLocation{GS::UniString(whole.Path())};
    API_PublishPars pars{};
    pars.guid = G(PresentationSet);
    pars.path = &wholeLocation;
    // Leaving out the selection publishes the whole set. Its top-level views go straight into the
    // folder, with no sub-folder for the set.
    ASSERT_EQ(ACAPI_Automate(APIDo_PublishID, &pars), NoError);
    EXPECT_EQ(FilesBelow(whole.Path()), (std::vector<std::string>{"3D View.pdf", "Site Plan.pdf"}));
}

TEST_F(NavigatorAndPublisherTest, RefusedPublishingWritesNothing)
{
    // Makes the roof plan fail, by itself or as part of the folder that holds it.
    host.publisher.failingItems = {G(RoofPlan)};
    API_PublishPars noFolder{};
    noFolder.guid = G(ConstructionSet);
    IO::Location missing(GS::UniString(output->Path() + "/missing"));
    API_PublishPars missingFolder{};
    missingFolder.guid = G(ConstructionSet);
    missingFolder.path = &missing;
    GS::Array<API_Guid> nothing;
    API_PublishPars pars{};
    pars.guid = G(ConstructionSet);
    pars.path = &outputLocation;

    // The ground floor plan can be published alone and comes first in the choice, so the empty
    // folder checked below shows that one failing item holds back the others.
    EXPECT_EQ(Publish(ConstructionSet, {GroundFloorPlan, RoofPlan}), APIERR_GENERAL) << "an item set to fail";
    EXPECT_EQ(Publish(ConstructionSet, {PlansFolder}), APIERR_GENERAL) << "a folder holding it";
    EXPECT_EQ(Publish(ConstructionSet, {View3D}), APIERR_BADID) << "an item of another set";
    EXPECT_EQ(Publish(ConstructionRoot, {GroundFloorPlan}), APIERR_BADID) << "a root GUID names no set";
    EXPECT_EQ(ACAPI_Automate(APIDo_PublishID), APIERR_BADPARS) << "no parameters";
    EXPECT_EQ(ACAPI_Automate(APIDo_PublishID, &noFolder), APIERR_BADPARS) << "no folder";
    EXPECT_EQ(ACAPI_Automate(APIDo_PublishID, &missingFolder), APIERR_BADPARS) << "a folder that is not there";
    // An empty selection is an error, whereas a missing one stands for the whole set.
    EXPECT_EQ(ACAPI_Automate(APIDo_PublishID, &pars, &nothing), APIERR_BADPARS) << "an empty choice";
    EXPECT_TRUE(FilesBelow(output->Path()).empty());
    EXPECT_TRUE(host.publisher.published.empty());

    // A project of one upright line: its section has a height, its plan covers nothing. The
    // section's document is written first; the plan then fails, and neither it nor its folder stays.
    host.publisher.failingItems.clear();
    Emulator::Project line;
    line.elements.resize(1);
    line.elements[0].guid = HostTesting::TestGuid(1);
    // x and y run from 1 to 1 and z from 0 to 3, so seen from above the extent is 0 by 0, while a
    // section still has a height of 3.
    line.elements[0].box = {1, 1, 0, 1, 1, 3};
    host.model.SetProject(line);
    // Setting the project this way keeps the navigator's sets, unlike MakeCurrentProject, which
    // brings the new project's own. The sample's tree can therefore be extended here.
    std::vector<Emulator::PublisherSet> sets = host.navigator.GetPublisherSets();
    Emulator::NavigatorItem plan;
    plan.guid = HostTesting::TestGuid(2);
    plan.name = "Plan";
    plan.kind = Emulator::NavigatorItemKind::FloorPlan;
    // Index 1 is the sections folder. The plan is appended after Section A-A, so publishing the
    // folder reaches it once the section is done.
    sets[0].root.children[1].children.push_back(plan);
    host.navigator.SetPublisherSets(sets);
    EXPECT_EQ(Publish(ConstructionSet, {SectionAA}), NoError) << "the section alone can be drawn";
    // The successful run's document and its record are cleared, so the checks below see only what
    // the failing run leaves.
    fs::remove(*output / "Section A-A.pdf");
    host.publisher.published.clear();
    EXPECT_EQ(Publish(ConstructionSet, {SectionsFolder}), APIERR_GENERAL);
    // is_empty also notices a left-over sub-folder, which FilesBelow would pass over.
    EXPECT_TRUE(fs::is_empty(output->Path())) << "neither the documents nor the folder stay";
    EXPECT_TRUE(host.publisher.published.empty());
}

TEST_F(NavigatorAndPublisherTest, DocumentNamesAreOneNameEachInTheirFolder)
{
    // Names with a slash, of nothing but dots, and two views of one name in one folder.
    std::vector<Emulator::PublisherSet> sets = host.navigator.GetPublisherSets();
    // Refers to the Plans folder inside the local sets, so the edits reach the navigator only when
    // the sets are handed back.
    std::vector<Emulator::NavigatorItem>& plans = sets[0].root.children[0].children;
    plans[0].name = "Plan 1/2";
    plans[1].name = "..";
    plans.push_back(plans[1]);
    // The copy carries the GUID of its source. It gets its own, so the two views share nothing but
    // their name.
    plans.back().guid = HostTesting::TestGuid(1);
    plans.push_back(plans[0]);
    plans.back().guid = HostTesting::TestGuid(2);
    host.navigator.SetPublisherSets(sets);
    ASSERT_EQ(Publish(ConstructionSet, {PlansFolder}), NoError);
    // The slash becomes an underscore, and ".." becomes "Untitled". The second view of each name
    // gets " (2)", and those files sort first because a blank comes before a dot.
    EXPECT_EQ(FilesBelow(output->Path()), (std::vector<std::string>{"Plans/Plan 1_2 (2).pdf", "Plans/Plan 1_2.pdf",
                                                                    "Plans/Untitled (2).pdf", "Plans/Untitled.pdf"}));
}

}  // namespace
