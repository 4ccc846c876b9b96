// The console program as its users drive it: commands on standard input, one JSON answer a line
// on standard output, on the sample project with the built add-on.
#include "ConsoleProcess.hpp"
#include "ServiceStandIn.hpp"
#include "SamplePublisherSets.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using Json = nlohmann::json;

// Two tests open it a second time to give the loaded add-on a change of project.
const std::string SampleProject = SampleProjectPath();

TEST(ConsoleProgram, MenuTogglesThePaletteAndEveryCommandAnswersOneLine)
{
    ConsoleProcess console;
    ASSERT_TRUE(console.Started());
    // All five commands go out in one write, so the console must split them itself and answer in
    // order: entries 1 and 3 below are the two states, each taken after a menu command.
    console.Send("menu\nstate\nmenu\nstate\nquit\n");
    std::vector<Json> answers;
    for (int i = 0; i < 5; ++i) {
        const std::string line = console.ReadLine();
        ASSERT_FALSE(line.empty()) << "answer " << i << " did not come";
        // With exceptions turned off, a malformed line gives a discarded value that the next check
        // reports together with the line.
        answers.push_back(Json::parse(line, nullptr, false));
        ASSERT_FALSE(answers.back().is_discarded()) << "answer " << i << " is not JSON: " << line;
        EXPECT_EQ(answers.back().value("ok", false), true) << line;
    }
    const Json& shown = answers[1]["state"]["palette"];
    EXPECT_EQ(shown["exists"], true);
    EXPECT_EQ(shown["visible"], true);
    EXPECT_EQ(shown["menuChecked"], true);
    // The second menu command hides the palette without destroying it, so it still exists while
    // both other flags are false.
    const Json& hidden = answers[3]["state"]["palette"];
    EXPECT_EQ(hidden["exists"], true);
    EXPECT_EQ(hidden["visible"], false);
    EXPECT_EQ(hidden["menuChecked"], false);
    // Output is checked after the exit, when nothing more can be written.
    EXPECT_EQ(console.WaitForExit(), 0);
    EXPECT_EQ(console.Unread(), "") << "nothing but answers on standard output";
}

TEST(ConsoleProgram, StateDescribesTheHostAndItsFolders)
{
    ConsoleProcess console;
    ASSERT_TRUE(console.Started());
    const Json answer = console.Command("state");
    ASSERT_EQ(answer.value("ok", false), true) << answer.dump();
    const Json& state = answer["state"];
    EXPECT_EQ(state["palette"]["exists"], false) << "no palette before the first menu command";
    EXPECT_EQ(state["frontWindow"], "floorplan");
    EXPECT_EQ(state["selection"], Json::array());
    EXPECT_EQ(state["createdFolders"], Json::array()) << "the add-on has created no folder yet";
    EXPECT_EQ(state["tempFolder"], console.TempRoot());
    EXPECT_EQ(state["threadViolations"], Json::array());
    EXPECT_EQ(state["misuses"], Json::array());
    // The sample project has 17 elements; with the hidden beam left out, 16 are shown.
    EXPECT_EQ(state["shownIn3D"].size(), 16u) << "all sample elements but the hidden beam";
    // The project is opened after the add-on is loaded, so the add-on keeps the model's centre.
    EXPECT_EQ(state["center"], Json::parse("[5.0,4.0,2.6]"));
    ASSERT_EQ(state["projection"]["matrix"].size(), 12u);
    // These members are tested with contains because operator[] on a const Json requires the key
    // to be there.
    for (const char* member : {"alerts", "executedJS", "loadedURLs", "windowSettings", "cuttingPlanes"})
        EXPECT_TRUE(state.contains(member)) << member;
}

TEST(ConsoleProgram, StateListsTheFoldersTheAddOnCreated)
{
    ConsoleProcess console;
    ASSERT_TRUE(console.Started());
    // The palette has to exist before a call can be made, so the menu command comes first.
    ASSERT_EQ(console.Command("menu").value("ok", false), true);
    const Json folder = console.Command("call GetResourceFolder");
    ASSERT_EQ(folder.value("ok", false), true) << folder.dump();
    const std::string data = console.DataRoot();
    EXPECT_EQ(folder["result"], data + "/Dornavel/ArchiCAD/resources");
    const Json state = console.Command("state")["state"];
    // The call creates the whole path, and the list names parents before children: three folders
    // for one request.
    EXPECT_EQ(state["createdFolders"],
              Json::array({data + "/Dornavel", data + "/Dornavel/ArchiCAD", data + "/Dornavel/ArchiCAD/resources"}));
}

