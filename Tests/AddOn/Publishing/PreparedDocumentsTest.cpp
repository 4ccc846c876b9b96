// "PreparePublishDocs": the host's publisher writes each item not yet in the cache into its own
// output folder, the document moves into the cache under the item's key, failed items are listed in
// the report dialog, and the prepared documents become the publish history.
#include "PublishingTestSupport.hpp"
#include "Publishing/PublishRecords.hpp"

#include <functional>
#include <utility>

namespace {

using namespace PublishingTesting;

// Runs whole preparations against the emulated host and follows each item from the request to the
// cache, the report and the history. Prepare sends a request built by PrepareRequest and Item; an
// item found in the cache is taken from there, any other is published into the folder of its
// position and moved over. The answer lists the prepared documents, the dialog the titles of the
// others. Cache, history and host logs outlive a single call, so tests that prepare several times
// clear the logs in between, or open the project again to start with no current documents.
class PreparedDocumentsTest : public PublishingTest {
protected:
    // The project's publish history as the page reads it ("GetPublishItems"): "[]" unless it is
    // the project's.
    std::string History(const std::string& projectId)
    {
        // The project id is encoded as a JSON string, which is the form the script call expects
        // for its argument.
        return StringOf(CallApi("GetPublishItems", Js(json(projectId).dump())));
    }
};

TEST_F(PreparedDocumentsTest, PublishedItemsAreCachedUnderTheirKeyAndFailedOnesReported)
{
    // The publisher refuses this one item, so a single request shows both outcomes side by side.
    host.publisher.failingItems = {APIGuidFromString(RoofPlan)};
    host.ui.dialogAnswers = {Emulator::DialogAnswer::Accepted()};  // the user closes the report with its button
    // The first item carries every optional member and also "other", which is missing from the
    // expected answer: members that are not known are dropped, not passed on.
    const json request = PrepareRequest({Item(GroundFloorPlan, "Ground Floor Plan",
                                              {{"isLeaf", false},
                                               {"folder", "folder-7"},
                                               {"isImport", true},
                                               {"docName", "GF"},
                                               {"discipline", "Architecture"},
                                               {"building", "A"},
                                               {"floor", "00"},
                                               {"other", 1}}),
                                         Item(RoofPlan, "Roof Plan")});
    const std::string answer = Prepare(request);

    // An ordered_json keeps the members in the order written here, whereas a plain json would sort
    // them by name. The answer is compared as text, so the order counts.
    const nlohmann::ordered_json expected = nlohmann::ordered_json::array({{{"filePath", PreparedPath(GroundFloorPlan)},
                                                                            {"key", GroundFloorPlan},
                                                                            {"ext", "pdf"},
                                                                            {"title", "Ground Floor Plan"},
                                                                            {"isLeaf", false},
                                                                            {"folder", "folder-7"},
                                                                            {"isImport", true},
                                                                            {"docName", "GF"},
                                                                            {"discipline", "Architecture"},
                                                                            {"building", "A"},
                                                                            {"floor", "00"}}});
    EXPECT_EQ(answer, expected.dump()) << "members in order, pass-through members with their kinds";
    EXPECT_EQ(FileNames(PreparedFolder()), std::vector<std::string>{std::string(GroundFloorPlan) + ".pdf"});
    // rfind() with position 0 can match at the very beginning only, so this asks whether the text
    // starts with "%PDF-".
    EXPECT_EQ(ReadText(PreparedPath(GroundFloorPlan)).rfind("%PDF-", 0), 0u) << "the publisher's document";
    // The item is the first of the request, so its output folder is number 0.
    EXPECT_TRUE(FileNames(TempPublishFolder() + "/0").empty()) << "moved out of its output folder";

    EXPECT_EQ(AlertTexts(), std::vector<std::string>{
                                "Now Archicad is going to publish the some items. It will take several minutes."});
    ASSERT_EQ(host.ui.dialogs.size(), 1u);
    const Emulator::ShownDialog& report = host.ui.dialogs[0];
    EXPECT_EQ(report.resourceId, 32520);
    EXPECT_EQ(ReportTexts("text"), std::vector<std::string>{"The following Items could not be published."});
    EXPECT_EQ(ReportTexts("list"), std::vector<std::string>{"Name"}) << "the list's header";
    EXPECT_EQ(ReportTexts("button"), std::vector<std::string>{"OK"});
    // The report shows the title from the request, not the key.
    EXPECT_EQ(ReportRows(), std::vector<std::string>{"Roof Plan"});
    EXPECT_TRUE(report.accepted) << "closed with its button";

    // The history holds the answer as a string inside the object, not as a nested array, so its
    // quotes are escaped once more.
    EXPECT_EQ(History("project-1"),
              nlohmann::ordered_json({{"publishSet", "set-label"}, {"publishItems", answer}}).dump());
}

TEST_F(PreparedDocumentsTest, TheAlertAndTheReportSpeakTheHostsLanguage)
{
    struct Case {
        const char* description;
        const char* language;
        bool applicationFails;
        const char* alert;
        const char* report;
    };
    // German has its own texts; French, like a host whose language cannot be found out, gets the
    // English ones.
    const Case cases[] = {
        {"German", "GER", false, "Jetzt wird Archicad einige Artikel veröffentlichen. Es dauert einige Minuten.",
         "Die folgenden Artikel konnten nicht veroeffentlicht werden."},
        {"French", "FRA", false, "Now Archicad is going to publish the some items. It will take several minutes.",
         "The following Items could not be published."},
        {"language unknown", "GER", true,
         "Now Archicad is going to publish the some items. It will take several minutes.",
         "The following Items could not be published."},
    };
    // An item that always fails never enters the cache, so every case publishes it again and
    // brings up the report again.
    host.publisher.failingItems = {APIGuidFromString(SectionAA)};
    for (const Case& c : cases) {
        // Alerts and dialogs are compared as complete lists, so each case has to start with none.
        host.ui.alerts.clear();
        host.ui.dialogs.clear();
        host.calls.ClearFaults();
        host.environment.SetLanguage(c.language);
        // The host is set to German all the same; only the question for its language fails, so
        // English texts prove the fallback.
        if (c.applicationFails)
            host.calls.InjectFault("APPL");
        EXPECT_EQ(Prepare(PrepareRequest({Item(SectionAA, "Section A-A")})), "[]") << c.description;
        EXPECT_EQ(AlertTexts(), std::vector<std::string>{c.alert}) << c.description;
        ASSERT_EQ(host.ui.dialogs.size(), 1u) << c.description;
        EXPECT_EQ(ReportTexts("text"), std::vector<std::string>{c.report}) << c.description;
        EXPECT_EQ(ReportRows(), std::vector<std::string>{"Section A-A"}) << c.description;
    }
}

TEST_F(PreparedDocumentsTest, CachedItemsAreNotPublishedAgainAndOutputFoldersFollowThePosition)
{
    ASSERT_NE(Prepare(PrepareRequest({Item(GroundFloorPlan, "G"), Item(RoofPlan, "R")})), "[]");
    ASSERT_EQ(PublishCalls().size(), 2u);
    // Output folders are numbered from 0 by the position in the request, so the second item goes
    // to "/1".
    EXPECT_NE(PublishCalls()[1].find(TempPublishFolder() + "/1, " + RoofPlan), std::string::npos) << PublishCalls()[1];

    // A cached file is found by the key anywhere in its name.
    std::filesystem::rename(PreparedPath(RoofPlan), PreparedFolder() + "/old-" + RoofPlan + ".pdf");
    // Forgets the first two publisher calls, so that the log shows only what the second request
    // causes.
    host.calls.Clear();
    const json answer =
        json::parse(Prepare(PrepareRequest({Item(GroundFloorPlan, "G"), Item(RoofPlan, "R"), Item(SectionAA, "S")})));
    // Section A-A is third in the request and gets folder "/2", although it is the first item this
    // preparation publishes: positions count cached items too.
    EXPECT_EQ(PublishCalls(), std::vector<std::string>{"set " + std::string(ConstructionSet) + ", " +
                                                       TempPublishFolder() + "/2, " + SectionAA})
        << "only the third item is published, into the output folder of its position";
    ASSERT_EQ(answer.size(), 3u);
    EXPECT_EQ(answer[0]["filePath"], PreparedPath(GroundFloorPlan));
    // The answer gives the name of the file that was found, not the name the cache would have
    // chosen.
    EXPECT_EQ(answer[1]["filePath"], PreparedFolder() + "/old-" + RoofPlan + ".pdf");
    EXPECT_EQ(answer[2]["filePath"], PreparedPath(SectionAA));
    // Folder "/0" came from the first preparation. The item at that place is cached this time, so
    // nothing makes the folder again.
    EXPECT_FALSE(std::filesystem::exists(TempPublishFolder() + "/0")) << "TempPublish is made anew";
    EXPECT_TRUE(host.ui.dialogs.empty()) << "no report without a failed item";
}

TEST_F(PreparedDocumentsTest, AnItemTwiceInOneRequestIsPreparedTwiceAndTheLaterDocumentTakesTheCachedPlace)
{
    // The cache is listed once, so the second element publishes again and finds its document's
    // place taken by the first: the host's move refuses it unless the first is deleted.
    const json answer =
        json::parse(Prepare(PrepareRequest({Item(GroundFloorPlan, "first"), Item(GroundFloorPlan, "second")})));
    EXPECT_EQ(PublishCalls().size(), 2u);
    ASSERT_EQ(answer.size(), 2u) << answer.dump();
    EXPECT_EQ(answer[0]["filePath"], PreparedPath(GroundFloorPlan));
    // Both entries name the same file, so the first one also leads to the document that was
    // published second.
    EXPECT_EQ(answer[1]["filePath"], PreparedPath(GroundFloorPlan));
    EXPECT_EQ(FileNames(PreparedFolder()), std::vector<std::string>{std::string(GroundFloorPlan) + ".pdf"});
    EXPECT_EQ(ReadText(PreparedPath(GroundFloorPlan)).rfind("%PDF-", 0), 0u);
    // The second element had folder "/1"; were the move refused, its document would still be lying
    // there.
    EXPECT_TRUE(FileNames(TempPublishFolder() + "/1").empty()) << "the second document moved into the cache";
    EXPECT_TRUE(host.ui.dialogs.empty()) << "no item failed";
}

TEST_F(PreparedDocumentsTest, AMalformedRequestPublishesNothingAndReportsNothing)
{
    struct Case {
        const char* description;
        std::string request;
    };
    // Places the bad element behind a good one. As nothing at all may be published, the whole
    // request has to be checked before the first item is started.
    auto with = [](const json& element) { return PrepareRequest({Item(GroundFloorPlan, "G"), element}).dump(); };
    // The optional members are checked for their kind: isLeaf must not be a text, folder and floor
    // must not be numbers, and isImport must not be null. An absent member is accepted, as
    // requests without these members elsewhere show.
    const Case cases[] = {
        {"not JSON", "{\"guid\": "},
        {"an array", "[]"},
        {"no set", json{{"publishItems", json::array()}}.dump()},
        {"a set that is a number", json{{"guid", 1}, {"publishItems", json::array()}}.dump()},
        {"items that are an object", json{{"guid", ConstructionSet}, {"publishItems", json::object()}}.dump()},
        {"an element that is a text", with("Roof Plan")},
        {"an element without key", with(json{{"title", "R"}})},
        {"a title that is a number", with(json{{"key", RoofPlan}, {"title", 3}})},
        {"isLeaf as a text", with(Item(RoofPlan, "R", {{"isLeaf", "true"}}))},
        {"folder as a number", with(Item(RoofPlan, "R", {{"folder", 12}}))},
        {"isImport as null", with(Item(RoofPlan, "R", {{"isImport", nullptr}}))},
        {"floor as a number", with(Item(RoofPlan, "R", {{"floor", 0}}))},
    };
    // Stores a history first, because "[]" is also what a project without any history reads. The
    // check after it makes sure there is something to reset.
    ASSERT_TRUE(BoolOf(
        CallApi("SetPublishHistory", Js(json(json{{"projectId", "earlier"}, {"publishItems", "[]"}}.dump()).dump()))));
    ASSERT_NE(History("earlier"), "[]");
    for (const Case& c : cases) {
        host.calls.Clear();
        // A refused request is answered with an empty text, unlike "[]", which stands for a valid
        // request that prepared nothing.
        EXPECT_EQ(StringOf(CallApi("PreparePublishDocs", Js(json(c.request).dump()))), "") << c.description;
        EXPECT_TRUE(PublishCalls().empty()) << c.description;
        EXPECT_FALSE(std::filesystem::exists(TempPublishFolder())) << c.description << ": no folder made";
        EXPECT_EQ(History("earlier"), "[]") << c.description << ": the history is reset";
    }
    EXPECT_TRUE(host.ui.dialogs.empty());
    // Alerts are not cleared within the loop, so their number has to equal the number of cases.
    EXPECT_EQ(AlertTexts().size(), std::size(cases)) << "the alert comes first, every time";
}

TEST_F(PreparedDocumentsTest, AnEmptyListPreparesNothingAndTheHistoryNeedsProjectAndSet)
{
    EXPECT_EQ(Prepare(PrepareRequest({})), "[]");
    EXPECT_TRUE(host.ui.dialogs.empty());
    EXPECT_EQ(AlertTexts().size(), 1u);
    // An empty result is still recorded for the project; "[]" would mean that there is no history
    // for it.
    EXPECT_NE(History("project-1"), "[]") << "an empty preparation is one";

    json request = PrepareRequest({Item(GroundFloorPlan, "G")});
    // The publish set is not needed to prepare documents, only to record them, so the request
    // below still succeeds.
    request.erase("publishSet");
    EXPECT_NE(Prepare(request), "[]");
    EXPECT_EQ(History("project-1"), "[]") << "without a publish set the history stays reset";
    // Looks at the palette's own field as well, since the page would read "[]" for a foreign
    // project too.
    EXPECT_EQ(Palette().publishHistory->publishItems.ToUtf8(), "[]");
}

TEST_F(PreparedDocumentsTest, KeysThatAreNoGuidFailAndNeverReachTheCache)
{
    // Fills the cache on purpose. Files are looked up by the key anywhere in their name, so an
    // empty key would match this document, and a piece of a GUID might. Such keys have to be
    // turned away before the lookup.
    ASSERT_NE(Prepare(PrepareRequest({Item(GroundFloorPlan, "G")})), "[]");
    host.calls.Clear();
    host.ui.dialogs.clear();
    const std::string answer = Prepare(PrepareRequest(
        {Item("", "empty"), Item("../../escape", "slash"), Item("4DCF8D32", "part of a GUID"), Item(RoofPlan, "R")}));
    const json documents = json::parse(answer);
    ASSERT_EQ(documents.size(), 1u) << answer;
    EXPECT_EQ(documents[0]["key"], RoofPlan);
    // All three keys end in the ordinary report and do not stop the request: the valid item behind
    // them is still prepared.
    EXPECT_EQ(ReportRows(), (std::vector<std::string>{"empty", "slash", "part of a GUID"}));
    EXPECT_EQ(PublishCalls().size(), 1u) << "only the item with a GUID key was published";
    // Only the two documents with GUID names are in the cache; "../../escape" left no file there.
    EXPECT_EQ(FileNames(PreparedFolder()),
              (std::vector<std::string>{std::string(GroundFloorPlan) + ".pdf", std::string(RoofPlan) + ".pdf"}));
}

TEST_F(PreparedDocumentsTest, KeysOfEitherCaseShareTheCacheInTheHostsForm)
{
    std::string lower = GroundFloorPlan;
    // A GUID has only ASCII characters, so the plain tolower is enough here.
    std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
    const json first = json::parse(Prepare(PrepareRequest({Item(lower, "G")})));
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0]["key"], lower) << "the page's key comes back as it was given";
    // The two forms are kept apart: the answer repeats the lower-case key, while the file is named
    // by the host's spelling. This is what lets the upper-case request below find it.
    EXPECT_EQ(first[0]["filePath"], PreparedPath(GroundFloorPlan)) << "the cache file has the host's form";

    host.calls.Clear();
    const json second = json::parse(Prepare(PrepareRequest({Item(GroundFloorPlan, "G")})));
    EXPECT_TRUE(PublishCalls().empty()) << "found in the cache";
    EXPECT_EQ(second[0]["filePath"], PreparedPath(GroundFloorPlan));
}

