// The page's download request: one download per usable model into the resource folder (a faulty
// one passed over alone, one named twice imported once), the watcher's "CompleteImportModels()"
// with the files in request order, the opening after it, and what the user is told of the models
// that did not arrive or cannot be opened.
#include "AddOnFixture.hpp"
#include "HostThreads.hpp"
#include "IfcTestFiles.hpp"
#include "ServiceStandIn.hpp"

#include "Ifc/IfcWriter.hpp"
#include "Palette/Settings.hpp"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using namespace AddOnTesting;
using nlohmann::json;
using ServiceTesting::ServiceFault;

// The fixture gives each test a local service holding seven model files and a palette. A test
// builds its request with Model(), which picks a file by its place in seeds, and Import() sends it
// and waits for the downloads to end. Listed() then shows the files the palette has noted, and a
// call of OpenIfcModels opens them. Downloading and opening are two separate steps, and the user's
// alerts are checked after the second.
class IfcImportRequestTest : public AddOnTest {
protected:
    // A fatal failure in here makes GoogleTest skip the test body but still run TearDown, so no
    // test runs on a half-built set of seeds.
    void SetUp() override
    {
        // GoogleTest calls only the most derived SetUp, so the base's has to be called by hand,
        // and before the inherited members are used below.
        AddOnTest::SetUp();
        // Seeds 0 to 2 are good models of one wall each. Wall and place tell them apart once they
        // are in a project: seed 2 holds "M2" from x = 2 to x = 3, seed 0 holds "M0" from x = 0 to
        // x = 1.
        for (int model = 0; model < 3; ++model) {
            Emulator::Ifc::Model ifc;
            ifc.projectName = "Model " + std::to_string(model);
            ifc.products.push_back({Ifc(TestGuid(100 + model)), "IfcWall", "M" + std::to_string(model),
                                    Emulator::Ifc::Box{double(model), 0, 0, model + 1.0, 1, 3}});
            std::string error;
            const std::string path = *tempRoot / ("model" + std::to_string(model) + ".ifc");
            ASSERT_TRUE(Emulator::Ifc::WriteIfcFile(ifc, path, &error)) << error;
            // The order of the push_back calls is the numbering the tests use: Model(4, ...) means
            // the fifth path added. A new seed belongs at the end, or the numbers in the tests
            // shift.
            seeds.push_back(path);
        }
        // Seed 3 nests its references too deep to read; of seed 4 no entity can be read.
        seeds.push_back(*tempRoot / "deep.ifc");
        // The unnamed stream closes at the end of the statement, so the file is complete on disk
        // before the service is started with it.
        std::ofstream(seeds.back(), std::ios::binary) << IfcTestFiles::DeepPlacementIfcText(100000);
        seeds.push_back(*tempRoot / "unreadable.ifc");
        // Both entities are spoilt in their own way: the first lacks the "=" after its number, and
        // the text of the second ends in the escape \S\, which takes the closing quote as its
        // character.
        std::ofstream(seeds.back(), std::ios::binary)
            << "ISO-10303-21;\nHEADER;\nFILE_SCHEMA(('IFC4'));\nENDSEC;\nDATA;\n#1 IFCPROJECT('x');\n"
               "#2=IFCWALL('1hOSvn6df7F8_7GcBWlRGQ',$,'\\S\\');\nENDSEC;\nEND-ISO-10303-21;\n";
        // Seed 5 is of a schema the host does not read; seed 6 a zipped model (the start of a zip).
        seeds.push_back(*tempRoot / "newer.ifc");
        // The one entity here is written correctly, so the schema name in the header is what sets
        // this file apart from a readable one.
        std::ofstream(seeds.back(), std::ios::binary)
            << "ISO-10303-21;\nHEADER;\nFILE_SCHEMA(('IFC4X3'));\nENDSEC;\nDATA;\n#1=IFCPROJECT('" << Ifc(TestGuid(200))
            << "',$,'P',$,$,$,$,$,$);\nENDSEC;\nEND-ISO-10303-21;\n";
        seeds.push_back(*tempRoot / "zipped.ifczip");
        // The length of 10 is needed because the literal holds zero bytes: built from the bare
        // pointer, the string would end after its fifth byte. It must be kept in step with the
        // literal.
        std::ofstream(seeds.back(), std::ios::binary)
            << std::string("PK\x03\x04\x14\0\0\0\x08\0", 10) << std::string(200, '\x5a');
        ServiceTesting::ServiceStandInOptions options;
        options.seeds = seeds;
        // StartService can fail fatally, which would return only from that helper. The macro
        // carries the failure on, so SetUp stops here as well.
        ASSERT_NO_FATAL_FAILURE(StartService(options));
        // Called for its effect alone: the palette is up before the test body starts.
        Palette();
    }
    // The download threads are waited for before the base is torn down, so that none is still at
    // work on what the fixture holds. The wait is an EXPECT and not an ASSERT, because the base's
    // TearDown has to run even when the wait fails.
    void TearDown() override
    {
        EXPECT_TRUE(HostTesting::WaitForHostThreads());
        AddOnTest::TearDown();
    }