TEST(ConsoleProgram, FaultyCommandsAnswerErrorsAndChangeNothing)
{
    ConsoleProcess console;
    ASSERT_TRUE(console.Started());
    struct Case {
        const char* description;
        std::string command;
        std::string expectedError;  // a part of the message
    };
    // The select row pairs a GUID of the sample project with an unknown one, which shows that a
    // select is refused as a whole and does not keep the part it could find.
    const Case cases[] = {
        {"an unknown command", "fly to the moon", "unknown command \"fly\""},
        {"a menu nobody installed", "menu 123", "menu 123"},
        {"a menu id that is no number", "menu abc", "must be a number"},
        {"an unknown window", "window kitchen", "unknown window"},
        {"selecting an unknown GUID next to a known one",
         "select 6158E32F-7FD2-4CEF-93FD-D29DD78439C4 00000000-0000-0000-0000-0000000000AB", "0000000000AB"},
        {"selecting a text that is no GUID", "select wall", "wall"},
        {"calling before the palette exists", "call GetSelectedElements", ""},
        {"a call argument that is no JSON", "call HighlightElements [1,", "not JSON"},
        {"waiting for a call-back that never comes", "wait-js NeverCalled() 0.2", "NeverCalled()"},
        {"a wait longer than a day", "wait-js NeverCalled() 1e300", "at most"},
        {"opening a missing project", "open-project /nonexistent/project.json", "/nonexistent/project.json"},
    };
    // All rows run in one console, so the state read afterwards shows whether any of them left a
    // trace.
    for (const Case& c : cases) {
        const Json answer = console.Command(c.command);
        EXPECT_EQ(answer.value("ok", true), false) << c.description << ": " << answer.dump();
        EXPECT_NE(answer.value("error", std::string()).find(c.expectedError), std::string::npos)
            << c.description << ": " << answer.dump();
    }
    const Json state = console.Command("state");
    EXPECT_EQ(state["state"]["selection"], Json::array()) << "a refused select selects nothing";
    EXPECT_EQ(state["state"]["frontWindow"], "floorplan");
}

TEST(ConsoleProgram, SelectsByElementAndIfcGuidsAndOpensProjects)
{
    ConsoleProcess console;
    ASSERT_TRUE(console.Started());
    // The window's own GUID, and the door by its external IFC id.
    const Json selected = console.Command("select B5510A61-DE08-41D1-AF74-D8B37631301C 0uV5exHyJ$eAKT8AL6AXvj");
    ASSERT_EQ(selected.value("ok", false), true) << selected.dump();
    // The answer gives element GUIDs in the order of the command, so the IFC id in second place
    // comes back as the door's own GUID.
    EXPECT_EQ(selected["selection"],
              Json::array({"B5510A61-DE08-41D1-AF74-D8B37631301C", "43BC0888-695F-4E5F-BBE2-88E496E45870"}));
    EXPECT_EQ(console.Command("window 3d").value("ok", false), true);
    const Json state = console.Command("state");
    // Bringing another window to the front leaves the selection of two elements as it was.
    EXPECT_EQ(state["state"]["selection"].size(), 2u);
    EXPECT_EQ(state["state"]["frontWindow"], "3d");
    EXPECT_EQ(console.Command("deselect")["selection"], Json::array());

    const Json opened = console.Command("open-project " + SampleProject);
    ASSERT_EQ(opened.value("ok", false), true) << opened.dump();
    EXPECT_EQ(opened["name"], "Small House");
    // Closing the input takes the place of a quit command here.
    console.CloseInput();
    EXPECT_EQ(console.WaitForExit(), 0) << "end of input ends the console as quit does";
}

// A polygon element's outline and the elements' property values are in the state, and so are the
// entities an IFC file opened through the add-on passed over.
TEST(ConsoleProgram, StateShowsPolygonsPropertyValuesAndWhatAnIfcOpenPassedOver)
{
    ConsoleProcess console;
    ASSERT_TRUE(console.Started());
    const Json state = console.Command("state");
    ASSERT_EQ(state.value("ok", false), true) << state.dump();
    const Json& elements = state["state"]["project"]["elements"];
    // Stays null if no element has the id SL-001. Reading members of a null Json gives null, so
    // the checks below would then fail without crashing.
    Json groundSlab;
    for (const Json& element : elements) {
        if (element["id"] == "SL-001")
            groundSlab = element;
        if (element["type"] == "Wall") {
            EXPECT_FALSE(element.contains("polygon")) << element.dump();
        }
    }
    // The outline has four corners, and the first is not repeated at the end.
    EXPECT_EQ(groundSlab["polygon"], Json::parse("[[0,0],[10,0],[10,8],[0,8]]")) << "the box's footprint";
    EXPECT_EQ(groundSlab["properties"], Json::parse(R"({"3F2B6C1D-7A4E-4B8F-A1C5-9D7E2F3A6B10": 0.3})"));
    EXPECT_EQ(state["state"]["project"]["ifcPassedOver"], Json::array());

    const std::string text = "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION((''),'2;1');\n"
                             "FILE_NAME('bad.ifc','2024-01-01T00:00:00',(''),(''),'','','');\n"
                             "FILE_SCHEMA(('IFC4'));\nENDSEC;\nDATA;\n"
                             "#1=IFCPROJECT('0YvctVUKr0kugbFTf53O9L',$,'P',$,$,$,$,$,$);\n"
                             "#2=IFCWALL('1hOSvn6df7F8_7GcBWlRGQ',$,'\\X\\',$,$,$,$,$);\n"
                             "#3=IFCWALL('2G6qeYzNH4Hwo6TvhBO1AE',$,'W',$,$,$,$,$);\nENDSEC;\nEND-ISO-10303-21;\n";
    ASSERT_EQ(console.Command("menu").value("ok", false), true);
    // The name is handed over before the content: the import takes just a text, and the opened
    // project is then called "bad" after this file name.
    ASSERT_EQ(console.Command("call RegisterIfcFileName \"bad.ifc\"").value("ok", false), true);
    // A command is one line. Dumping the text as a JSON string turns its line breaks into \n
    // escapes and so keeps the whole file on that line.
    ASSERT_EQ(console.Command("call ImportIfcModel " + Json(text).dump()).value("ok", false), true);
    const Json opened = console.Command("state")["state"]["project"];
    EXPECT_EQ(opened["name"], "bad");
    // Just the intact wall #3 counts: #2 was passed over, and the IFCPROJECT entity is no element.
    EXPECT_EQ(opened["elementCount"], 1);
    ASSERT_EQ(opened["ifcPassedOver"].size(), 1u) << opened.dump();
    EXPECT_EQ(opened["ifcPassedOver"][0], "#2 at line 9: its string '\\X\\' ends inside an escape");
    EXPECT_EQ(console.Command("quit").value("ok", false), true);
    EXPECT_EQ(console.WaitForExit(), 0);
}

