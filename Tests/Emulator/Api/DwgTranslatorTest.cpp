// The DWG translator add-on through ACAPI_Command_Call: its default configuration, drawings of
// the front 2D window read back by an independent DXF reader, the call log, and everything it
// refuses as the host's add-on does.
#include "DrawingTestSupport.hpp"
#include "HostFixture.hpp"
#include "MDCLParams.hpp"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Parameters = std::vector<std::pair<std::string, std::string>>;

// Sends commands to the translator as parameter lists of string pairs and checks the error code,
// the files and the call log. A save usually takes two steps: asking for the default
// configuration, then passing its URL as ConfigFile together with the target's URL. What is drawn
// depends on the shared host, namely its elements, front window and section marker, so tests set
// these before the save. The fixture owns the parameter lists, because the calls only receive
// their handles.
const API_ModulID DwgTranslator{1198731108, 1322668197};
constexpr GSType GetDefaultConfiguration = FourCC("GDCO");
constexpr GSType Save = FourCC("SAV2");

class DwgTranslatorTest : public HostTest {
protected:
    // The lists go first, since destroying them is what releases the host's side. Left to the
    // fixture's destructor, they would still be registered at the check below and would outlive
    // the base class's TearDown.
    void TearDown() override
    {
        lists.clear();
        EXPECT_TRUE(host.moduleCommands.parameterLists.empty());
        HostTest::TearDown();
    }

    // A parameter list of string parameters, released at the end of the test.
    GSHandle List(const Parameters& parameters)
    {
        // Held by pointer, so a growing vector moves only the pointers and lists handed out
        // earlier stay where they are.
        lists.push_back(std::make_unique<GSAPI::MDCLParams>());
        for (const auto& parameter : parameters)
            EXPECT_EQ(lists.back()->AddString(parameter.first.c_str(), parameter.second.c_str()), NoError)
                << parameter.first;
        return lists.back()->GetHandle();
    }

    // The defaults describe a correct call, so a test spells out only what it wants to be
    // different. The result stays null for the save, which answers only with its error code.
    GSErrCode Call(GSType command, GSHandle list, void* result = nullptr, Int32 version = 1,
                   const API_ModulID& module = DwgTranslator)
    {
        return ACAPI_Command_Call(&module, command, version, list, static_cast<GSPtr>(result), true);
    }

    // The default configuration's URL, as the translator answers it.
    std::string ConfigurationURL()
    {
        // Asking also makes the translator write the file if it is missing, so the URL returned
        // here names a configuration that a following save can read. On failure the test is marked
        // failed and the text may be empty.
        IO::Location location;
        EXPECT_EQ(Call(GetDefaultConfiguration, List({{"Mode", "Default"}}), &location), NoError);
        GS::UniString url;
        EXPECT_EQ(location.ToURL(&url), NoError);
        return url.ToUtf8();
    }

    // Turns a plain path into the form the FileName and ConfigFile parameters need, with special
    // characters percent-encoded.
    static std::string URL(const std::string& path)
    {
        GS::UniString url;
        EXPECT_EQ(IO::Location(GS::UniString(path)).ToURL(&url), NoError);
        return url.ToUtf8();
    }

    // Parsing with exceptions off gives a discarded value for broken output, which the caller
    // notices because it is not an object. The reader's own output becomes the failure message
    // when it exits with an error.
    nlohmann::json ReadDxf(const std::string& path)
    {
        std::string output;
        EXPECT_EQ(DrawingTesting::ReadDxfAsJson(path, &output), 0) << output;
        return nlohmann::json::parse(output, nullptr, false);
    }

    // Keeps each list alive until TearDown, so a handle can be used in several calls of one test.
    std::vector<std::unique_ptr<GSAPI::MDCLParams>> lists;
};