    // Makes one complete entry of "modelInfos". The id is the one the service gave to seeds[seed],
    // so seed must be 0 to 6. The extension is "ifc" for every seed, also for the zipped one,
    // which is therefore stored as "Zipped-V1.ifc".
    json Model(int seed, const std::string& name, int version) const
    {
        return {{"id", service->SeededIds()[std::size_t(seed)]},
                {"name", name},
                {"version", version},
                {"extension", "ifc"}};
    }
    // Runs the request to its call-back; answers the call-backs it sent and the files listed.
    std::vector<std::string> Import(const std::string& text)
    {
        // The mark is taken before the call, so that the result holds the call-backs of this
        // request and none of an earlier one in the same test.
        const std::size_t mark = CallBackMark();
        // The page hands over a string that contains JSON, not an object. Dumping the text once
        // more quotes and escapes it as a JavaScript string: the request { is passed as "{". That
        // is how text that is no JSON at all can be sent too.
        EXPECT_TRUE(BoolOf(CallApi("ImportIfcFiles", Js(json(text).dump()))));
        // The call returns before the downloads are done. Without this wait the call-backs and the
        // listed files would be read too early.
        EXPECT_TRUE(HostTesting::WaitForHostThreads());
        return CallBacksSince(mark);
    }
    // Copies the palette's list as UTF-8 texts, so that it can be compared with plain strings. It
    // is a snapshot: OpenIfcModels empties the list when no model arrived, so read it before
    // opening where the names matter.
    std::vector<std::string> Listed()
    {
        std::vector<std::string> files;
        for (const GS::UniString& file : Palette().importFileNames)
            files.push_back(file.ToUtf8());
        return files;
    }
    // Ends in a slash, so a file name can be appended directly.
    std::string Resources() const { return dataRoot->Path() + "/Dornavel/ArchiCAD/resources/"; }

    // The paths of the files the service offers, by seed number. Tests also read these files
    // again, to compare a stored download with its source byte by byte.
    std::vector<std::string> seeds;
};