TEST(ConsoleProgram, DrivesThePageSideThroughCallsAndCallBacks)
{
    ConsoleProcess console;
    ASSERT_TRUE(console.Started());
    ASSERT_EQ(console.Command("menu").value("ok", false), true);
    const Json flag = console.Command("call AddComponent true");
    ASSERT_EQ(flag.value("ok", false), true) << flag.dump();
    EXPECT_EQ(flag["result"], true);

    // The selection notification reaches the page as a call-back; the page then asks for the data.
    ASSERT_EQ(console.Command("select B5510A61-DE08-41D1-AF74-D8B37631301C").value("ok", false), true);
    // Waiting first makes sure the page has been told of the selection before it asks for the
    // data.
    const Json notified = console.Command("wait-js UpdateSelectedElements()");
    EXPECT_EQ(notified.value("ok", false), true) << notified.dump();
    const Json selected = console.Command("call GetSelectedElements");
    ASSERT_EQ(selected.value("ok", false), true) << selected.dump();
    ASSERT_EQ(selected["result"].size(), 1u) << selected.dump();
    // The result is a list of texts, each holding JSON, so an entry has to be parsed a second
    // time.
    const Json component = Json::parse(selected["result"][0].get<std::string>(), nullptr, false);
    EXPECT_EQ(component["ifcGuid"], "34aRU0nYBjKVNOvhZ1jn8d") << "the window's external IFC id";
    EXPECT_EQ(component["name"], "WI-001");

    // A wait counts only call-backs after the previous wait for the same text.
    const Json again = console.Command("wait-js UpdateSelectedElements() 0.2");
    // The selection made one call-back and the first wait used it up, so this one runs out after
    // 0.2 seconds.
    EXPECT_EQ(again.value("ok", true), false) << again.dump();
    ASSERT_EQ(console.Command("open-project " + SampleProject).value("ok", false), true);
    // Opening the project makes the add-on call back to the page, which then fetches the name with
    // a call of its own.
    EXPECT_EQ(console.Command("wait-js RequestFileName()").value("ok", false), true);
    const Json name = console.Command("call RequestFileName");
    EXPECT_EQ(name.value("result", std::string()), "Small House") << name.dump();
    // An unknown function is an error answer and no more; the console still takes the quit that
    // follows.
    EXPECT_EQ(console.Command("call NoSuchFunction").value("ok", true), false);
    EXPECT_EQ(console.Command("quit").value("ok", false), true);
    EXPECT_EQ(console.WaitForExit(), 0);
}

TEST(ConsoleProgram, BadOptionsStopTheStartWithAnExitCode)
{
    ConsoleProcess unknownOption({"--colour", "blue"});
    ASSERT_TRUE(unknownOption.Started());
    // Exit code 2 stands for a command line the console does not accept. A start that fails later,
    // such as on an add-on that cannot be loaded, ends with 1.
    EXPECT_EQ(unknownOption.WaitForExit(), 2);

    ConsoleProcess missingAddOn({"--addon", "/nonexistent/Dornavel.so"});
    ASSERT_TRUE(missingAddOn.Started());
    EXPECT_EQ(missingAddOn.WaitForExit(), 1);
    EXPECT_EQ(missingAddOn.Unread(), "") << "the reason goes to standard error";
}

// With the holding add-on, menu 1 starts a job that lets go once the unload begins, after it has
// handed work to the main thread; menu 2 a job that never lets go.
TEST(ConsoleProgram, QuitWaitsForAJobThatReleasesTheModuleOnItsThread)
{
    // The same job is run against both ways of ending the console, a quit command and the end of
    // input, because both have to wait for it.
    for (const char* ending : {"quit\n", ""}) {
        ConsoleProcess console({"--addon", DORNAVEL_HOLDING_ADDON_PATH});
        ASSERT_TRUE(console.Started());
        ASSERT_EQ(console.Command("menu 1").value("ok", false), true);
        if (*ending != '\0')
            EXPECT_EQ(console.Command("quit").value("ok", false), true) << "the job let go during the wait";
        else
            console.CloseInput();  // the end of input unloads as quit does
        // The exit is awaited before the file is read, so what the job handed over during the
        // unload has been written by then.
        EXPECT_EQ(console.WaitForExit(), 0) << (*ending ? "quit" : "end of input");
        std::string handedOver;
        std::ifstream file(console.TempRoot() + "/hand-over.txt");
        std::getline(file, handedOver);
        EXPECT_EQ(handedOver, "handed over on main thread") << "hand-overs arrive while the host waits";
    }
}

