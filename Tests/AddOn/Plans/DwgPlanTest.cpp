// The DWG plan: the translator's two commands in order with their parameter lists, a drawing an
// independent reader reads, and every failure point ending in no plan with every list freed.
#include "PlanTestSupport.hpp"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using PlanTesting::FileName;

// The helpers produce the texts the translator is expected to receive: file URLs and the place of
// its configuration. The first test follows a plan that succeeds, the second breaks the same
// sequence at one point after another.
class DwgPlanTest : public PlanTesting::PlanTest {
protected:
    static std::string URL(const std::string& path)
    {
        GS::UniString url;
        // An EXPECT is needed here, since a fatal ASSERT can only be used in a function that
        // returns void.
        EXPECT_EQ(IO::Location(GS::UniString(path)).ToURL(&url), NoError);
        return url.ToUtf8();
    }

    // Derived from the host's documents folder at the time of the call, so the expectation follows
    // the folder set for the test.
    std::string ConfigurationPath() const
    {
        GS::UniString folder;
        host.environment.GetSpecialFolder(API_UserDocumentsFolderID).ToPath(&folder);
        return folder.ToUtf8() + "/Translators/Default DWG Translator.xml";
    }
};

TEST_F(DwgPlanTest, TranslatorSavesThePlanThroughItsTwoCommandsWithFreshLists)
{
    const std::string path = CreatePlan(1);
    ASSERT_FALSE(path.empty());
    // All four names are asked for together, which keeps their order relative to each other. The
    // first list, with one parameter, is released before the second, with two, is made; a list
    // carried over from 'GDCO' to 'SAV2' would show here.
    EXPECT_EQ(HostCallsOf({"ICLP", "ACLP", "ACAPI_Command_Call", "FCLP"}),
              (std::vector<std::string>{"ICLP", "ACLP", "ACAPI_Command_Call", "FCLP", "ICLP", "ACLP", "ACLP",
                                        "ACAPI_Command_Call", "FCLP"}));
    EXPECT_EQ(ArgumentsOf("ACLP"),
              (std::vector<std::string>{"set, Mode = \"Default\"", "set, FileName = \"" + URL(path) + "\"",
                                        "set, ConfigFile = \"" + URL(ConfigurationPath()) + "\""}));
    EXPECT_EQ(ArgumentsOf("ACAPI_Command_Call"), (std::vector<std::string>{
                                                     "1198731108/1322668197, GDCO, version 1, silent",
                                                     "1198731108/1322668197, SAV2, version 1, silent",
                                                 }));
    EXPECT_TRUE(host.moduleCommands.parameterLists.empty());

    std::string output;
    // The output is parsed only after the reader has succeeded; on failure it is shown as the
    // message.
    ASSERT_EQ(DrawingTesting::ReadDxfAsJson(path, &output), 0) << output;
    const nlohmann::json drawing = nlohmann::json::parse(output);
    ASSERT_EQ(drawing["polylines"].size(), 3u) << "one outline per wall";
    for (const nlohmann::json& outline : drawing["polylines"])
        EXPECT_TRUE(outline["closed"].get<bool>());
    EXPECT_EQ(drawing["texts"][0]["text"], "E1");
}