TEST_F(IfcImportRequestTest, CompleteModelsAreDownloadedAndListedInRequestOrder)
{
    // Complete but for its version, and placed between two good models, so the test shows that the
    // models after a faulty one are still taken.
    json incomplete = Model(1, "Second", 2);
    incomplete.erase("version");
    const json request = {{"token", service->Token()},
                          {"modelInfos", json::array({Model(0, "First/Floor", 1), incomplete, Model(2, "Third", 3)})}};
    EXPECT_EQ(Import(request.dump()), std::vector<std::string>{"CompleteImportModels()"});
    // The stored name is made of name, version and extension: "Third", 3 and "ifc" give
    // "Third-V3.ifc". Without the replacement, the "/" in "First/Floor" would name a subfolder.
    EXPECT_EQ(Listed(), (std::vector<std::string>{Resources() + "First_Floor-V1.ifc", Resources() + "Third-V3.ifc"}))
        << "the incomplete second model is passed over; a \"/\" of a name becomes \"_\"";
    EXPECT_TRUE(std::filesystem::exists(Resources() + "First_Floor-V1.ifc"));
    // Requests() counts over the whole test, so the same 2 after the second import below means
    // that nothing was fetched again.
    EXPECT_EQ(service->Requests().size(), 2u);

    // The same versions again: already in the folder, listed without a download.
    EXPECT_EQ(Import(request.dump()), std::vector<std::string>{"CompleteImportModels()"});
    EXPECT_EQ(Listed().size(), 2u);
    EXPECT_EQ(service->Requests().size(), 2u);

    CallApi("OpenIfcModels");
    // The last file listed is the one that stays open, and the elements of the earlier ones are
    // added to it. That is why "M2" comes first in the project although its model was requested
    // last.
    ASSERT_EQ(host.model.GetProject().elements.size(), 2u) << "the third model and the first carried into it";
    EXPECT_EQ(host.model.GetProject().elements[0].id.ToUtf8(), "M2");
    // Carrying the other models over is a single step for the user to undo.
    EXPECT_EQ(host.undo.steps.size(), 1u);
}

TEST_F(IfcImportRequestTest, UnusableRequestsFinishAtOnceWithNoFiles)
{
    // The list starts out filled, so the first case proves that an unusable request clears it.
    // With an empty list at the start, the checks in the loop could pass without any clearing.
    Palette().importFileNames = {"left over"};
    json mistypedVersion = Model(0, "A", 1);
    mistypedVersion["version"] = "1";
    json fractionalVersion = Model(0, "A", 1);
    fractionalVersion["version"] = 1.5;
    struct Case {
        const char* description;
        std::string text;
    };
    // Each case breaks one thing and keeps the rest usable. The token cases carry a complete model
    // and the model cases a valid token, so only the named fault can be the reason for the empty
    // list.
    const Case cases[] = {
        {"not JSON", "{"},
        {"an array", "[]"},
        {"no token", json{{"modelInfos", json::array({Model(0, "A", 1)})}}.dump()},
        {"an empty token", json{{"token", ""}, {"modelInfos", json::array({Model(0, "A", 1)})}}.dump()},
        {"a number as token", json{{"token", 7}, {"modelInfos", json::array({Model(0, "A", 1)})}}.dump()},
        {"no models", json{{"token", service->Token()}}.dump()},
        {"no model in the list", json{{"token", service->Token()}, {"modelInfos", json::array()}}.dump()},
        {"models as an object", json{{"token", service->Token()}, {"modelInfos", json::object()}}.dump()},
        {"only incomplete models",
         json{{"token", service->Token()}, {"modelInfos", json::array({json{{"id", "x"}}})}}.dump()},
        // Only faulty models: each is passed over, and none is left.
        {"a version as text", json{{"token", service->Token()}, {"modelInfos", json::array({mistypedVersion})}}.dump()},
        {"a version with a fraction",
         json{{"token", service->Token()}, {"modelInfos", json::array({fractionalVersion})}}.dump()},
        {"a model that is a text", json{{"token", service->Token()}, {"modelInfos", json::array({"model"})}}.dump()},
    };
    for (const Case& c : cases) {
        // The call-back is expected even with nothing to download, since it is what tells the page
        // that the request is over.
        EXPECT_EQ(Import(c.text), std::vector<std::string>{"CompleteImportModels()"}) << c.description;
        EXPECT_TRUE(Listed().empty()) << c.description;
    }
    // Checked once after all cases: not one of them reached the service, including those whose
    // token is valid.
    EXPECT_TRUE(service->Requests().empty());
}

