// IFC files exchanged with the page without a transfer: the whole project as IFC text, the
// project's name, IFC text from the page written and opened (and refused without harm when the
// host cannot read it), and downloaded models opened one after the other with the earlier ones'
// elements carried into the last, outlines included, and those the host refuses named.
#include "AddOnFixture.hpp"
#include "HeldReader.hpp"
#include "IfcTestFiles.hpp"

#include "Ifc/IfcReader.hpp"
#include "Ifc/IfcWriter.hpp"

#include "Frameworks/MemoryHandles.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using namespace AddOnTesting;

// Reads in binary so that files compare byte for byte. A file that cannot be opened gives an empty
// string, the same as an empty file.
std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

// A model of `count` walls whose GlobalIds are those of TestGuid(first), TestGuid(first + 1), ...
Emulator::Ifc::Model Walls(int first, int count)
{
    Emulator::Ifc::Model model;
    model.projectName = "Model " + std::to_string(first);
    for (int n = first; n < first + count; ++n) {
        // Each wall's box starts at x = n and is 1 long, 0.5 thick and 3 high. Walls(10, 2) gives
        // W10 from 10 to 11 and W11 from 11 to 12, so a wall can be recognised by its position
        // even when its ID is lost.
        model.products.push_back({Ifc(TestGuid(n)), "IfcWall", "W" + std::to_string(n),
                                  Emulator::Ifc::Box{double(n), 0, 0, n + 1.0, 0.5, 3}});
    }
    return model;
}

class IfcExchangeTest : public AddOnTest {
protected:
    std::string WriteModel(const std::string& name, const Emulator::Ifc::Model& model)
    {
        const std::string path = *tempRoot / name;
        std::string error;
        // EXPECT and not ASSERT, because an ASSERT can only be used in a function that returns
        // nothing. The path is returned even when writing failed.
        EXPECT_TRUE(Emulator::Ifc::WriteIfcFile(model, path, &error)) << error;
        return path;
    }
    // Imported IFC text is written here, whereas exports go to the temporary folder.
    std::string ResourceFolder() { return dataRoot->Path() + "/Dornavel/ArchiCAD/resources"; }
    std::vector<std::string> ElementIds() const
    {
        std::vector<std::string> ids;
        for (const Emulator::Element& element : host.model.GetProject().elements)
            ids.push_back(element.id.ToUtf8());
        return ids;
    }
    std::vector<std::string> SaveCalls() const
    {
        std::vector<std::string> saves;
        for (const Emulator::LoggedCall& call : host.calls.GetLog()) {
            if (call.operation == "SAVE")
                saves.push_back(call.arguments);
        }
        return saves;
    }
};

TEST_F(IfcExchangeTest, TheProjectGoesToThePageAsIfcText)
{
    AddElements(3);
    // With one element hidden, finding all three in the file shows that the export does not follow
    // the 3D window.
    ElementNo(2).shownIn3D = false;
    // The quotes inside the raw string belong to the script's text literal. The slash in the name
    // becomes an underscore in the file name, so no subfolder is involved.
    const CallResult result = CallApi("GetIfcFile", Js(R"("models/house")"));
    const std::string text = StringOf(result);
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    ASSERT_EQ(text.rfind("ISO-10303-21;", 0), 0u) << text.substr(0, 200);
    const std::string path = tempRoot->Path() + "/models_house.ifc";
    EXPECT_EQ(ReadFile(path), text) << "the file stays in the temporary folder";

    Emulator::Ifc::Model model;
    std::string error;
    ASSERT_TRUE(Emulator::Ifc::ReadIfcText(text, &model, &error)) << error;
    ASSERT_EQ(model.products.size(), 3u) << "the whole project, also what the 3D window hides";
    // Products come in element order, and each GlobalId is derived from the element's own
    // identity.
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(model.products[n - 1].globalId, Ifc(TestGuid(n)));

    const std::vector<std::string> saves = SaveCalls();
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0], "type 41, " + path + ", translator \"General Translator\", subset 1");
}