TEST_F(DwgTranslatorTest, DefaultConfigurationIsWrittenWhenMissingAndAnsweredByLocation)
{
    IO::Location location;
    ASSERT_EQ(Call(GetDefaultConfiguration, List({{"Mode", "Default"}}), &location), NoError);
    GS::UniString path;
    ASSERT_EQ(location.ToPath(&path), NoError);
    GS::UniString userFolder;
    host.environment.GetSpecialFolder(API_UserDocumentsFolderID).ToPath(&userFolder);
    EXPECT_EQ(path.ToUtf8(), userFolder.ToUtf8() + "/Translators/Default DWG Translator.xml");
    EXPECT_NE(DrawingTesting::ReadFile(path.ToUtf8()).find("<DwgTranslatorConfiguration"), std::string::npos);

    // The user's own settings in that file stay.
    const std::string edited = DrawingTesting::ReadFile(path.ToUtf8()) + "<!-- edited -->\n";
    // The marker line would be lost if the second request wrote the default file again.
    DrawingTesting::WriteFile(path.ToUtf8(), edited);
    IO::Location again;
    ASSERT_EQ(Call(GetDefaultConfiguration, List({{"Mode", "Default"}}), &again), NoError);
    EXPECT_EQ(again, location);
    EXPECT_EQ(DrawingTesting::ReadFile(path.ToUtf8()), edited);
}

// The configured path is a Windows one that cannot be resolved here. The command still succeeds
// and hands the text back unchanged, leaving the caller to notice the error in the location's own
// status.
TEST_F(DwgTranslatorTest, SettingsFromAnotherMachineAreAnsweredAsTheyAreAndNothingIsWritten)
{
    host.dwgTranslator.configurationFile = "C:\\Translators\\Default DWG Translator.xml";
    IO::Location location;
    ASSERT_EQ(Call(GetDefaultConfiguration, List({{"Mode", "Default"}}), &location), NoError);
    EXPECT_EQ(location.ToDisplayText().ToUtf8(), host.dwgTranslator.configurationFile);
    EXPECT_NE(location.GetStatus(), NoError) << "not a location of this file system";
}