TEST_F(IfcImportRequestTest, AFaultyModelIsPassedOverAloneAndAModelNamedTwiceIsImportedOnce)
{
    // Each faulty model stands between two good ones, which follow again named a second time: the
    // good ones are downloaded, opened once each, and the first carried into the second once.
    json bad = Model(1, "Bad", 1);
    // Both helpers change a copy, so bad itself stays a complete model of seed 1 and each case
    // differs from it in one member. If a fault went unnoticed, seed 1 would show up as a third
    // file or a third request.
    auto with = [&bad](const char* member, const json& value) {
        json model = bad;
        model[member] = value;
        return model;
    };
    auto without = [&bad](const char* member) {
        json model = bad;
        model.erase(member);
        return model;
    };
    struct Case {
        const char* description;
        json model;
    };
    // A version must be a whole number that fits 32 bits: 3e9 lies above 2147483647 and -3e9 below
    // -2147483648, though both are whole. The array case wraps a complete model, which must not be
    // unpacked.
    const Case cases[] = {
        {"a text", "model"},
        {"a number", 7},
        {"null", nullptr},
        {"an array", json::array({Model(1, "Bad", 1)})},
        {"a version as text", with("version", "1")},
        {"a version with a fraction", with("version", 2.5)},
        {"a version past 32 bits", with("version", 3e9)},
        {"a version below 32 bits", with("version", -3e9)},
        {"a version that is true", with("version", true)},
        {"an id as a number", with("id", 17)},
        {"a name as an object", with("name", json::object())},
        {"an extension as an array", with("extension", json::array({"ifc"}))},
        {"no id", without("id")},
        {"no name", without("name")},
        {"no version", without("version")},
        {"no extension", without("extension")},
        // A zero character would cut the file's name short at the file system.
        {"a name that leaves no file name", with("name", std::string("Bad\0name", 8))},
    };
    // Same id, but another name and another version. "Again-V7.ifc" is expected nowhere, so what
    // makes a model a repeat is its id and not its file name.
    json again = Model(0, "Again", 7);  // the first model's resource under another name
    for (const Case& c : cases) {
        // Alerts pile up over the rounds; cleared here, they are those of the current case alone.
        host.ui.alerts.clear();
        // Five entries, two files: the faulty one is dropped, and the last two repeat the id of
        // the first. The first mention decides place and name.
        const json request = {{"token", service->Token()},
                              {"modelInfos", json::array({Model(0, "First", 1), c.model, Model(2, "Second", 1),
                                                          Model(0, "First", 1), again})}};
        EXPECT_EQ(Import(request.dump()), std::vector<std::string>{"CompleteImportModels()"}) << c.description;
        EXPECT_EQ(Listed(), (std::vector<std::string>{Resources() + "First-V1.ifc", Resources() + "Second-V1.ifc"}))
            << c.description;
        CallApi("OpenIfcModels");
        const Emulator::Project& project = host.model.GetProject();
        // A first model carried over twice would give three elements here.
        ASSERT_EQ(project.elements.size(), 2u) << c.description << ": the second model and the first carried once";
        EXPECT_EQ(project.elements[0].id.ToUtf8(), "M2") << c.description;
        // Just the one alert: a model dropped for a faulty entry is not reported to the user,
        // unlike one whose download failed.
        EXPECT_EQ(AlertTexts(), std::vector<std::string>{"Model is downloaded. Now Archicad is going to load the "
                                                         "model. It will take several minutes."})
            << c.description;
    }
    // Seventeen cases, yet only seeds 0 and 2 were fetched, both in the first round. Seed 1, which
    // the faulty entries name, was never asked for.
    EXPECT_EQ(service->Requests().size(), 2u) << "each model once, and then taken from the folder";
}