TEST_F(IfcExchangeTest, AReaderOfTheLastExportOfANameKeepsItsBytesWhenTheNextIsSaved)
{
    // The host's save writes its file in place; an upload still reading the last export of the
    // name must not be handed the next one's bytes half-way.
    AddElements(2);
    const std::string first = StringOf(CallApi("GetIfcFile", Js(R"("model")")));
    ASSERT_FALSE(first.empty());
    const std::string path = tempRoot->Path() + "/model.ifc";
    // Opened before the second export and held across it, like an upload that is still under way.
    HostTesting::HeldReader upload(path);
    ASSERT_TRUE(upload.IsOpen());
    // The extra element makes the second export differ from the first. With equal contents the
    // test could not tell which one the reader got.
    AddElement(3);
    const std::string second = StringOf(CallApi("GetIfcFile", Js(R"("model")")));
    ASSERT_FALSE(second.empty());
    EXPECT_NE(second, first);
    EXPECT_EQ(ReadFile(path), second) << "the name holds the new export";
    // Nothing is read until the name already holds the new export. Had the save rewritten the same
    // file, the reader would now get the new bytes, so the new export has to arrive as a separate
    // file under the old name.
    EXPECT_EQ(upload.ReadAll(), first) << "the reader keeps the export it opened";
}

TEST_F(IfcExchangeTest, TheIfcFileForThePageIsEmptyWhenNoneIsSaved)
{
    AddElements(1);
    struct Case {
        const char* description;
        const char* name;
        const char* fault;
        bool noTranslators;
    };
    // The names are script literals: R"("")" is an empty text and 3 is a number. In the last three
    // cases the name is good and the host's side fails.
    const Case cases[] = {
        {"an empty name", R"("")", nullptr, false},
        {"not a text", "3", nullptr, false},
        {"the translators refused", R"("model")", "GIET", false},
        {"no translator", R"("model")", nullptr, true},
        {"the save refused", R"("model")", "SAVE", false},
    };
    for (const Case& c : cases) {
        host.calls.Clear();
        host.calls.ClearFaults();
        // Brings the translators back to their initial state, so that removing them in one case
        // does not carry over into the next.
        host.ifcAddOn.Reset();
        if (c.fault != nullptr)
            host.calls.InjectFault(c.fault);
        if (c.noTranslators)
            host.ifcAddOn.exportTranslators.clear();
        // "string:" describes an empty text: the page gets a value of the usual kind and not an
        // error.
        EXPECT_EQ(Describe(CallApi("GetIfcFile", Js(c.name))), "string:") << c.description;
        // Only in the last case does the export get as far as the save. The others must stop
        // before it, so their log may not contain one.
        if (c.fault == nullptr || std::string(c.fault) != "SAVE") {
            EXPECT_TRUE(SaveCalls().empty()) << c.description;
        }
    }
    host.calls.ClearFaults();
    // The refused save must not leave a partial file under the export's name either.
    EXPECT_FALSE(std::filesystem::exists(tempRoot->Path() + "/model.ifc"));
}

TEST_F(IfcExchangeTest, TheProjectNameIsTheHostsOrUntitled)
{
    Palette();
    // The emulated project starts out untitled. Its name counts only once that flag is cleared, as
    // below.
    EXPECT_EQ(Describe(CallApi("RequestFileName")), "string:Untitled");
    host.model.GetProject().untitled = false;
    host.model.GetProject().name = "Tower";
    EXPECT_EQ(Describe(CallApi("RequestFileName")), "string:Tower");
    host.calls.InjectFault("PROJ");
    // A refused query gives an empty text and does not fall back to "Untitled".
    EXPECT_EQ(Describe(CallApi("RequestFileName")), "string:");
}

TEST_F(IfcExchangeTest, IfcTextFromThePageIsWrittenUnderItsNameAndOpened)
{
    AddElements(1);
    const std::string content = ReadFile(WriteModel("page.ifc", Walls(10, 2)));
    // The call answers true although nothing is opened, so the answer alone does not tell whether
    // the import took place; the elements do. Dumping the text as JSON turns it into a script
    // literal with quotes and line breaks escaped.
    EXPECT_TRUE(BoolOf(CallApi("ImportIfcModel", Js(nlohmann::json(content).dump()))));
    EXPECT_EQ(ElementIds(), std::vector<std::string>{"E1"}) << "no name registered: nothing opened";

    EXPECT_TRUE(BoolOf(CallApi("RegisterIfcFileName", Js(R"("from/page.ifc")"))));
    EXPECT_TRUE(BoolOf(CallApi("ImportIfcModel", Js(nlohmann::json(content).dump()))));
    EXPECT_EQ(ReadFile(ResourceFolder() + "/from_page.ifc"), content);
    // The distance between the two iterators is the number of entries in the folder: one, the
    // imported file itself.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(ResourceFolder()), {}), 1)
        << "no temporary file is left";
    // Opening replaces the project, so E1 is gone and only the two walls of the file remain.
    EXPECT_EQ(ElementIds(), (std::vector<std::string>{"W10", "W11"}));
    EXPECT_EQ(host.model.GetProject().elements[0].guid, TestGuid(10)) << "the GlobalId is the element's identity";

    // A zero character would cut the name short at the file system and write another file.
    for (const char* name : {R"("")", R"(".")", R"("..")", "7", R"("page.ifc\u0000.txt")"}) {
        host.calls.Clear();
        // A good name was registered above, so each refused one must also take that name out of
        // use. If it stayed registered, the import on the next line would open from_page.ifc
        // again.
        CallApi("RegisterIfcFileName", Js(name));
        CallApi("ImportIfcModel", Js(R"("ISO-10303-21;")"));
        EXPECT_TRUE(HostCallsOf({"OPEN"}).empty()) << name;
    }
    // The short text sent with the bad names must not have reached the file of the earlier import.
    EXPECT_EQ(ReadFile(ResourceFolder() + "/from_page.ifc"), content);
}