TEST_F(PreparedDocumentsTest, AnUnknownSetFailsEveryItemThatIsNotCached)
{
    // Puts the ground floor into the cache while the set is still valid.
    ASSERT_NE(Prepare(PrepareRequest({Item(GroundFloorPlan, "G")})), "[]");
    host.ui.dialogs.clear();
    // The cached item needs no publisher, so the bad set does not affect it. The 3D view would
    // have to be published and therefore fails.
    const json answer =
        json::parse(Prepare(PrepareRequest({Item(GroundFloorPlan, "G"), Item(View3D, "3D")}, "not a GUID")));
    ASSERT_EQ(answer.size(), 1u);
    EXPECT_EQ(answer[0]["key"], GroundFloorPlan);
    EXPECT_EQ(ReportRows(), std::vector<std::string>{"3D"});
}

TEST_F(PreparedDocumentsTest, ADocumentIsReusedOnlyForTheSameProjectUnchangedSinceItWasPrepared)
{
    const std::string samplePath = std::string(DORNAVEL_SOURCE_DIR) + "/Samples/SmallHouse.json";
    // The sample without two of its walls: another project whose publisher sets carry the same GUIDs.
    const API_Guid deletedWalls[] = {APIGuidFromString("6158E32F-7FD2-4CEF-93FD-D29DD78439C4"),
                                     APIGuidFromString("4032A384-791D-4CA6-9DD8-61DC9985BDA6")};
    // Builds the edit that takes the two walls out of the open project; all other elements keep
    // their order.
    auto withoutTheWalls = [&deletedWalls](Emulator::Project& project) {
        std::vector<Emulator::Element> kept;
        for (const Emulator::Element& element : std::as_const(project.elements)) {
            if (element.guid != deletedWalls[0] && element.guid != deletedWalls[1])
                kept.push_back(element);
        }
        project.elements = std::move(kept);
    };
    nlohmann::json sample = nlohmann::json::parse(ReadText(samplePath));
    auto& elements = sample["elements"];
    // Erases by position, not by GUID: the first two entries of the sample have to be the two
    // walls named above. If the sample is reordered, the check of the drawn elements fails for
    // this project.
    elements.erase(elements.begin(), elements.begin() + 2);
    const std::string otherProject = tempRoot->Path() + "/OtherHouse.json";
    WriteText(otherProject, sample.dump());

    struct Case {
        const char* description;
        std::function<void()> between;  // what happens between the two preparations
        bool wallsDeleted;              // the project has lost the two walls by the second one
        bool publishedAgain;
    };
    std::string error;
    // Documents are given up whenever the project may have changed, even without proof: opening
    // the same file again, an undoable command that does nothing and a new project all lead to
    // publishing again. A selection or a window change does not. The assertions inside the steps
    // end only the step itself, not the loop.
    const Case cases[] = {
        {"the same project, unchanged", [] {}, false, false},
        {"a selection and a window change are no change of the project",
         [&] {
             host.UserSelect({deletedWalls[0]});
             ASSERT_EQ(ACAPI_Automate(APIDo_ShowSelectionIn3DID), NoError);
         },
         false, false},
        {"another project with the same publisher set GUIDs",
         [&] { ASSERT_TRUE(host.OpenProject(otherProject, &error)) << error; }, true, true},
        {"the same project file opened again: it may have changed meanwhile",
         [&] { ASSERT_TRUE(host.OpenProject(samplePath, &error)) << error; }, false, true},
        {"the same project with two walls deleted", [&] { host.EditProject(withoutTheWalls); }, true, true},
        {"an undoable command, whatever it changed",
         [] { ASSERT_EQ(ACAPI_CallUndoableCommand("Nothing", [] { return NoError; }), NoError); }, false, true},
        {"a new project that the host made",
         [&] { ASSERT_EQ(host.registrations.projectHandler(APINotify_NewAndReset, 0), NoError); }, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        // Starts each case from the unedited sample. Opening it also makes the documents of the
        // case before out of date, so the first preparation does not reuse them.
        ASSERT_TRUE(host.OpenProject(samplePath, &error)) << error;
        const json first = json::parse(Prepare(PrepareRequest({Item(GroundFloorPlan, "Ground Floor Plan")})));
        ASSERT_EQ(first.size(), 1u);
        const std::string firstPath = first[0]["filePath"];

        c.between();
        // Both logs are emptied after the step in between, so what they hold later comes from the
        // second preparation alone.
        host.calls.Clear();
        host.views.savedDrawings.clear();
        const json second = json::parse(Prepare(PrepareRequest({Item(GroundFloorPlan, "Ground Floor Plan")})));
        ASSERT_EQ(second.size(), 1u);
        const std::string secondPath = second[0]["filePath"];
        EXPECT_EQ(PublishCalls().size(), c.publishedAgain ? 1u : 0u);
        // PreparedPath() is evaluated after the change. With a changed project it gives another
        // path for the same key, which is why the two paths are expected to differ further down.
        EXPECT_EQ(secondPath, PreparedPath(GroundFloorPlan)) << "in the cache of the project as it is now";
        EXPECT_EQ(ReadText(secondPath).rfind("%PDF-", 0), 0u);
        if (!c.publishedAgain) {
            EXPECT_EQ(secondPath, firstPath) << "the document prepared before";
            // Nothing was drawn for a reused document, so the checks of the drawing do not apply.
            continue;
        }
        EXPECT_NE(secondPath, firstPath);
        // Documents of the earlier state must not pile up or be found by a later lookup.
        EXPECT_FALSE(std::filesystem::exists(firstPath)) << "the document that is no longer current is gone";
        ASSERT_EQ(host.views.savedDrawings.size(), 1u);
        const std::vector<API_Guid>& drawn = host.views.savedDrawings.back().elements;
        // Counts the first deleted wall in the new drawing: 0 when the project has lost it, 1 in
        // the cases that publish again with the walls still there.
        EXPECT_EQ(std::count(drawn.begin(), drawn.end(), deletedWalls[0]), c.wallsDeleted ? 0 : 1)
            << "the document handed over shows the project as it is";
    }
}

TEST_F(PreparedDocumentsTest, ThePreparationShowsItsProgressInTheHostsProcessWindow)
{
    // Puts one of the two items into the cache, to show that a cached item gets its phase as well.
    ASSERT_NE(Prepare(PrepareRequest({Item(GroundFloorPlan, "G")})), "[]");
    // Removes the window of the first preparation, so that exactly one is left to examine.
    host.processWindow.windows.clear();
    const json answer = json::parse(
        Prepare(PrepareRequest({Item(GroundFloorPlan, "Ground Floor Plan"), Item(SectionAA, "Section A-A")})));
    EXPECT_EQ(answer.size(), 2u);
    ASSERT_EQ(host.processWindow.windows.size(), 1u);
    const Emulator::ProcessWindow& window = host.processWindow.windows[0];
    EXPECT_EQ(window.title, "Publishing documents");
    // The phases are announced up front from the length of the request, cached items included.
    EXPECT_EQ(window.phaseCount, 2);
    EXPECT_EQ(window.phases, (std::vector<GS::UniString>{"Item 1 of 2: Ground Floor Plan", "Item 2 of 2: Section A-A"}))
        << "a phase for the cached item too";
    EXPECT_FALSE(window.open) << "closed when the preparation is over";
    EXPECT_FALSE(window.cancelled);

    host.processWindow.windows.clear();
    EXPECT_EQ(Prepare(PrepareRequest({})), "[]");
    EXPECT_TRUE(host.processWindow.windows.empty()) << "nothing to prepare, no window";
}

TEST_F(PreparedDocumentsTest, ACancelledPreparationKeepsWhatWasPreparedAndReportsTheRest)
{
    struct Case {
        const char* description;
        const char* language;
        const char* title;
        const char* phase;
        const char* message;
    };
    // The item's title is put into the phase text untranslated, so the German phase also ends in
    // "Ground Floor Plan".
    const Case cases[] = {
        {"English", "ENG", "Publishing documents", "Item 1 of 3: Ground Floor Plan",
         "Publishing was cancelled. The following Items were not published."},
        {"German", "GER", "Dokumente werden veröffentlicht", "Artikel 1 von 3: Ground Floor Plan",
         "Das Veröffentlichen wurde abgebrochen. Die folgenden Artikel wurden nicht veröffentlicht."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        host.environment.SetLanguage(c.language);
        host.processWindow.windows.clear();
        host.ui.dialogs.clear();
        // Empties the call log, because the number of publisher calls is compared for each
        // language on its own.
        host.calls.Clear();
        // The user presses Cancel while the first item is published.
        host.processWindow.cancelAfterPhases = 1;
        host.ui.dialogAnswers = {Emulator::DialogAnswer::Accepted()};
        // Opened anew: nothing of the case before is in the cache.
        std::string error;
        ASSERT_TRUE(host.OpenProject(std::string(DORNAVEL_SOURCE_DIR) + "/Samples/SmallHouse.json", &error));
        const std::string answer = Prepare(PrepareRequest(
            {Item(GroundFloorPlan, "Ground Floor Plan"), Item(RoofPlan, "Roof Plan"), Item(SectionAA, "Section A-A")}));

        const json documents = json::parse(answer);
        // The item in work at the moment of the cancel is still finished and handed over; the two
        // behind it are not started.
        ASSERT_EQ(documents.size(), 1u) << answer;
        EXPECT_EQ(documents[0]["key"], GroundFloorPlan);
        EXPECT_EQ(FileNames(PreparedFolder()), std::vector<std::string>{std::string(GroundFloorPlan) + ".pdf"});
        EXPECT_EQ(PublishCalls().size(), 1u) << "nothing published after the cancel";
        ASSERT_EQ(host.processWindow.windows.size(), 1u);
        const Emulator::ProcessWindow& window = host.processWindow.windows[0];
        EXPECT_EQ(window.title, c.title);
        // One phase only: the cancel is noticed before the second item would announce itself.
        EXPECT_EQ(window.phases, std::vector<GS::UniString>{c.phase});
        EXPECT_TRUE(window.cancelled);
        // The window has to be closed on the way out through a cancel too, not just after a full
        // run.
        EXPECT_FALSE(window.open);

        ASSERT_EQ(host.ui.dialogs.size(), 1u);
        EXPECT_EQ(ReportTexts("text"), std::vector<std::string>{c.message});
        // Items that were not reached appear in the report like failed ones, under the text for a
        // cancel.
        EXPECT_EQ(ReportRows(), (std::vector<std::string>{"Roof Plan", "Section A-A"}));
        EXPECT_EQ(History("project-1"),
                  nlohmann::ordered_json({{"publishSet", "set-label"}, {"publishItems", answer}}).dump())
            << "the prepared list is the history, as usual";
    }
}

TEST_F(PreparedDocumentsTest, ItemsThatFailedBeforeTheCancelAreReportedWithThoseNotReached)
{
    host.publisher.failingItems = {APIGuidFromString(GroundFloorPlan)};
    // The second phase belongs to the roof plan: the first item has failed by then, the second is
    // still finished, and the third is not reached.
    host.processWindow.cancelAfterPhases = 2;
    host.ui.dialogAnswers = {Emulator::DialogAnswer::Accepted()};
    const json documents = json::parse(Prepare(PrepareRequest(
        {Item(GroundFloorPlan, "Ground Floor Plan"), Item(RoofPlan, "Roof Plan"), Item(SectionAA, "Section A-A")})));
    ASSERT_EQ(documents.size(), 1u);
    EXPECT_EQ(documents[0]["key"], RoofPlan);
    // One text covers both kinds of item: once cancelled, the report uses the cancel message even
    // though the first item failed by itself.
    EXPECT_EQ(ReportTexts("text"),
              std::vector<std::string>{"Publishing was cancelled. The following Items were not published."});
    EXPECT_EQ(ReportRows(), (std::vector<std::string>{"Ground Floor Plan", "Section A-A"})) << "in request order";

    // A cancel that comes with the last item leaves nothing unprepared: no report.
    host.ui.dialogs.clear();
    // Lets the publisher accept all items again, so that only the cancel could cause a report.
    host.publisher.failingItems.clear();
    // With a single item the cancel arrives during the last one, which is still completed.
    host.processWindow.cancelAfterPhases = 1;
    EXPECT_EQ(json::parse(Prepare(PrepareRequest({Item(SectionAA, "Section A-A")}))).size(), 1u);
    // Makes sure that the cancel really took place; otherwise the missing report would prove
    // nothing.
    EXPECT_TRUE(host.processWindow.windows.back().cancelled);
    EXPECT_TRUE(host.ui.dialogs.empty());
}

TEST_F(PreparedDocumentsTest, WithoutAProcessWindowThePreparationGoesOn)
{
    // Makes the host call that opens the window fail. The window is a convenience, so both
    // documents are still expected.
    host.calls.InjectFault("IPRW");
    EXPECT_EQ(json::parse(Prepare(PrepareRequest({Item(GroundFloorPlan, "G"), Item(SectionAA, "S")}))).size(), 2u);
    EXPECT_TRUE(host.processWindow.windows.empty());
    // After the failed opening, no phase may be started, no cancel asked for and no window closed,
    // as there is none to act on.
    EXPECT_TRUE(HostCallsOf({"NPRP", "IPRC", "CPRW"}).empty()) << "no window, none of its operations";
}

TEST_F(PreparedDocumentsTest, WithoutAPaletteNothingIsShown)
{
    DornavelPalette::Instance = GS::Ref<DornavelPalette>();
    // The request itself is valid, so the empty answer comes from the missing palette. With a
    // palette, even a malformed request would have shown the alert.
    EXPECT_EQ(DornavelPalette::PreparePublishDoc(GS::UniString(PrepareRequest({Item(GroundFloorPlan, "G")}).dump())),
              GS::UniString());
    EXPECT_TRUE(host.ui.alerts.empty());
    EXPECT_FALSE(std::filesystem::exists(PreparedFolder()));
}

}  // namespace