TEST_F(IfcImportRequestTest, WhenNoModelArrivesTheUserIsToldWhichAndWhy)
{
    const std::string& locked = service->SeededIds()[1];
    const std::string& cut = service->SeededIds()[2];
    // Faults are set by resource path, so the same service answers each model in its own way: an
    // id it does not know, a refusal and a connection cut part-way. Each must lead to its own
    // reason in the alert.
    ASSERT_TRUE(service->SetFault("/v1/resource/" + locked, ServiceFault::Status(403, "not yours")));
    ASSERT_TRUE(service->SetFault("/v1/resource/" + cut, ServiceFault::CutAfter(10)));
    const json request = {
        {"token", service->Token()},
        {"modelInfos",
         json::array({json{{"id", "no-such-resource"}, {"name", "Gone"}, {"version", 1}, {"extension", "ifc"}},
                      Model(1, "Locked", 2), Model(2, "Cut", 3)})}};
    EXPECT_EQ(Import(request.dump()), std::vector<std::string>{"CompleteImportModels()"});
    EXPECT_EQ(Listed().size(), 3u) << "every started download is listed for the page";
    // The user hears of failed downloads only now. The import itself reports to the page alone,
    // with the same call-back as after a success.
    CallApi("OpenIfcModels");
    EXPECT_EQ(AlertTexts(), std::vector<std::string>{"None of the models could be downloaded:\n"
                                                     "Gone-V1.ifc: not found on the service\n"
                                                     "Locked-V2.ifc: refused by the service (HTTP status 403)\n"
                                                     "Cut-V3.ifc: the connection to the service failed"})
        << "and not that the models are downloaded";
    // With nothing to open, the host is not asked to open a file, and the list is emptied.
    EXPECT_TRUE(HostCallsOf({"OPEN"}).empty());
    EXPECT_TRUE(Listed().empty());
    // The body of a refusal must not be stored under the model's name, or the next request would
    // take it for a downloaded model.
    EXPECT_FALSE(std::filesystem::exists(Resources() + "Locked-V2.ifc"));

    host.ui.alerts.clear();
    host.environment.SetLanguage("GER");
    // Connections are refused during the import and accepted again before the opening. The reason
    // shown is thus the one kept from the download, not the outcome of a new attempt.
    ASSERT_TRUE(service->RefuseConnections());
    EXPECT_EQ(Import(json{{"token", service->Token()}, {"modelInfos", json::array({Model(0, "Away", 1)})}}.dump()),
              std::vector<std::string>{"CompleteImportModels()"});
    ASSERT_TRUE(service->AcceptConnections());
    CallApi("OpenIfcModels");
    EXPECT_EQ(AlertTexts(), std::vector<std::string>{"Keines der Modelle konnte heruntergeladen werden:\n"
                                                     "Away-V1.ifc: die Verbindung zum Dienst ist fehlgeschlagen"});

    // A service whose certificate the system does not trust.
    host.ui.alerts.clear();
    host.environment.SetLanguage("ENG");
    HostTesting::TemporaryFolder tls("dornavel-tls");
    ServiceTesting::ServiceStandInOptions options;
    std::string error;
    // Fills in the options, so it has to come before the service is built from them.
    ASSERT_TRUE(ServiceTesting::MakeSelfSignedCertificate(tls.Path(), &options, &error)) << error;
    options.seeds = {seeds[0]};
    ServiceTesting::ServiceStandIn secure(options);
    ASSERT_TRUE(secure.IsRunning()) << secure.Error();
    // From here on the add-on talks to the second service. This service has its own ids and token,
    // so the model below is written out by hand: Model() would take its id from the first one.
    DornavelConfigure(nullptr, secure.BaseURL().c_str());
    const json model = {{"id", secure.SeededIds()[0]}, {"name", "Secure"}, {"version", 1}, {"extension", "ifc"}};
    EXPECT_EQ(Import(json{{"token", secure.Token()}, {"modelInfos", json::array({model})}}.dump()),
              std::vector<std::string>{"CompleteImportModels()"});
    CallApi("OpenIfcModels");
    EXPECT_EQ(AlertTexts(), std::vector<std::string>{"None of the models could be downloaded:\n"
                                                     "Secure-V1.ifc: the service's certificate is not trusted"});
}