TEST_F(IfcExchangeTest, DownloadedModelsAreOpenedAndTheEarlierOnesCarriedIntoTheLast)
{
    Palette();
    const std::string first = WriteModel("first.ifc", Walls(10, 2));
    const std::string second = WriteModel("second.ifc", Walls(20, 1));
    const std::string third = WriteModel("third.ifc", Walls(30, 2));
    // The second name has no file behind it. It stands between good ones to show that the run goes
    // on past it.
    Palette().importFileNames = {first.c_str(), (*tempRoot / "failed-download.ifc").c_str(), second.c_str(),
                                 third.c_str()};
    EXPECT_TRUE(BoolOf(CallApi("OpenIfcModels")));

    // Without the run's outcomes a model counts as downloaded when its file is there.
    EXPECT_EQ(AlertTexts(), (std::vector<std::string>{
                                "Model is downloaded. Now Archicad is going to load the model. It will take several "
                                "minutes.",
                                "These models could not be imported:\nfailed-download.ifc: it was not downloaded"}));
    EXPECT_EQ(HostCallsOf({"OPEN"}).size(), 3u) << "the three that are there";
    const Emulator::Project& project = host.model.GetProject();
    // The name comes from the last file, third.ifc, and not from the "Model 30" written inside it.
    EXPECT_EQ(project.name.ToUtf8(), "third");
    ASSERT_EQ(project.elements.size(), 5u) << "two own walls and three carried ones";
    EXPECT_EQ(project.elements[0].id.ToUtf8(), "W30");
    // The first models' walls in the order they were opened: W10 and W11 from the first, W20 from
    // the second. Each wall's number is also its xMin.
    const double carriedX[] = {10, 11, 20};
    for (std::size_t i = 0; i < 3; ++i) {
        // Skips the last model's own two walls, which come before the carried ones.
        const Emulator::Element& carried = project.elements[2 + i];
        EXPECT_EQ(carried.type, API_WallID) << i;
        EXPECT_EQ(carried.box.xMin, carriedX[i]) << i << ": from its main record";
        EXPECT_TRUE(carried.id.IsEmpty()) << i << ": the main record has no ID text";
    }
    ASSERT_EQ(host.undo.steps.size(), 3u);
    for (const Emulator::UndoStep& step : host.undo.steps) {
        EXPECT_EQ(step.title.ToUtf8(), "Create Element");
        // One undo step for each carried element, so each can be undone by itself.
        EXPECT_EQ(step.createdElements.size(), 1u);
    }
    // The list is used up: a second call has nothing to open.
    host.calls.Clear();
    // Alerts are kept apart from the call log, so both have to be emptied before the second call
    // is judged.
    host.ui.alerts.clear();
    EXPECT_TRUE(BoolOf(CallApi("OpenIfcModels")));
    EXPECT_TRUE(AlertTexts().empty()) << "a second call has nothing to open";
    EXPECT_TRUE(HostCallsOf({"OPEN"}).empty());
}

TEST_F(IfcExchangeTest, TheModelsNotImportedAreNamedUpToTwentyAndCountedBeyond)
{
    Palette();
    // With no model there at all, this heading takes the place of both the loading message and the
    // heading for a partial failure.
    std::string expected = "None of the models could be downloaded:";
    for (int n = 1; n <= 23; ++n) {
        const std::string name = "Model" + std::to_string(n) + "-V1.ifc";
        Palette().importFileNames.Push(GS::UniString(*tempRoot / name));
        // Only the first 20 go into the expected list. The remaining 23 - 20 = 3 appear as the
        // count in the last line.
        if (n <= 20)
            expected += "\n" + name + ": it was not downloaded";
    }
    CallApi("OpenIfcModels");
    EXPECT_EQ(AlertTexts(), std::vector<std::string>{expected + "\n... and 3 more"});
}