TEST(ConsoleProgram, QuitGivesUpOnAJobThatHoldsTheModuleAndExitsWithAnError)
{
    // The wait is cut to 0.3 seconds, since this job does not let go however long the host waits.
    ConsoleProcess console({"--addon", DORNAVEL_HOLDING_ADDON_PATH, "--unload-wait", "0.3"});
    ASSERT_TRUE(console.Started());
    ASSERT_EQ(console.Command("menu 2").value("ok", false), true);
    // The clock starts before quit is sent, so the measured time includes the whole wait. It is
    // checked against a lower bound only, because the upper one depends on the machine.
    const auto start = std::chrono::steady_clock::now();
    const Json quit = console.Command("quit");
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300)) << "it waited";
    EXPECT_EQ(quit.value("ok", true), false) << quit.dump();
    // The report must name both things that stand in the way: the open request to keep the module,
    // and the thread by its name.
    const std::string report = quit.value("error", std::string());
    EXPECT_NE(report.find("1 keep-in-memory request"), std::string::npos) << report;
    EXPECT_NE(report.find("\"endlessJob\" still running"), std::string::npos) << report;
    // Giving up shows in the exit code too: 1 here, against 0 when the job lets go in time.
    EXPECT_EQ(console.WaitForExit(), 1);
}

TEST(ConsoleProgram, StateShowsHostCallsRefusedForTheirThread)
{
    ConsoleProcess console({"--addon", DORNAVEL_HOLDING_ADDON_PATH});
    ASSERT_TRUE(console.Started());
    // The menu command itself succeeds. The refused host call happens on the job's own thread and
    // shows up in the state alone.
    ASSERT_EQ(console.Command("menu 3").value("ok", false), true);
    const Json state = console.Command("state")["state"];
    // The whole list is compared, so a second violation would fail the test as well.
    EXPECT_EQ(state["threadViolations"], Json::parse(R"([{"operation":"APPL","thread":"wrongThreadJob"}])"));
    EXPECT_EQ(console.Command("quit").value("ok", false), true);
    EXPECT_EQ(console.WaitForExit(), 0);
}

TEST(ConsoleProgram, UnloadWaitAndWindowSizeOptionsAreChecked)
{
    // A negative wait, a text and a number beyond the accepted range are refused alike, with the
    // exit code of a bad option.
    for (const char* bad : {"-1", "soon", "1e9"}) {
        ConsoleProcess console({"--unload-wait", bad});
        ASSERT_TRUE(console.Started());
        EXPECT_EQ(console.WaitForExit(), 2) << bad;
    }
    // The rows break the form WIDTHxHEIGHT in different ways: no height, a zero width, an x with
    // nothing after it, a third part, and a size out of range.
    for (const char* bad : {"800", "0x600", "800x", "800x600x2", "40000x10"}) {
        ConsoleProcess console({"--window-size", bad});
        ASSERT_TRUE(console.Started());
        EXPECT_EQ(console.WaitForExit(), 2) << bad;
    }
    ConsoleProcess console({"--window-size", "1024x768"});
    ASSERT_TRUE(console.Started());
    const Json window = console.Command("state")["state"]["windowSettings"];
    EXPECT_EQ(window["width"], 1024);
    EXPECT_EQ(window["height"], 768);
}

TEST(ConsoleProgram, LimitsAreHandedToTheAddOnByName)
{
    // A limit is written NAME=NUMBER with a whole number above zero. The rows leave out the equals
    // sign, the name or the number, or give 0, a negative number or an exponent.
    for (const char* bad : {"uploadAnswerBytes", "=5", "uploadAnswerBytes=", "uploadAnswerBytes=0", "x=-1", "x=1e3"}) {
        ConsoleProcess console({"--limit", bad});
        ASSERT_TRUE(console.Started());
        EXPECT_EQ(console.WaitForExit(), 2) << bad;
    }
    // A name the add-on has no limit of fails its load, as any setting it refuses would.
    ConsoleProcess unknown({"--limit", "noSuchLimit=5"});
    ASSERT_TRUE(unknown.Started());
    // This option is well formed, so the console accepts it and the start fails later, with 1 and
    // not 2.
    EXPECT_EQ(unknown.WaitForExit(), 1);

    // A console started without the option must still answer the command. The test asks just for a
    // list, not for particular limits.
    ConsoleProcess console;
    ASSERT_TRUE(console.Started());
    const Json limits = console.Command("limits");
    EXPECT_EQ(limits.value("ok", false), true) << limits.dump();
    EXPECT_TRUE(limits["limits"].is_array()) << limits.dump();
    EXPECT_EQ(console.Command("quit").value("ok", false), true);
    EXPECT_EQ(console.WaitForExit(), 0);
}

TEST(ConsoleProgram, GeneratesProjectsThatReadBack)
{
    HostTesting::TemporaryFolder folder;
    const std::string path = folder / "large.json";
    // The command goes through the shell, hence the single quotes around the path. Standard error
    // is dropped to keep it out of the test's output.
    const std::string command =
        std::string(DORNAVEL_BIN_DIR "/dornavel-host --generate-project 1500 '") + path + "' 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    Emulator::Project project;
    std::string error;
    ASSERT_TRUE(Emulator::ReadProjectFile(path, &project, &error)) << error;
    EXPECT_EQ(project.elements.size(), 1500u);
    // Comparing the written texts covers all that the writer puts out. It also requires the
    // generator to give the same project for the same count in two different processes.
    EXPECT_EQ(Emulator::WriteProjectText(project), Emulator::WriteProjectText(Emulator::GenerateProject(1500)));
}