TEST_F(IfcImportRequestTest, AFailedDownloadIsListedAndPassedOverWhenOpening)
{
    const json request = {
        {"token", service->Token()},
        {"modelInfos",
         json::array({Model(0, "First", 1),
                      json{{"id", "no-such-resource"}, {"name", "Missing"}, {"version", 1}, {"extension", "ifc"}},
                      Model(2, "Last", 1)})}};
    EXPECT_EQ(Import(request.dump()), std::vector<std::string>{"CompleteImportModels()"});
    ASSERT_EQ(Listed().size(), 3u);
    // A failed download keeps its place in the list but leaves no file there. The place is needed
    // to name the model to the user later.
    EXPECT_FALSE(std::filesystem::exists(Listed()[1]));
    CallApi("OpenIfcModels");
    ASSERT_EQ(host.model.GetProject().elements.size(), 2u);
    EXPECT_EQ(host.model.GetProject().elements[0].id.ToUtf8(), "M2");
}

// Downloaded models the host refuses to open (references nested too deep for its reader, nothing
// readable) are passed over without harm: the others open, the earlier carried into the last.
TEST_F(IfcImportRequestTest, DownloadedModelsTheHostCannotReadArePassedOverWithoutHarm)
{
    // Unusable models stand at the start, between the good ones and right before the last, so that
    // neither opening the first file nor carrying elements on may depend on its neighbour having
    // worked.
    const json request = {
        {"token", service->Token()},
        {"modelInfos",
         json::array({Model(3, "Deep", 1), Model(0, "First", 1), Model(4, "Unreadable", 1), Model(5, "Newer", 1),
                      json{{"id", "no-such-resource"}, {"name", "Missing"}, {"version", 1}, {"extension", "ifc"}},
                      Model(6, "Zipped", 1), Model(2, "Last", 1)})}};
    EXPECT_EQ(Import(request.dump()), std::vector<std::string>{"CompleteImportModels()"});
    ASSERT_EQ(Listed().size(), 7u);
    CallApi("OpenIfcModels");
    // Seven files are listed and six opened: the missing one is left out, while the four
    // unreadable ones are tried and refused by the host.
    EXPECT_EQ(HostCallsOf({"OPEN"}).size(), 6u) << "every model that arrived";
    const Emulator::Project& project = host.model.GetProject();
    // The project is named after its file without the extension, which shows that the last model
    // is the open one.
    EXPECT_EQ(project.name.ToUtf8(), "Last-V1");
    ASSERT_EQ(project.elements.size(), 2u) << "the last model and the first carried into it";
    EXPECT_EQ(project.elements[0].id.ToUtf8(), "M2");
    // The boxes differ in x: M0's wall starts at 0 and M2's at 2, so this is the wall of the first
    // model, in its own place.
    EXPECT_EQ(project.elements[1].box.xMin, 0.0) << "M0's wall";
    EXPECT_EQ(host.undo.steps.size(), 1u);
    // Two alerts: one before the loading and one after it, which puts failed downloads and refused
    // files together in one list.
    EXPECT_EQ(AlertTexts(),
              (std::vector<std::string>{
                  "Model is downloaded. Now Archicad is going to load the model. It will take several minutes.",
                  "These models could not be imported:\n"
                  "Deep-V1.ifc: not an IFC file that Archicad can open\n"
                  "Unreadable-V1.ifc: not an IFC file that Archicad can open\n"
                  "Newer-V1.ifc: not an IFC file that Archicad can open\n"
                  "Missing-V1.ifc: not found on the service\n"
                  "Zipped-V1.ifc: not an IFC file that Archicad can open"}))
        << "in request order; nothing carried was lost";
}