TEST_F(IfcExchangeTest, OneModelIsOnlyOpenedAndALastThatFailsGetsNothing)
{
    host.environment.SetLanguage("GER");
    const std::string only = WriteModel("only.ifc", Walls(10, 2));
    Palette().importFileNames = {only.c_str()};
    CallApi("OpenIfcModels");
    EXPECT_EQ(host.model.GetProject().elements.size(), 2u);
    // With a single model there is nothing to carry, so no element is created and no undo step
    // arises.
    EXPECT_TRUE(host.undo.steps.empty());
    // The literal is split after \xA4 because a hex escape takes in every hex digit that follows,
    // and the "d" of "dt" is one.
    EXPECT_EQ(AlertTexts(), std::vector<std::string>{"Modell wird heruntergeladen. Jetzt l\xC3\xA4"
                                                     "dt Archicad das Modell. Es dauert einige Minuten."});

    // The file exists and so counts as downloaded, but it breaks off in its header, so the host
    // fails to open it.
    std::ofstream(*tempRoot / "truncated.ifc") << "ISO-10303-21;\nHEADER;";
    Palette().importFileNames = {WriteModel("other.ifc", Walls(20, 1)).c_str(), (*tempRoot / "truncated.ifc").c_str()};
    CallApi("OpenIfcModels");
    // Carrying happens only into a last model that has opened. As it did not, the first model
    // stays as the project, with its wall W20 and no undo step.
    ASSERT_EQ(host.model.GetProject().elements.size(), 1u) << "the first opened, the last did not";
    EXPECT_EQ(host.model.GetProject().elements[0].id.ToUtf8(), "W20");
    EXPECT_TRUE(host.undo.steps.empty());
}

// A model of slabs: an L-shaped one, one of a box, and one with neither shape nor placement,
// which has no polygon to be made again from.
Emulator::Ifc::Model Slabs(bool withShapeless, int shapeless = 1)
{
    Emulator::Ifc::Model model;
    model.projectName = "Slabs";
    Emulator::Ifc::Product l{Ifc(TestGuid(40)), "IfcSlab", "SL-L", Emulator::Ifc::Box{0, 0, -0.3, 6, 4, 0}};
    // A 6 by 4 rectangle without its upper right part, from x = 2 and y = 1.5 on. The six corners
    // are listed once, without repeating the first at the end.
    l.footprint = {{0, 0}, {6, 0}, {6, 1.5}, {2, 1.5}, {2, 4}, {0, 4}};
    model.products.push_back(l);
    // The roof has a box but no footprint, so its outline can come only from the box.
    model.products.push_back({Ifc(TestGuid(41)), "IfcRoof", "R-1", Emulator::Ifc::Box{-1, -1, 3, 7, 5, 4}});
    // The shapeless slabs are numbered from 0: a count of 23 gives SL-0 to SL-22 with TestGuid(50)
    // to TestGuid(72). They come after the two that can be carried.
    for (int n = 0; withShapeless && n < shapeless; ++n)
        model.products.push_back({Ifc(TestGuid(50 + n)), "IfcSlab", "SL-" + std::to_string(n), std::nullopt});
    return model;
}

TEST_F(IfcExchangeTest, TheMergeKeepsTheOutlinesOfTheEarlierModelsSlabs)
{
    Palette().importFileNames = {WriteModel("slabs.ifc", Slabs(false)).c_str(),
                                 WriteModel("walls.ifc", Walls(10, 1)).c_str()};
    CallApi("OpenIfcModels");
    const Emulator::Project& project = host.model.GetProject();
    // The last model's wall is at index 0, followed by the carried slab and roof in their order in
    // the file.
    ASSERT_EQ(project.elements.size(), 3u);
    const Emulator::Element& slab = project.elements[1];
    EXPECT_EQ(slab.type, API_SlabID);
    const std::vector<std::pair<double, double>> outline = {{0, 0}, {6, 0}, {6, 1.5}, {2, 1.5}, {2, 4}, {0, 4}};
    ASSERT_EQ(slab.polygon.size(), outline.size()) << "the L-shaped outline, not its box";
    for (std::size_t i = 0; i < outline.size(); ++i) {
        EXPECT_NEAR(slab.polygon[i].x, outline[i].first, 1e-9) << i;
        EXPECT_NEAR(slab.polygon[i].y, outline[i].second, 1e-9) << i;
    }
    EXPECT_NEAR(slab.box.zMin, -0.3, 1e-9);
    const Emulator::Element& roof = project.elements[2];
    EXPECT_EQ(roof.type, API_RoofID);
    // Four corners, those of the box the roof was given.
    ASSERT_EQ(Emulator::PolygonOf(roof).size(), 4u);
    EXPECT_NEAR(roof.box.xMax, 7, 1e-9);
    EXPECT_EQ(host.undo.steps.size(), 2u);
    EXPECT_EQ(AlertTexts().size(), 1u) << "the loading message only: nothing was lost";
    // Handles are compared with the count at the start, so memory read for an element and not
    // released would show up here.
    EXPECT_EQ(Emulator::LiveHandleCount(), handlesAtStart) << "every memo read was released";
}