// A transfer seen from the console: `jobs` names the running upload thread and the requests to keep
// the module, `wait-jobs` runs until it ends; the token shows in no answer and no file.
TEST(ConsoleProgram, JobsShowsARunningUploadUntilItEnds)
{
    ServiceTesting::ServiceStandIn service;
    ASSERT_TRUE(service.IsRunning()) << service.Error();
    ConsoleProcess console({"--service", service.BaseURL()});
    ASSERT_TRUE(console.Started());
    std::vector<Json> answers;
    // Keeps a copy of each answer for the search for the token at the end. It returns by value,
    // because a reference into the vector would dangle once a later answer makes it grow.
    auto command = [&](const std::string& line) {
        answers.push_back(console.Command(line));
        return answers.back();
    };
    // The idle console is the baseline: no threads, no requests to keep the module, no transfers.
    EXPECT_EQ(command("jobs"), Json::parse(R"({"ok":true,"threads":[],"keepInMemory":0,"transfers":[]})"));
    ASSERT_EQ(command("menu").value("ok", false), true);
    ASSERT_EQ(command("window 3d").value("ok", false), true);
    // The delay is far longer than the test, so the upload stays in flight until Release and the
    // checks in between do not race with its end.
    ASSERT_TRUE(service.SetFault("/v1/resource", ServiceTesting::ServiceFault::Delay(std::chrono::minutes(10))));
    const Json request = Json(Json{{"token", service.Token()}, {"projectId", "p-1"}}.dump());
    ASSERT_EQ(command("call ExportSnapshot " + request.dump()).value("ok", false), true);
    // The request has reached the service by then, so the upload thread is certain to be running
    // when jobs is asked.
    ASSERT_TRUE(service.WaitForRequests(1));
    const Json held = command("jobs");
    EXPECT_EQ(held["threads"], Json::parse(R"(["exportSnapshot"])"));
    // The count is 0 at the start and 1 once the upload has ended, so one of these two requests
    // goes away with the upload.
    EXPECT_EQ(held["keepInMemory"], 2);
    ASSERT_EQ(held["transfers"].size(), 1u) << held.dump();
    EXPECT_EQ(held["transfers"][0]["thread"], "exportSnapshot");
    // The wait runs out after 0.2 seconds and answers with an error; the upload goes on
    // regardless.
    EXPECT_EQ(command("wait-jobs 0.2").value("ok", true), false) << "still held by the service";

    ASSERT_TRUE(service.Release());
    EXPECT_EQ(command("wait-jobs"), Json::parse(R"({"ok":true,"threads":[],"keepInMemory":1,"transfers":[]})"));
    // The page is told that the snapshot is ready and then collects the viewpoint, which carries
    // the id under which the service stored the picture.
    EXPECT_EQ(command("wait-js InsertViewpoint()").value("ok", false), true);
    const Json viewpoint = command("call AddViewpoint");
    ASSERT_EQ(viewpoint.value("ok", false), true) << viewpoint.dump();
    const std::vector<ServiceTesting::ReceivedRequest> requests = service.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(Json::parse(viewpoint["result"].get<std::string>())["imageId"], requests[0].storedId);
    EXPECT_EQ(command("jobs extra").value("ok", true), false);
    EXPECT_EQ(command("quit").value("ok", false), true);
    EXPECT_EQ(console.WaitForExit(), 0);

    // The program has exited, so its files are complete, and the answers include those given while
    // the token was in use.
    for (const Json& answer : answers)
        EXPECT_EQ(answer.dump().find(service.Token()), std::string::npos) << answer.dump();
    // Both roots are searched with all their subfolders, since the add-on writes below either of
    // them.
    for (const std::string& root : {console.DataRoot(), console.TempRoot()}) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            if (!entry.is_regular_file())
                continue;
            std::ifstream file(entry.path(), std::ios::binary);
            // The extra parentheses around the first iterator keep this from being read as a
            // function declaration.
            const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            EXPECT_EQ(bytes.find(service.Token()), std::string::npos) << entry.path();
        }
    }
}