TEST_F(DwgPlanTest, EveryFailurePointGivesNoPlanAndFreesEveryList)
{
    // A temporary folder whose file URL is longer than the translator's parameters hold.
    std::string deepFolder = tempRoot->Path();
    // Each round adds 61 characters, so a root of 20 characters needs nine rounds and ends at 569.
    // The length is spread over many folders because file systems limit a single name, commonly to
    // 255 bytes.
    while (deepFolder.size() < 520)
        deepFolder += "/" + std::string(60, 'd');
    // The folder really exists, so the last row can fail only on the length of the URL.
    std::filesystem::create_directories(deepFolder);
    const IO::Location temporaryFolder = host.environment.GetSpecialFolder(API_TemporaryFolderID);

    const struct Case {
        const char* description;
        // A failed "ICLP" is recorded too but has nothing to release, which is why two rows end in
        // "ICLP" without an "FCLP".
        std::vector<std::string> lists;  // the lists made and released, in order
        // Faults are placed by call number: "ACLP" call 1 adds "Mode", 2 adds "FileName" and 3
        // adds "ConfigFile"; "ACAPI_Command_Call" 1 is 'GDCO' and 2 is 'SAV2'.
        std::function<void(Emulator::Host&)> arrange;
    } cases[] = {
        {"the first list cannot be made", {"ICLP"}, [](Emulator::Host& h) { h.calls.InjectFaultOnCall("ICLP", 1); }},
        {"\"Mode\" cannot be added", {"ICLP", "FCLP"}, [](Emulator::Host& h) { h.calls.InjectFaultOnCall("ACLP", 1); }},
        {"'GDCO' fails",
         {"ICLP", "FCLP"},
         [](Emulator::Host& h) { h.calls.InjectFaultOnCall("ACAPI_Command_Call", 1); }},
        {"the translator is not installed",
         {"ICLP", "FCLP"},
         [](Emulator::Host& h) { h.dwgTranslator.installed = false; }},
        {"the configuration's location is no legal path here",
         {"ICLP", "FCLP", "ICLP", "FCLP"},
         [](Emulator::Host& h) { h.dwgTranslator.configurationFile = "C:\\Translators\\Default.xml"; }},
        {"the fresh list cannot be made",
         {"ICLP", "FCLP", "ICLP"},
         [](Emulator::Host& h) { h.calls.InjectFaultOnCall("ICLP", 2); }},
        {"\"FileName\" cannot be added",
         {"ICLP", "FCLP", "ICLP", "FCLP"},
         [](Emulator::Host& h) { h.calls.InjectFaultOnCall("ACLP", 2); }},
        {"\"ConfigFile\" cannot be added",
         {"ICLP", "FCLP", "ICLP", "FCLP"},
         [](Emulator::Host& h) { h.calls.InjectFaultOnCall("ACLP", 3); }},
        {"'SAV2' fails",
         {"ICLP", "FCLP", "ICLP", "FCLP"},
         [](Emulator::Host& h) { h.calls.InjectFaultOnCall("ACAPI_Command_Call", 2); }},
        {"the plan's URL is longer than the translator takes",
         {"ICLP", "FCLP", "ICLP", "FCLP"},
         [&](Emulator::Host& h) {
             // This is the only arrangement that captures a local, so deepFolder must outlive the
             // table.
             h.environment.SetSpecialFolder(API_TemporaryFolderID, IO::Location(GS::UniString(deepFolder)));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        host.calls.ClearFaults();
        host.dwgTranslator.Reset();
        // Puts back the folder remembered before the table, so that a row does not depend on what
        // another has set.
        host.environment.SetSpecialFolder(API_TemporaryFolderID, temporaryFolder);
        host.calls.Clear();
        host.ui.alerts.clear();
        Palette().planFilePath = "/a plan made before";
        // Comes after all the resets, which would otherwise undo the fault just arranged.
        c.arrange(host);
        EXPECT_EQ(CreatePlan(1), "");
        EXPECT_EQ(Palette().planFilePath, GS::UniString());
        EXPECT_EQ(AlertTexts(), std::vector<std::string>{"Can't create a 2D Plan."});
        EXPECT_EQ(HostCallsOf({"ICLP", "FCLP"}), c.lists);
        EXPECT_TRUE(host.moduleCommands.parameterLists.empty()) << "every list made was released";
        // Compared in each row, so a handle left behind is reported under the failure point that
        // lost it.
        EXPECT_EQ(Emulator::LiveHandleCount(), handlesAtStart);
        EXPECT_TRUE(TemporaryFiles().empty());
    }
    // The last row would have saved its plan in this folder, so it is checked on its own.
    EXPECT_TRUE(std::filesystem::is_empty(deepFolder));
}

}  // namespace