// A full disk (here: the host's file system failing the second write) stops the page's IFC text
// part-way; no cut-off model stays under the model's name, where it would pass for downloaded and
// never be fetched again, and a later download of that model arrives whole.
TEST_F(IfcImportRequestTest, ATextCutOffByAFullDiskLeavesNoModelAndTheModelIsDownloadedWhole)
{
    // A little over 3 MiB, enough to be written in more than one piece. The fault below strikes
    // the second write, so a text that fits into one would never meet it.
    const std::string pageText = "ISO-10303-21;\n" + std::string(3 << 20, 'x');
    EXPECT_TRUE(BoolOf(CallApi("RegisterIfcFileName", Js(R"("House-V3.ifc")"))));
    host.calls.InjectFaultOnCall("IO::File::WriteBin", 2);
    // The call answers true even though the write fails. The failure shows only in the folder and
    // in the missing OPEN call.
    EXPECT_TRUE(BoolOf(CallApi("ImportIfcModel", Js(json(pageText).dump()))));
    // Must be cleared before the import below, which has to be able to write its file.
    host.calls.ClearFaults();
    EXPECT_TRUE(std::filesystem::is_empty(Resources())) << "neither the model nor its temporary file";
    EXPECT_TRUE(HostCallsOf({"OPEN"}).empty());

    EXPECT_EQ(Import(json{{"token", service->Token()}, {"modelInfos", json::array({Model(0, "House", 3)})}}.dump()),
              std::vector<std::string>{"CompleteImportModels()"});
    // The request count is the proof: had a cut-off "House-V3.ifc" stayed in the folder, the
    // import would have taken it as downloaded and sent no request.
    EXPECT_EQ(service->Requests().size(), 1u) << "the model was fetched";
    std::ifstream seed(seeds[0], std::ios::binary);
    std::ifstream stored(Resources() + "House-V3.ifc", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(stored), {}),
              std::string(std::istreambuf_iterator<char>(seed), {}));
    CallApi("OpenIfcModels");
    EXPECT_EQ(host.model.GetProject().name.ToUtf8(), "House-V3");

    // Whole, the page's text replaces the model of its name.
    std::ifstream other(seeds[1], std::ios::binary);
    const std::string otherText(std::istreambuf_iterator<char>(other), {});
    // No name is registered again: the one given at the start of the test still holds, so this
    // text goes to "House-V3.ifc" as well and replaces the download.
    EXPECT_TRUE(BoolOf(CallApi("ImportIfcModel", Js(json(otherText).dump()))));
    std::ifstream replaced(Resources() + "House-V3.ifc", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(replaced), {}), otherText);
    // The project holds M1 alone, so the wall of the project opened before is not carried along as
    // it is among the models of one request.
    ASSERT_EQ(host.model.GetProject().elements.size(), 1u);
    EXPECT_EQ(host.model.GetProject().elements[0].id.ToUtf8(), "M1");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Resources()))
        names.push_back(entry.path().filename().string());
    // The full listing also shows that no temporary file is left beside the model.
    EXPECT_EQ(names, std::vector<std::string>{"House-V3.ifc"});
}

TEST_F(IfcImportRequestTest, APaletteGoneBeforeTheDownloadsEndHearsNothing)
{
    const json request = {{"token", service->Token()}, {"modelInfos", json::array({Model(0, "First", 1)})}};
    const std::size_t before = host.browsers.GetExecutedJS().size();
    // Import() cannot be used here: it waits for the downloads, and the palette has to go while
    // they may still be running.
    EXPECT_TRUE(BoolOf(CallApi("ImportIfcFiles", Js(json(request.dump()).dump()))));
    // Drops the palette from under the download. The thread must then end by itself, without
    // reaching for the palette or running any script in the browser.
    DornavelPalette::Instance = GS::Ref<DornavelPalette>();
    EXPECT_TRUE(HostTesting::WaitForHostThreads());
    EXPECT_EQ(host.browsers.GetExecutedJS().size(), before);
}

}  // namespace