// Hand-overs refused from the console: the snapshot's upload ends, but neither its progress nor
// its result reaches the palette; `state` counts the refusals, and once the fault is cleared the
// next one arrives. A fault on one call strikes once and is gone.
TEST(ConsoleProgram, FaultRefusesHandOversAndStateCountsThem)
{
    ServiceTesting::ServiceStandIn service;
    ASSERT_TRUE(service.IsRunning()) << service.Error();
    ConsoleProcess console({"--service", service.BaseURL()});
    ASSERT_TRUE(console.Started());
    EXPECT_EQ(console.Command("fault"), Json::parse(R"({"ok":true,"faults":[]})"));
    ASSERT_EQ(console.Command("menu").value("ok", false), true);
    ASSERT_EQ(console.Command("window 3d").value("ok", false), true);
    // The number counts from the next call on, so 1 strikes the first hand-over after this
    // command. The answer lists the fault as armed.
    EXPECT_EQ(console.Command("fault ACAPI_CallFromEventLoop 1"),
              Json::parse(R"({"ok":true,"faults":[{"operation":"ACAPI_CallFromEventLoop","call":1}]})"));
    // The same command is sent three times: with a single fault, with a lasting one and with none.
    const std::string snapshot =
        "call ExportSnapshot " + Json(Json{{"token", service.Token()}, {"projectId", "p-1"}}.dump()).dump();
    // The upload's first hand-over is a progress report: that one is lost, its result arrives.
    ASSERT_EQ(console.Command(snapshot).value("ok", false), true);
    EXPECT_EQ(console.Command("wait-js InsertViewpoint()").value("ok", false), true);
    EXPECT_EQ(console.Command("state")["state"]["refusedHandOvers"], 1);
    EXPECT_EQ(console.Command("fault"), Json::parse(R"({"ok":true,"faults":[]})")) << "the fault has struck";

    // Without a call number the fault strikes call after call until it is cleared.
    EXPECT_EQ(console.Command("fault ACAPI_CallFromEventLoop"),
              Json::parse(R"({"ok":true,"faults":[{"operation":"ACAPI_CallFromEventLoop"}]})"));
    // The scripts run so far are counted before the second upload, so that any script it got
    // through would show as a difference.
    const std::size_t executedBefore = console.Command("state")["state"]["executedJS"].size();
    ASSERT_EQ(console.Command(snapshot).value("ok", false), true);
    // The test waits for the job's end here, because the call-back it waited for the first time
    // cannot arrive now.
    EXPECT_EQ(console.Command("wait-jobs").value("ok", false), true);
    const Json refused = console.Command("state")["state"];
    // One refusal from before plus at least two new ones make 3. It is a lower bound because the
    // number of progress reports may vary.
    EXPECT_GE(refused["refusedHandOvers"].get<int>(), 1 + 2) << "the one before, the last report and the result";
    EXPECT_EQ(refused["executedJS"].size(), executedBefore) << "nothing of the upload reached the palette";
    EXPECT_EQ(service.Requests().size(), 2u) << "the upload itself went through";
    EXPECT_EQ(console.Command("fault clear"), Json::parse(R"({"ok":true,"faults":[]})"));

    // Clearing the fault does not set the count back, so the third upload is measured against this
    // figure: it must add nothing.
    const int refusals = refused["refusedHandOvers"].get<int>();
    ASSERT_EQ(console.Command(snapshot).value("ok", false), true);
    EXPECT_EQ(console.Command("wait-js InsertViewpoint()").value("ok", false), true);
    EXPECT_EQ(console.Command("state")["state"]["refusedHandOvers"], refusals);

    struct Case {
        const char* description;
        const char* command;
        const char* expectedError;  // a part of the message
    };
    const Case cases[] = {
        {"no call number 0: calls count from the next one", "fault SA3D 0", "N must be a whole number"},
        {"a call number that is no number", "fault SA3D second", "N must be a whole number"},
        {"a call number beyond any count", "fault SA3D 99999999999", "N must be a whole number"},
        {"clear takes nothing after it", "fault clear SA3D", "usage: fault"},
        {"one operation at a time", "fault SA3D ZOOM 2", "usage: fault"},
    };
    // No fault is armed when the rows begin, so an empty list afterwards shows that a refused
    // command arms nothing, not even the operation it named correctly.
    for (const Case& c : cases) {
        const Json answer = console.Command(c.command);
        EXPECT_EQ(answer.value("ok", true), false) << c.description << ": " << answer.dump();
        EXPECT_NE(answer.value("error", std::string()).find(c.expectedError), std::string::npos)
            << c.description << ": " << answer.dump();
    }
    EXPECT_EQ(console.Command("fault"), Json::parse(R"({"ok":true,"faults":[]})")) << "nothing changed";
    EXPECT_EQ(console.Command("fault SA3D"), Json::parse(R"({"ok":true,"faults":[{"operation":"SA3D"}]})"));
    EXPECT_EQ(console.Command("fault clear"), Json::parse(R"({"ok":true,"faults":[]})"));
    EXPECT_EQ(console.Command("quit").value("ok", false), true);
    EXPECT_EQ(console.WaitForExit(), 0);
}

TEST(ConsoleProgram, AnswersDialogsInAdvanceAndShowsWhatTheyAsked)
{
    ConsoleProcess console;
    ASSERT_TRUE(console.Started());
    const std::string map = console.TempRoot() + "/map.xml";
    std::ofstream(map) << "<SchemeItemList/>";
    ASSERT_EQ(console.Command("menu").value("ok", false), true);
    // The answer is prepared before the dialog exists, and the count of pending answers shows that
    // it is waiting. The call on the next line takes it.
    EXPECT_EQ(console.Command("file-dialog-answer " + map)["pending"]["fileDialogs"], 1);
    EXPECT_EQ(console.Command("call OpenMappingFile")["result"], map);
    EXPECT_EQ(console.Command("file-dialog-answer cancel").value("ok", false), true);
    EXPECT_EQ(console.Command("call OpenMappingFile")["result"], "");

    // The text runs to the end of the line, so its blanks belong to the name.
    EXPECT_EQ(console.Command("dialog-answer text Width and depth").value("ok", false), true);
    EXPECT_EQ(console.Command(R"(call SetNewPropertyName ["Width"])")["result"], "Width and depth");
    // The steps play out within one dialog: the existing name "Width" is typed and accepted, which
    // raises the alert and leaves the dialog open, and the click on item 2 then cancels it.
    EXPECT_EQ(console.Command(R"(dialog-answer steps [{"type":"Width"},"accept",{"click":2}])").value("ok", false),
              true);
    EXPECT_EQ(console.Command(R"(call SetNewPropertyName ["Width"])")["result"], "") << "taken, then cancelled";
    // A step of an unknown kind is refused when it is prepared, before any dialog could take it.
    EXPECT_EQ(console.Command("dialog-answer steps [{\"press\":1}]").value("ok", true), false);
    EXPECT_EQ(console.Command("alert-answer 4").value("ok", true), false);

    const Json state = console.Command("state")["state"];
    // Two calls opened a file dialog and two a name dialog. The refused commands in between added
    // to neither list.
    ASSERT_EQ(state["fileDialogs"].size(), 2u) << state.dump();
    EXPECT_EQ(state["fileDialogs"][0]["filters"][0]["text"], "Property Mapping File");
    EXPECT_EQ(state["fileDialogs"][1]["chosen"], nullptr);
    ASSERT_EQ(state["dialogs"].size(), 2u) << state.dump();
    EXPECT_EQ(state["dialogs"][0]["title"], "New Property Name");
    EXPECT_EQ(state["dialogs"][0]["result"], "accept");
    // The typed name is still in its field, because the refusal did not clear it.
    EXPECT_EQ(state["dialogs"][1]["items"][2]["text"], "Width");
    EXPECT_EQ(state["alerts"], Json::array({"The property name exists."}));
    // The project counts all its elements, the hidden beam included, hence 17 and not the 16 shown
    // in 3D.
    EXPECT_EQ(state["project"]["elementCount"], 17);
    EXPECT_EQ(state["project"]["elements"][0]["id"], "W-001");
    EXPECT_EQ(console.Command("quit").value("ok", false), true);
    EXPECT_EQ(console.WaitForExit(), 0);
}