// One model is drawn twice, as floor plan and as section, so the same two elements must give
// different outlines. The roof and the element without 3D information are there to be left out of
// both.
TEST_F(DwgTranslatorTest, SaveWritesOneClosedOutlinePerElementTheFrontWindowShows)
{
    // The plan outline takes the x and y ranges of this box, 1 to 2 and 0 to 1; the section takes
    // x and z.
    AddElement(1, "W-1", API_WallID).box = API_Box3D{1.0, 0.0, 0.0, 2.0, 1.0, 3.0};
    AddElement(2, "S-1", API_SlabID).box = API_Box3D{0.0, 2.0, -0.3, 4.0, 6.0, 0.0};
    AddElement(3, "NO-3D").has3D = false;
    // Above the ground floor's cut plane, so not in its plan; behind the section's viewer.
    AddElement(4, "R-1", API_RoofID).box = API_Box3D{0.0, -2.0, 3.0, 4.0, -1.0, 4.0};
    // Looking north from y = 0.5: the wall is cut, the slab lies beyond.
    host.model.GetProject().section = Emulator::SectionMarker{API_Coord{-1.0, 0.5}, API_Coord{5.0, 0.5}};
    const std::string configuration = ConfigurationURL();
    const struct Case {
        // In the section the horizontal value is the distance from the marker's start at x = -1.
        // The wall's x from 1 to 2 therefore becomes 2 to 3, and the slab's 0 to 4 becomes 1 to 5.
        // The vertical value is the height, -0.3 to 0 for the slab and 0 to 3 for the wall.
        const char* description;
        API_WindowTypeID window;
        std::vector<std::vector<double>> slabOutline;  // corners, counter-clockwise
        std::vector<std::vector<double>> wallOutline;
    } cases[] = {
        {"floor plan: the slab below the cut, the wall cut",
         APIWind_FloorPlanID,
         {{0, 2}, {4, 2}, {4, 6}, {0, 6}},
         {{1, 0}, {2, 0}, {2, 1}, {1, 1}}},
        {"section: the slab beyond, the wall cut, along the line from its start",
         APIWind_SectionID,
         {{1, -0.3}, {5, -0.3}, {5, 0}, {1, 0}},
         {{2, 0}, {3, 0}, {3, 3}, {2, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        // The save has no parameter for the view; the front window alone decides which drawing is
        // written.
        host.views.frontWindow = c.window;
        // A name the URL must percent-encode.
        const std::string target = tempRoot->Path() + "/Plan 1 – Ä.dwg";
        // Both cases save to the same name, so the second also has to replace the first drawing. A
        // leftover plan would show as wrong outlines in the section case.
        ASSERT_EQ(Call(Save, List({{"FileName", URL(target)}, {"ConfigFile", configuration}})), NoError);
        const nlohmann::json drawing = ReadDxf(target);
        // The checks below index into the drawing, which needs a parsed object.
        ASSERT_TRUE(drawing.is_object());
        EXPECT_EQ(drawing["auditErrors"], nlohmann::json::array());
        ASSERT_EQ(drawing["polylines"].size(), 2u) << "neither the roof nor the element without 3D information";
        for (const nlohmann::json& outline : drawing["polylines"])
            EXPECT_TRUE(outline["closed"].get<bool>());
        // The slab comes first although the wall was added first: what is not cut is drawn before
        // what is cut. The texts further down run the other way.
        EXPECT_EQ(drawing["polylines"][0]["layer"], "Slab");
        // Compares the corners in order, so the starting corner and the counter-clockwise
        // direction count too.
        EXPECT_EQ(drawing["polylines"][0]["points"], nlohmann::json(c.slabOutline));
        EXPECT_EQ(drawing["polylines"][0]["lineweight"], 18) << "thin";
        EXPECT_EQ(drawing["polylines"][1]["layer"], "Wall");
        EXPECT_EQ(drawing["polylines"][1]["points"], nlohmann::json(c.wallOutline));
        EXPECT_EQ(drawing["polylines"][1]["lineweight"], 50) << "cut";
        ASSERT_EQ(drawing["texts"].size(), 2u);
        EXPECT_EQ(drawing["texts"][0]["text"], "W-1") << "the cut labelled first";
        EXPECT_EQ(drawing["texts"][1]["text"], "S-1");
        ASSERT_FALSE(host.views.savedDrawings.empty());
        // The host records the format as DXF although the file name ends in .dwg, which is why a
        // DXF reader can check it.
        EXPECT_EQ(host.views.savedDrawings.back().format, "DXF");
        EXPECT_EQ(host.views.savedDrawings.back().file, target);
    }
}

TEST_F(DwgTranslatorTest, TheCallLogShowsTheCommandsWithTheirParameters)
{
    AddElements(1);
    const std::string configuration = ConfigurationURL();
    const std::string target = tempRoot->Path() + "/plan.dwg";
    // Drops what the setup and the configuration request logged, so the positions below count from
    // the save alone.
    host.calls.Clear();
    Call(Save, List({{"FileName", URL(target)}, {"ConfigFile", configuration}}));
    const std::vector<Emulator::LoggedCall> log = host.calls.GetLog();
    // The two parameters and the command fill the last three places; the entry before them is
    // counted but not compared. An additional host call in the save would change the size.
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[1].operation, "ACLP");
    EXPECT_EQ(log[1].arguments, "set, FileName = \"file://" + target + "\"");
    EXPECT_EQ(log[2].arguments, "set, ConfigFile = \"" + configuration + "\"");
    EXPECT_EQ(log[3].operation, "ACAPI_Command_Call");
    // The entry shows both numbers of the add-on's identity, the command as its four letters, the
    // version, and the final true of Call as "silent".
    EXPECT_EQ(log[3].arguments, "1198731108/1322668197, SAV2, version 1, silent");
}

// Goes through the refusals one by one and checks after each table row that the target file has
// not appeared.
TEST_F(DwgTranslatorTest, UnknownOrMissingParametersAndCommandsAreRefusedAndNothingIsWritten)
{
    AddElements(2);
    const std::string configuration = ConfigurationURL();
    const std::string target = tempRoot->Path() + "/plan.dwg";
    // The file exists and is well-formed XML, so only its root element can give it away as no
    // translator configuration.
    const std::string notAConfiguration = tempRoot->Path() + "/notes.xml";
    DrawingTesting::WriteFile(notAConfiguration, "<notes/>");
    IO::Location location;
    // Stands for a handle that is not null but was never made by MDCLParams; it points at eight
    // zero bytes.
    char notAList[8] = {};
    GSPtr notAListPointer = notAList;

    // Each row departs from a working call in one respect, so the expected code belongs to that
    // one cause. An unknown add-on, an unknown command or version, bad parameters, an unsuitable
    // window and a missing folder are told apart by their codes. The first row shares the first
    // number of the identity with the translator, so both numbers must match. Parameters are
    // checked strictly: an unknown extra one is refused just like a missing one.
    const struct Case {
        const char* description;
        GSType command;
        Parameters parameters;
        void* result;
        GSErrCode expected;
        Int32 version;
        API_ModulID module;
        API_WindowTypeID window;
    } cases[] = {
        {"an add-on that is not installed",
         GetDefaultConfiguration,
         {{"Mode", "Default"}},
         &location,
         APIERR_MODULNOTINSTALLED,
         1,
         API_ModulID{1198731108, 1},
         APIWind_FloorPlanID},
        {"a command the translator does not have",
         FourCC("SAVE"),
         {{"Mode", "Default"}},
         &location,
         APIERR_MODULCMDNOTSUPPORTED,
         1,
         DwgTranslator,
         APIWind_FloorPlanID},
        {"a version the command does not speak",
         GetDefaultConfiguration,
         {{"Mode", "Default"}},
         &location,
         APIERR_MODULCMDNOTSUPPORTED,
         2,
         DwgTranslator,
         APIWind_FloorPlanID},
        {"a mode the translator does not know",
         GetDefaultConfiguration,
         {{"Mode", "Custom"}},
         &location,
         APIERR_BADPARS,
         1,
         DwgTranslator,
         APIWind_FloorPlanID},
        {"no mode", GetDefaultConfiguration, {}, &location, APIERR_BADPARS, 1, DwgTranslator, APIWind_FloorPlanID},
        {"a parameter the command does not know",
         GetDefaultConfiguration,
         {{"Mode", "Default"}, {"Format", "DXF"}},
         &location,
         APIERR_BADPARS,
         1,
         DwgTranslator,
         APIWind_FloorPlanID},
        {"no place for the answer",
         GetDefaultConfiguration,
         {{"Mode", "Default"}},
         nullptr,
         APIERR_BADPARS,
         1,
         DwgTranslator,
         APIWind_FloorPlanID},
        {"no configuration",
         Save,
         {{"FileName", URL(target)}},
         nullptr,
         APIERR_BADPARS,
         1,
         DwgTranslator,
         APIWind_FloorPlanID},
        {"no file name",
         Save,
         {{"ConfigFile", configuration}},
         nullptr,
         APIERR_BADPARS,
         1,
         DwgTranslator,
         APIWind_FloorPlanID},
        {"a parameter the save does not know",
         Save,
         {{"FileName", URL(target)}, {"ConfigFile", configuration}, {"Layers", "all"}},
         nullptr,
         APIERR_BADPARS,
         1,
         DwgTranslator,
         APIWind_FloorPlanID},
        {"a file name that is a path, not a URL",
         Save,
         {{"FileName", target}, {"ConfigFile", configuration}},
         nullptr,
         APIERR_BADPARS,
         1,
         DwgTranslator,
         APIWind_FloorPlanID},
        {"a URL of another scheme",
         Save,
         {{"FileName", "https://example.org/plan.dwg"}, {"ConfigFile", configuration}},
         nullptr,
         APIERR_BADPARS,
         1,
         DwgTranslator,
         APIWind_FloorPlanID},
        {"a broken percent code",
         Save,
         {{"FileName", URL(target) + "%4"}, {"ConfigFile", configuration}},
         nullptr,
         APIERR_BADPARS,
         1,
         DwgTranslator,
         APIWind_FloorPlanID},
        {"a configuration that is not there",
         Save,
         {{"FileName", URL(target)}, {"ConfigFile", URL(tempRoot->Path() + "/missing.xml")}},
         nullptr,
         APIERR_BADPARS,
         1,
         DwgTranslator,
         APIWind_FloorPlanID},
        {"a file that is no translator configuration",
         Save,
         {{"FileName", URL(target)}, {"ConfigFile", URL(notAConfiguration)}},
         nullptr,
         APIERR_BADPARS,
         1,
         DwgTranslator,
         APIWind_FloorPlanID},
        {"the 3D window in front",
         Save,
         {{"FileName", URL(target)}, {"ConfigFile", configuration}},
         nullptr,
         APIERR_REFUSEDCMD,
         1,
         DwgTranslator,
         APIWind_3DModelID},
        {"a folder that does not exist",
         Save,
         {{"FileName", URL(tempRoot->Path() + "/missing/plan.dwg")}, {"ConfigFile", configuration}},
         nullptr,
         APIERR_GENERAL,
         1,
         DwgTranslator,
         APIWind_FloorPlanID},
    };
    for (const Case& c : cases) {
        // Set for every row, so the row with the 3D window does not affect the one after it.
        host.views.frontWindow = c.window;
        EXPECT_EQ(Call(c.command, List(c.parameters), c.result, c.version, c.module), c.expected) << c.description;
        // The row with the missing folder names another path, so for that row the error code is
        // the real check.
        EXPECT_FALSE(IO::fileSystem.Contains(IO::Location(GS::UniString(target)))) << c.description;
    }
    host.views.frontWindow = APIWind_FloorPlanID;
    EXPECT_EQ(Call(GetDefaultConfiguration, &notAListPointer, &location), APIERR_BADPARS) << "a handle that is no list";
    // Calls the host directly because Call takes the module by reference and so cannot pass a null
    // pointer.
    EXPECT_EQ(ACAPI_Command_Call(nullptr, GetDefaultConfiguration, 1, List({{"Mode", "Default"}}),
                                 reinterpret_cast<GSPtr>(&location), true),
              APIERR_BADPARS)
        << "no add-on named";
    // Comes last because no translator command can succeed afterwards. The identity is the right
    // one this time, so the refusal comes from the switch alone.
    host.dwgTranslator.installed = false;
    EXPECT_EQ(Call(GetDefaultConfiguration, List({{"Mode", "Default"}}), &location), APIERR_MODULNOTINSTALLED)
        << "the translator removed";
}

// Uses one save list for three attempts: with an injected fault, from a worker thread, and
// normally. The first two must return an error and leave no file.
TEST_F(DwgTranslatorTest, InjectedFaultsAndCallsFromOtherThreadsStopTheCommandBeforeItRuns)
{
    AddElements(1);
    const std::string configuration = ConfigurationURL();
    const std::string target = tempRoot->Path() + "/plan.dwg";
    // Built on the main thread, so the worker makes a single host call and exactly one violation
    // is expected.
    GSHandle saveList = List({{"FileName", URL(target)}, {"ConfigFile", configuration}});

    host.calls.InjectFault("ACAPI_Command_Call", APIERR_MEMFULL);
    EXPECT_EQ(Call(Save, saveList), APIERR_MEMFULL);
    EXPECT_FALSE(IO::fileSystem.Contains(IO::Location(GS::UniString(target))));
    // Without this the next answer could come from the injected fault instead of the thread check.
    host.calls.ClearFaults();

    GSErrCode fromWorker = NoError;
    std::thread worker([&] { fromWorker = Call(Save, saveList); });
    // fromWorker and saveList are shared by reference, so the result may be read only after the
    // join.
    worker.join();
    EXPECT_EQ(fromWorker, APIERR_GENERAL);
    const std::vector<Emulator::ThreadViolation> violations = host.calls.TakeThreadViolations();
    ASSERT_EQ(violations.size(), 1u);
    EXPECT_EQ(violations[0].operation, "ACAPI_Command_Call");
    EXPECT_FALSE(IO::fileSystem.Contains(IO::Location(GS::UniString(target))));

    // Success here shows that the list, the configuration and the target were sound, so the
    // earlier refusals came from the fault and the thread.
    EXPECT_EQ(Call(Save, saveList), NoError) << "the same list still works on the main thread";
}

}  // namespace