TEST_F(IfcExchangeTest, ACarriedElementTheHostRefusesIsNamedToTheUser)
{
    const std::string slabs = WriteModel("slabs.ifc", Slabs(true));
    const std::string walls = WriteModel("walls.ifc", Walls(10, 1));
    Palette().importFileNames = {slabs.c_str(), walls.c_str()};
    CallApi("OpenIfcModels");
    // The slab without a shape is the one left out. Its failure does not keep the others from
    // being carried.
    EXPECT_EQ(host.model.GetProject().elements.size(), 3u) << "the wall, the L-shaped slab and the roof";
    ASSERT_EQ(AlertTexts().size(), 2u);
    EXPECT_EQ(AlertTexts()[1], "These elements of the earlier models could not be carried into the model:\nSL-0 (" +
                                   Ifc(TestGuid(50)) + ")");

    // In German, and no more than 20 named.
    host.ui.alerts.clear();
    host.environment.SetLanguage("GER");
    // This file has 25 products: the two that can be carried and 23 that cannot. The walls file is
    // used again as the last model.
    Palette().importFileNames = {WriteModel("many.ifc", Slabs(true, 23)).c_str(), walls.c_str()};
    CallApi("OpenIfcModels");
    ASSERT_EQ(AlertTexts().size(), 2u);
    const std::string alert = AlertTexts()[1];
    // The literal is split again, since the "b" after \xBC would be read as a hex digit.
    EXPECT_EQ(alert.rfind("Diese Elemente der fr\xC3\xBCheren Modelle konnten nicht in das Modell \xC3\xBC"
                          "bernommen werden:\nSL-0 (",
                          0),
              0u)
        << alert;
    // Numbering starts at 0, so SL-19 is the twentieth name and the last one listed.
    EXPECT_NE(alert.find("\nSL-19 ("), std::string::npos) << alert;
    EXPECT_EQ(alert.find("SL-20"), std::string::npos) << alert;
    // The text after the last line break is the closing count, 23 - 20 = 3.
    EXPECT_EQ(alert.substr(alert.rfind('\n') + 1), "... und 3 weitere");
    EXPECT_EQ(Emulator::LiveHandleCount(), handlesAtStart);
}

// IFC text the host cannot read (references nested too deep for its reader, nothing readable in
// it) is written and refused: the host lives on with the project it had.
TEST_F(IfcExchangeTest, IfcTextTheHostCannotReadIsRefusedWithoutHarm)
{
    AddElements(2);
    // This one registration serves all three imports below: a name stays in use after an import.
    EXPECT_TRUE(BoolOf(CallApi("RegisterIfcFileName", Js(R"("deep.ifc")"))));
    const std::string texts[] = {
        IfcTestFiles::DeepPlacementIfcText(100000),
        "ISO-10303-21;\nHEADER;\nFILE_SCHEMA(('IFC4'));\nENDSEC;\nDATA;\n#1=IFCPROJECT('\\X\\');\nENDSEC;\n"
        "END-ISO-10303-21;\n",
    };
    for (const std::string& text : texts) {
        host.calls.Clear();
        // True here says only that the call was accepted, since the host refuses the file. The
        // single OPEN and the unchanged elements tell the real outcome.
        EXPECT_TRUE(BoolOf(CallApi("ImportIfcModel", Js(nlohmann::json(text).dump()))));
        EXPECT_EQ(HostCallsOf({"OPEN"}).size(), 1u);
        // The text is written before the host tries to open it, so the file holds it even though
        // it is refused.
        EXPECT_EQ(ReadFile(ResourceFolder() + "/deep.ifc"), text);
        EXPECT_EQ(ElementIds(), (std::vector<std::string>{"E1", "E2"})) << "the project as it was";
    }
    // The host still opens what it can read.
    const std::string content = ReadFile(WriteModel("page.ifc", Walls(10, 1)));
    EXPECT_TRUE(BoolOf(CallApi("ImportIfcModel", Js(nlohmann::json(content).dump()))));
    // The two old elements give way to the wall only now, when an opening succeeds.
    EXPECT_EQ(ElementIds(), std::vector<std::string>{"W10"});
}

}  // namespace