// Publishing seen from the console: `state` shows the sample project's publisher sets, the
// publisher's documents and the report dialog with its rows, closed by the answer `dialog-answer`
// prepared; `publisher-fail` makes the publisher fail on an item and checks what it is given.
TEST(ConsoleProgram, StateShowsThePublisherSetsTheDocumentsAndTheReportDialog)
{
    using SamplePublisherSets::ConstructionSet;
    using SamplePublisherSets::GroundFloorPlan;
    using SamplePublisherSets::RoofPlan;
    ConsoleProcess console;
    ASSERT_TRUE(console.Started());
    const Json before = console.Command("state");
    ASSERT_EQ(before.value("ok", false), true) << before.dump();
    const Json& sets = before["state"]["publisherSets"];
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(sets[0]["name"], "Construction Documents");
    EXPECT_EQ(sets[0]["items"][0]["items"][1], Json::parse(R"({"name": "Roof Plan",
        "guid": "4F3CF00A-DC25-4CE4-A712-AAA0BD1C6269", "view": "floorplan"})"));
    EXPECT_EQ(sets[1]["rootGuid"], "FCA998C8-1E83-41A2-8765-893596DD3C0E");

    // Two different refusals: a text that is no GUID, and a well-formed GUID that belongs to no
    // item.
    EXPECT_EQ(console.Command("publisher-fail not-a-guid").value("ok", true), false);
    EXPECT_EQ(console.Command("publisher-fail 00000000-0000-0000-0000-000000000001").value("ok", true), false)
        << "no such item";
    EXPECT_EQ(console.Command(std::string("publisher-fail ") + RoofPlan),
              Json::parse(std::string(R"({"ok":true,"failing":[")") + RoofPlan + "\"]}"));

    ASSERT_EQ(console.Command("menu").value("ok", false), true);
    // The report dialog opens inside the call below and would find no answer if this came later.
    EXPECT_EQ(console.Command("dialog-answer ok")["pending"]["dialogs"], 1);
    const Json request = {
        {"guid", ConstructionSet},
        {"publishItems",
         {{{"key", GroundFloorPlan}, {"title", "Ground Floor Plan"}}, {{"key", RoofPlan}, {"title", "Roof Plan"}}}}};
    const Json prepared = console.Command("call PreparePublishDocs " + Json(request.dump()).dump());
    ASSERT_EQ(prepared.value("ok", false), true) << prepared.dump();
    // Two items were asked for and one fails, so the result lists a single document.
    EXPECT_EQ(Json::parse(prepared["result"].get<std::string>()).size(), 1u);

    const Json after = console.Command("state")["state"];
    ASSERT_EQ(after["dialogs"].size(), 1u);
    // The whole dialog is compared, so its rows must name the failed item and leave out the
    // published one.
    EXPECT_EQ(after["dialogs"][0], Json::parse(R"({"resourceId": 32520, "title": "Publishing", "items": [
        {"item": 1, "kind": "button", "text": "OK"},
        {"item": 2, "kind": "text", "text": "The following Items could not be published."},
        {"item": 3, "kind": "list", "text": "Name", "rows": ["Roof Plan"]}], "result": "accept"})"));
    EXPECT_EQ(after["pendingAnswers"]["dialogs"], 0) << "the answer was taken";
    ASSERT_EQ(after["published"].size(), 1u);
    EXPECT_EQ(after["published"][0]["item"], GroundFloorPlan);
    // The document takes its file name from the title in the request and lies in a folder below
    // the console's temporary root.
    EXPECT_EQ(after["published"][0]["file"], console.TempRoot() + "/TempPublish/0/Ground Floor Plan.pdf");
    EXPECT_EQ(console.Command("publisher-fail none"), Json::parse(R"({"ok":true,"failing":[]})"));
    EXPECT_EQ(console.Command("quit").value("ok", false), true);
}

}  // namespace

namespace {

// The user's Cancel of the preparation's process window, prepared with `process-cancel`, and the
// user's deletion of elements with `delete-elements`, after which the cache does not serve.
TEST(ConsoleProgram, ProcessCancelStopsAPreparationAndDeletingElementsHasItPublishedAnew)
{
    using SamplePublisherSets::ConstructionSet;
    using SamplePublisherSets::GroundFloorPlan;
    using SamplePublisherSets::RoofPlan;
    ConsoleProcess console;
    ASSERT_TRUE(console.Started());
    ASSERT_EQ(console.Command("menu").value("ok", false), true);
    // The window is to be cancelled after one phase, so of two items the first is still published.
    EXPECT_EQ(console.Command("process-cancel 1"), Json::parse(R"({"ok":true,"cancelAfterPhases":1})"));
    EXPECT_EQ(console.Command("process-cancel -1").value("ok", true), false);
    // The refused -1 has not replaced the value prepared before it.
    EXPECT_EQ(console.Command("state")["state"]["pendingAnswers"]["processCancel"], 1);
    ASSERT_EQ(console.Command("dialog-answer ok").value("ok", false), true);
    // Sends one preparation for the given keys and titles and returns the parsed list of
    // documents. A failed call is reported here and then gives null, whose size of 0 does not
    // match what the callers expect.
    auto prepare = [&](const std::vector<std::pair<const char*, const char*>>& items) {
        Json request = {{"guid", ConstructionSet}, {"publishItems", Json::array()}};
        for (const auto& [key, title] : items)
            request["publishItems"].push_back({{"key", key}, {"title", title}});
        const Json answer = console.Command("call PreparePublishDocs " + Json(request.dump()).dump());
        EXPECT_EQ(answer.value("ok", false), true) << answer.dump();
        return Json::parse(answer.value("result", std::string("null")));
    };
    EXPECT_EQ(prepare({{GroundFloorPlan, "Ground Floor Plan"}, {RoofPlan, "Roof Plan"}}).size(), 1u);

    Json state = console.Command("state")["state"];
    // Two phases were announced and one was begun. The window is closed although the preparation
    // was cancelled.
    EXPECT_EQ(state["processWindows"], Json::parse(R"([{"title": "Publishing documents", "phaseCount": 2,
        "phases": ["Item 1 of 2: Ground Floor Plan"], "cancelled": true, "open": false}])"));
    EXPECT_EQ(state["pendingAnswers"]["processCancel"], nullptr) << "taken by the window";
    ASSERT_EQ(state["dialogs"].size(), 1u);
    EXPECT_EQ(state["dialogs"][0]["items"][1]["text"],
              "Publishing was cancelled. The following Items were not published.");
    EXPECT_EQ(state["dialogs"][0]["items"][2]["rows"], Json::array({"Roof Plan"}));
    // The one document published before the cancel is the baseline for the cache checks below.
    EXPECT_EQ(state["published"].size(), 1u);

    // Prepared again unchanged: from the cache. After two walls are deleted: published anew.
    EXPECT_EQ(prepare({{GroundFloorPlan, "Ground Floor Plan"}}).size(), 1u);
    // The call returned a document, yet the publisher's count stays at 1, so it did not run again.
    EXPECT_EQ(console.Command("state")["state"]["published"].size(), 1u);
    EXPECT_EQ(console.Command("delete-elements 00000000-0000-0000-0000-00000000BEEF").value("ok", true), false);
    // Two of the 17 elements go, which leaves 15. The unknown GUID on the line before deleted
    // nothing, or the count would be lower.
    EXPECT_EQ(
        console.Command("delete-elements 6158E32F-7FD2-4CEF-93FD-D29DD78439C4 4032A384-791D-4CA6-9DD8-61DC9985BDA6"),
        Json::parse(R"({"ok":true,"deleted":2,"elementCount":15})"));
    EXPECT_EQ(prepare({{GroundFloorPlan, "Ground Floor Plan"}}).size(), 1u);
    // The same request as before now raises the count from 1 to 2, because the cached document no
    // longer matches the model.
    EXPECT_EQ(console.Command("state")["state"]["published"].size(), 2u);
    EXPECT_EQ(console.Command("process-cancel none"), Json::parse(R"({"ok":true,"cancelAfterPhases":null})"));
    EXPECT_EQ(console.Command("quit").value("ok", false), true);
    EXPECT_EQ(console.WaitForExit(), 0);
}

TEST(ConsoleProgram, OpensAnIfcFileWithItsStoreysAndChoosesTheFloorPlansStorey)
{
    const std::string house = std::string(DORNAVEL_SHARED_DATA_DIR) + "/AC20-FZK-Haus.ifc";
    // The test is skipped before a console is started when the house cannot be read.
    if (!std::ifstream(house))
        GTEST_SKIP() << "the shared test house " << house << " is absent";
    ConsoleProcess console;
    ASSERT_TRUE(console.Started());
    const Json opened = console.Command("open-project " + house);
    ASSERT_EQ(opened.value("ok", false), true) << opened.dump();
    const Json storeys = console.Command("state")["state"]["storeys"];
    // With two storeys the valid indices are 0 and 1, and the checks below rely on that.
    ASSERT_EQ(storeys.size(), 2u) << storeys.dump();
    EXPECT_EQ(storeys[1]["name"], "Dachgeschoss");

    EXPECT_EQ(console.Command("window floorplan 1")["storey"], 1);
    EXPECT_EQ(console.Command("state")["state"]["currentStorey"], 1);
    // A storey can be given by index or by name, and the answer gives the index either way.
    EXPECT_EQ(console.Command("window floorplan Erdgeschoss")["storey"], 0) << "by its name";
    // Index 2 is one past the last storey. Storey 0 is current by now and must still be so after
    // the refusal.
    const Json refused = console.Command("window floorplan 2");
    EXPECT_EQ(refused.value("ok", true), false);
    EXPECT_NE(refused.value("error", std::string()).find("no storey"), std::string::npos) << refused.dump();
    EXPECT_EQ(console.Command("state")["state"]["currentStorey"], 0) << "a refused storey changes nothing";
}

}  // namespace
