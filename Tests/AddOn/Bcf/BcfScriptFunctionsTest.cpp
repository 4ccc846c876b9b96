// The page's BCF functions through the palette's page: the file dialogs they show, what they
// answer, their failures (no file chosen, hostile archives, unusable topics and viewpoints) with
// the host left as it was, the named limits, and the round trips open, save, open and capture,
// save, open, restore.
#include "BcfHostFixture.hpp"

#include "Bcf/BcfExchange.hpp"
#include "Bcf/BcfReader.hpp"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

namespace {

using namespace BcfTesting;
using AddOnTesting::Js;
using HostTesting::TestGuid;
using nlohmann::json;

// The smallest version entry of a BCF 3.0 archive. An archive built by hand with it is refused for
// its other entries and not for a missing bcf.version.
const char* const Version = "<?xml version=\"1.0\"?><Version VersionId=\"3.0\"/>";
// In the well-formed notation that saving requires: a topic whose GUID is text such as "nope" is
// refused before a file is asked for.
const char* const TopicGuid = "0a1b2c3d-0000-4000-8000-000000000001";
const char* const ViewpointGuid = "0a1b2c3d-0000-4000-8000-0000000000f1";

// A file that cannot be opened gives an empty string and no error, so a caller that compares the
// result needs an expected value that is not empty.
std::string ReadBytes(const std::string& path)
{
    // Binary mode keeps every byte: in text mode Windows turns CR LF into LF, and the zip archives
    // and PNG pictures read here would no longer match.
    std::ifstream stream(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

// The files of a folder, by name.
std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    // The walk is recursive and yields folders too, so even an empty subfolder left behind makes a
    // comparison with an empty list fail.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        names.push_back(std::filesystem::relative(entry.path(), folder).string());
    // The order in which a directory is walked is unspecified; sorted, the names can be compared
    // with a literal list.
    std::sort(names.begin(), names.end());
    return names;
}

// Every member of `part` is in `whole` with the same value, arrays item by item: what `whole`
// has beyond it is added. Empty when so, else the path of the first difference.
std::string Within(const json& part, const json& whole, const std::string& path = "")
{
    // Only the members of `part` are walked, so extra members of `whole` never count as a
    // difference. The path grows on the way down, as in ".topics[0].title".
    if (part.is_object() && whole.is_object()) {
        for (const auto& [key, value] : part.items()) {
            // The test for the key comes first because operator[] on a const json object must not
            // be given a key that is absent.
            if (!whole.contains(key))
                return path + "." + key + " is lost";
            const std::string inner = Within(value, whole[key], path + "." + key);
            if (!inner.empty())
                return inner;
        }
        return std::string();
    }
    // Items are compared by position, so the lengths must agree: an item added to an array is a
    // difference, unlike a member added to an object.
    if (part.is_array() && whole.is_array()) {
        if (part.size() != whole.size())
            return path + " has " + std::to_string(whole.size()) + " items, not " + std::to_string(part.size());
        for (std::size_t i = 0; i < part.size(); ++i) {
            const std::string inner = Within(part[i], whole[i], path + "[" + std::to_string(i) + "]");
            if (!inner.empty())
                return inner;
        }
        return std::string();
    }
    // Reached by plain values and by two values of different kinds, an object against an array for
    // example, which compare unequal. Numbers compare by value, so 1 equals 1.0.
    return part == whole ? std::string() : path + " is " + whole.dump() + ", not " + part.dump();
}

// Gives every test a host with five elements and the 3D window in front, and the steps the tests
// share: a file dialog's answer is prepared, the page's function is called and its JSON answer
// returned. What the host did is then read from its state and from its call log.
class BcfScriptFunctionsTest : public BcfHostTest {
protected:
    void SetUp() override
    {
        BcfHostTest::SetUp();
        // The elements are numbered from 1 to 5, and the tests name them through TestGuid(n),
        // Ifc(n) and ElementNo(n). A number beyond that, such as 404, stands for an element the
        // model does not have.
        AddElements(5);
        // GetBcfViewpoint refuses to work with another window in front; the test of that refusal
        // puts the floor plan there itself.
        host.views.frontWindow = APIWind_3DModelID;
    }

    // Computed from the number alone, without a look into the model, so Ifc(404) is a well-formed
    // id that no element has.
    static std::string Ifc(int n) { return Emulator::IfcGuidFromGuid(TestGuid(n)); }

    // A visualization-info text of the test's elements: a perspective camera and `components`.
    static std::string ViewOfElements(const std::string& components, const std::string& after = std::string())
    {
        // `after` takes the XML beyond the components, such as the clipping planes of an unusable
        // viewpoint.
        return VisualizationInfo(ViewpointGuid, components, after);
    }

    // One topic of the page, with the viewpoint object given.
    static json TopicsWith(const json& viewpoint)
    {
        // nlohmann reads a braced list of pairs that begin with a string as an object and other
        // braced lists as arrays, so "topics" and "viewpoints" each become an array of one item.
        // The topic has its title, date and author, so a refusal can only come from the viewpoint.
        return {{"topics",
                 {{{"guid", TopicGuid},
                   {"topicType", "Issue"},
                   {"topicStatus", "Open"},
                   {"title", "The current view"},
                   {"creationDate", "2024-05-01T10:00:00Z"},
                   {"creationAuthor", "a@example.com"},
                   {"viewpoints", {viewpoint}}}}}};
    }

    // Opens `path` through "OpenBcfFile".
    json Open(const std::string& path)
    {
        // The answer must be prepared before the call, because the dialog is shown and answered
        // within it; with none prepared the dialog counts as cancelled.
        ChooseInFileDialog(path);
        return CallJson("OpenBcfFile");
    }

    // Saves `topics` through "SaveBcfFile" as `path`; the answer.
    json Save(const json& topics, const std::string& path)
    {
        ChooseInFileDialog(path);
        // The topics travel as JSON text: the page's functions take a text argument, and an object
        // in its place ends in a cast error.
        return CallJson("SaveBcfFile", topics.dump());
    }

    // Every entry the writer made is valid against its BCF 3.0 schema.
    static void ExpectValidArchive(const std::string& path)
    {
        for (const auto& [name, bytes] : UnZip(ReadBytes(path))) {
            // SchemaOf gives an empty name for an entry that has no schema, and such entries are
            // passed over.
            const std::string schema = SchemaOf(name);
            if (!schema.empty()) {
                EXPECT_EQ(SchemaErrors(bytes, schema), "") << name;
            }
        }
    }

    // The host operations that change the view, the selection or the highlight, since the log was
    // cleared.
    std::vector<std::string> ViewChanges() const
    {
        // Complements the comparison of HostView() before and after: a change that is made and
        // then undone leaves the state equal but still stands in the log. The list covers
        // everything since the last host.calls.Clear(), so a test clears the log right before the
        // call it examines.
        return HostCallsOf({"CP3D", "CW3D", "CC3D", "SA3D", "SS3D", "CHWD", "ZOOM", "HLEL", "CMVO",
                            "ACAPI_Element_Select", "ACAPI_Element_DeselectAll"});
    }
};

TEST_F(BcfScriptFunctionsTest, OpenBcfFileShowsTheOpenDialogForBcfFilesAndTellsWhenNoneIsChosen)
{
    CancelFileDialog();
    // Cancelling carries an error text and the "cancelled" member as well, which lets the page
    // tell a closed dialog from a file that could not be read; the latter has no such member.
    EXPECT_EQ(CallJson("OpenBcfFile"), (json{{"error", "No BCF file was chosen."}, {"cancelled", true}}));
    ASSERT_EQ(host.ui.fileDialogs.size(), 1u);
    const Emulator::ShownFileDialog& dialog = host.ui.fileDialogs[0];
    EXPECT_EQ(dialog.kind, "open");
    ASSERT_EQ(dialog.filters.size(), 1u);
    EXPECT_EQ(dialog.filters[0].text.ToUtf8(), "BCF File");
    EXPECT_EQ(dialog.filters[0].extensions.ToUtf8(), "bcf;bcfzip");

    // Without a prepared answer the user closes the dialog too.
    EXPECT_EQ(CallJson("OpenBcfFile")["cancelled"], true);
}

TEST_F(BcfScriptFunctionsTest, OpenBcfFileAnswersTheTopicsWithTheHostsViewAndSnapshotsInside)
{
    if (SharedBcfFolder().empty())
        GTEST_SKIP() << "the shared BCF material is absent";
    // A parallel view in front: the conversions take the perspective cone the host keeps for it.
    Center = AddOnTesting::Vec(9.9, -12.8, 11.8);
    host.views.projection.u.persp.viewCone = 45.0;
    host.views.projection.isPersp = false;
    host.views.windowSettings.xScale = 30.0;
    const json before = HostView();

    const json answer = Open(CasePath("Orthogonal-camera"));
    // The expected answer is built by calling the reader and the JSON conversion directly with the
    // view's values written out. The comparison therefore checks that the page's function hands
    // the right host values to them, not the conversion's own arithmetic.
    BcfArchive archive;
    GS::UniString error;
    ASSERT_TRUE(ReadBcfArchive(CaseArchive("Orthogonal-camera"), BcfLimits(), &archive, &error)) << error.ToUtf8();
    BcfHostView view;
    view.modelCentre = Center;
    view.perspectiveViewCone = 45.0;
    // The aspect ratio and height of a window of 800 by 600 pixels. They have to agree with what
    // the function reads from the host, as do the scale of 30 and the cone of 45 set above.
    view.aspectRatio = 800.0 / 600.0;
    view.windowHeight = 600.0;
    view.parallelScale = 30.0;
    GS::UniString expected;
    // A default BcfSnapshotPlace leaves the snapshots inside the JSON as data, with no file
    // written for them.
    ASSERT_TRUE(TopicsJsonFromArchive(archive, view, BcfSnapshotPlace(), &expected, &error)) << error.ToUtf8();
    EXPECT_EQ(answer, json::parse(expected.ToUtf8()));
    // The equality above would also hold if both sides had lost the snapshot, so its data is
    // checked on its own.
    EXPECT_FALSE(answer["topics"][0]["viewpoints"][0]["snapshot"]["data"].get<std::string>().empty());
    EXPECT_EQ(HostView(), before) << "reading changes nothing in the host";
    EXPECT_EQ(FilesIn(tempRoot->Path()), std::vector<std::string>()) << "no snapshot file is written";
}

// One archive that must be refused. `bytes` is a function, so the archive is built when the test
// reaches the row and not while the program's static objects are initialised.
struct HostileFile {
    const char* description;
    std::function<std::string()> bytes;
    const char* message;  // a part of the error
};

const HostileFile HostileFiles[] = {
    {"text", [] { return std::string("hello, this is no zip"); }, "is not a zip archive"},
    // Unpacked, it would write beside the folder it is unpacked into.
    {"entry leaving the root",
     [] {
         // The version entry is there, so the path of the second entry is the reason expected and
         // not a missing bcf.version.
         return MakeZip({{"bcf.version", Version}, {"../evil.bcf", "x"}});
     },
     "\"../evil.bcf\" lies outside the archive's root"},
    // 8 MiB of zeros deflate to some kilobytes.
    {"zip bomb",
     [] {
         // 8 << 20 is 8388608, the number in the expected message. The size lies below the 64 MiB
         // allowed for an entry but above the 1 MiB from which the ratio is checked, and zeros
         // shrink by far more than the allowed 100 to 1, so it is the ratio that refuses it.
         return MinimalArchive(Markup(TopicGuid), {{"bomb.bin", std::string(8 << 20, '\0')}});
     },
     "\"bomb.bin\" expands 8388608 bytes from"},
    {"no BCF",
     [] {
         return MakeZip({{"readme.txt", "hello"}});
     },
     "has no bcf.version"},
    // An entity that reads another file of the machine into the topic's title.
    {"external entity",
     [] {
         // The expected message names the resource that was asked for, which shows that the parse
         // stopped at the reference instead of putting the file's content into the title.
         return MinimalArchive("<?xml version=\"1.0\"?><!DOCTYPE Markup [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
                               "<Markup><Topic Guid=\"" +
                               std::string(TopicGuid) + "\"><Title>&x;</Title></Topic></Markup>");
     },
     "external resource file:///etc/passwd"},
    // A markup that names a viewpoint file the archive does not hold.
    {"missing viewpoint file",
     [] {
         // No further entries are handed to MinimalArchive, so the name v.bcfv in the markup leads
         // nowhere.
         return MinimalArchive(Markup(TopicGuid, "<Viewpoints><ViewPoint Guid=\"" + std::string(ViewpointGuid) +
                                                     "\"><Viewpoint>v.bcfv</Viewpoint></ViewPoint></Viewpoints>"));
     },
     "the viewpoint file \"v.bcfv\" is not in the archive"},
};

TEST_F(BcfScriptFunctionsTest, HostileArchivesAreRefusedWithTheirReasonAndTheHostIsLeftAsItWas)
{
    // With something selected, a refusal that cleared the selection would show in the comparison
    // with `before`.
    host.model.SetSelection({TestGuid(2)});
    const json before = HostView();
    for (const HostileFile& c : HostileFiles) {
        // Each case overwrites the same file, so the folder holds exactly one name throughout; the
        // check of the folder's files below relies on that.
        const std::string path = WriteFile("hostile.bcf", c.bytes());
        host.calls.Clear();
        const json answer = Open(path);
        // Must stop the test when it fails, because the next line converts the member to a string
        // and would throw if it were absent.
        ASSERT_TRUE(answer.contains("error")) << c.description << ": " << answer.dump().substr(0, 300);
        const std::string error = answer["error"];
        // A find that answers 0 means the error begins with this text, the path included; the
        // reason itself may stand anywhere after it.
        EXPECT_EQ(error.find("The BCF file " + path + " cannot be read: "), 0u) << c.description << ": " << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.description << ": " << error;
        EXPECT_FALSE(answer.contains("cancelled")) << c.description;
        EXPECT_EQ(HostView(), before) << c.description;
        EXPECT_EQ(ViewChanges(), std::vector<std::string>()) << c.description;
        EXPECT_EQ(FilesIn(tempRoot->Path()), std::vector<std::string>{"hostile.bcf"}) << c.description;
        EXPECT_TRUE(host.ui.alerts.empty()) << c.description;
    }
}

TEST_F(BcfScriptFunctionsTest, TheBcfBoundsAreNamedLimitsThatTheHostSets)
{
    std::map<std::string, UInt64> defaults;
    // Collected by name from the registered limits, so a limit that is renamed or not registered
    // is noticed as well as one whose default changed.
    for (const Limit* limit : AllLimits())
        defaults[limit->Name()] = limit->Default();
    // The shifts by 20 count MiB: 256 MiB for the archive, 64 MiB for an entry and 512 MiB for all
    // entries together. The UInt64 casts make the shifts 64 bits wide.
    const std::map<std::string, UInt64> expected = {
        {"bcfArchiveBytes", UInt64(256) << 20},
        {"bcfEntries", 10000},
        {"bcfEntryBytes", UInt64(64) << 20},
        {"bcfTotalBytes", UInt64(512) << 20},
        {"bcfCompressionRatio", 100},
        {"bcfRatioCheckedFromBytes", UInt64(1) << 20},
        {"bcfXmlDepth", 64},
    };
    // A name missing from `defaults` is inserted by operator[] with the value 0, and since no
    // expected value is 0 the comparison then fails.
    for (const auto& [name, value] : expected)
        EXPECT_EQ(defaults[name], value) << name;

    const std::string path = WriteFile("small.bcf", MinimalArchive(Markup(TopicGuid)));
    const std::size_t size = std::filesystem::file_size(path);
    {
        // One byte less than the file has, the closest bound that still refuses it. The setting
        // ends with the block, and opening the same file afterwards must succeed.
        const AddOnTesting::ScopedLimit setting("bcfArchiveBytes", size - 1);
        // BcfLimits takes the current settings when it is constructed, so an object made earlier
        // would not show the new value.
        EXPECT_EQ(BcfLimits().maxArchiveBytes, size - 1);
        const std::string error = Open(path).value("error", "");
        EXPECT_NE(error.find("more than the " + std::to_string(size - 1) + " that are read"), std::string::npos)
            << error;
    }
    EXPECT_FALSE(Open(path).contains("error")) << "the limit is back to its default";
    {
        // The bound for an entry also holds for a viewpoint handed over as text, in both of its
        // forms. The JSON is 16 characters and 200 spaces, 216 in all; the trailing spaces are
        // valid JSON, so only the length can be at fault.
        const AddOnTesting::ScopedLimit setting("bcfEntryBytes", 100);
        for (const std::string& text :
             {VisualizationInfo(ViewpointGuid), json{{"cameraType", 0}}.dump() + std::string(200, ' ')}) {
            const std::string error = CallJson("SelectBcfViewpoint", text).value("error", "");
            EXPECT_NE(error.find("more than the 100 that are read"), std::string::npos) << error;
        }
    }
    {
        // Markup, Topic, Title: three levels.
        const AddOnTesting::ScopedLimit setting("bcfXmlDepth", 2);
        const std::string error = Open(path).value("error", "");
        EXPECT_NE(error.find("deeper than the 2 levels"), std::string::npos) << error;
    }
}

TEST_F(BcfScriptFunctionsTest, SaveBcfFileWritesTheTopicsWhereTheUserSaysAddingTheExtension)
{
    if (SharedBcfFolder().empty())
        GTEST_SKIP() << "the shared BCF schemas are absent";
    const json topics = Open(WriteFile("in.bcf", MinimalArchive(Markup(TopicGuid))));
    ASSERT_FALSE(topics.contains("error")) << topics.dump();

    const std::string chosen = *tempRoot / "issues";
    // The chosen name has no extension. The answer gives the path really written, with ".bcf"
    // added, and the page has to go by that one.
    const json answer = Save(topics, chosen);
    EXPECT_EQ(answer, (json{{"path", chosen + ".bcf"}}));
    // The first dialog belongs to the opening of in.bcf, so the save dialog is the one at index 1.
    ASSERT_EQ(host.ui.fileDialogs.size(), 2u);
    EXPECT_EQ(host.ui.fileDialogs[1].kind, "save");
    ASSERT_EQ(host.ui.fileDialogs[1].filters.size(), 1u);
    EXPECT_EQ(host.ui.fileDialogs[1].filters[0].extensions.ToUtf8(), "bcf;bcfzip");
    ExpectValidArchive(chosen + ".bcf");
    EXPECT_EQ(Open(chosen + ".bcf")["topics"], topics["topics"]);

    // A .bcfzip keeps its name; a file already there is replaced whole.
    const std::string existing = WriteFile("old.bcfzip", std::string(100000, 'x'));
    // The old file's 100000 bytes are far more than one small topic needs, so writing over it
    // without truncating would leave a tail of x behind the archive.
    EXPECT_EQ(Save(topics, existing), (json{{"path", existing}}));
    EXPECT_EQ(Open(existing)["topics"], topics["topics"]);
}

TEST_F(BcfScriptFunctionsTest, SaveBcfFileRefusesUnusableTopicsBeforeAskingForAFile)
{
    struct Case {
        const char* description;
        std::string topics;
        const char* message;
    };
    // The rows go from the outside in: text that does not parse, JSON without the topics member, a
    // topic that lacks a required member, and a member whose value is unusable.
    const Case cases[] = {
        {"no JSON", "{topics", "the topics are no JSON text"},
        {"no topics member", "{}", "topics.topics is missing"},
        // BCF 3.0 requires a topic's title.
        {"a topic without title",
         R"({"topics":[{"guid":"0a1b2c3d-0000-4000-8000-000000000001","creationDate":"2024-05-01T10:00:00Z",)"
         R"("creationAuthor":"a@example.com"}]})",
         "title is missing"},
        {"a GUID that is none",
         R"({"topics":[{"guid":"nope","title":"T","creationDate":"2024-05-01T10:00:00Z","creationAuthor":"a"}]})",
         "nope"},
    };
    for (const Case& c : cases) {
        // An answer is prepared although no dialog may appear: if one did, the topics would have a
        // place to go, and both the list of dialogs and the folder's files would show it.
        ChooseInFileDialog(*tempRoot / "never.bcf");
        const json answer = CallJson("SaveBcfFile", c.topics);
        const std::string error = answer.value("error", "");
        EXPECT_EQ(error.find("The topics cannot be written as BCF: "), 0u) << c.description << ": " << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.description << ": " << error;
        EXPECT_TRUE(host.ui.fileDialogs.empty()) << c.description;
        // The unused answer must go, or it would still be waiting for the next dialog, in the next
        // case or in the cancelling below.
        host.ui.fileDialogAnswers.clear();
    }
    CancelFileDialog();
    // Had the dialog been reached, the prepared cancelling would have put "cancelled": true into
    // the answer. The refusal has no such member, and value() then gives the default false.
    EXPECT_EQ(CallJson("SaveBcfFile", TopicsWith(json::object()).dump()).value("cancelled", false), false)
        << "a viewpoint without GUID is refused before the dialog";
    host.ui.fileDialogAnswers.clear();
    CancelFileDialog();
    // An empty list of topics is usable, so this call gets past the checks and reaches the dialog,
    // which is then cancelled.
    const json topics = {{"topics", json::array()}};
    EXPECT_EQ(CallJson("SaveBcfFile", topics.dump()),
              (json{{"error", "No BCF file was chosen."}, {"cancelled", true}}));
    EXPECT_EQ(FilesIn(tempRoot->Path()), std::vector<std::string>());
}

TEST_F(BcfScriptFunctionsTest, EveryCaseOpenedSavedAndOpenedAgainLosesNothing)
{
    if (SharedBcfFolder().empty())
        GTEST_SKIP() << "the shared BCF material is absent";
    for (const auto& entry : std::filesystem::directory_iterator(SharedBcfFolder() + "/cases")) {
        const std::string name = entry.path().filename().string();
        // Not const: it is changed below into what the saved file is expected to give back.
        json first = Open(CasePath(name));
        ASSERT_FALSE(first.contains("error")) << name << ": " << first.dump().substr(0, 400);
        const std::string copy = *tempRoot / (name + ".bcf");
        EXPECT_EQ(Save(first, copy), (json{{"path", copy}})) << name;
        const json again = Open(copy);
        EXPECT_EQ(again["version"], "3.0") << name;
        // A BCF 2.x file gains what BCF 3.0 requires (a topic's type and status, the extensions
        // naming them); a 3.0 file comes back as it was.
        const bool older = first["version"] != "3.0";
        // The writer produces BCF 3.0 whatever was read, so the expected version is raised before
        // the comparison; without that each older case would differ there.
        first["version"] = "3.0";
        for (json& topic : first["topics"]) {
            // Only an empty type or status is filled in, with the same constants the writer uses;
            // a value the file did give must come back unchanged.
            if (topic["topicType"] == "")
                topic["topicType"] = BcfMissingTopicType;
            if (topic["topicStatus"] == "")
                topic["topicStatus"] = BcfMissingTopicStatus;
        }
        // An older file may gain members, so it only has to be contained in the new answer. For a
        // 3.0 file full equality is asked, which also catches something added.
        if (older)
            EXPECT_EQ(Within(first, again), "") << name;
        else
            EXPECT_EQ(again, first) << name;
        // Saved and opened once more: the same again.
        const std::string second = *tempRoot / (name + "-again.bcf");
        EXPECT_EQ(Save(again, second), (json{{"path", second}})) << name;
        // By now the file is BCF 3.0 with all its required values, so a second round may change
        // nothing at all, whatever version the case began with.
        EXPECT_EQ(Open(second), again) << name;
    }
}

TEST_F(BcfScriptFunctionsTest, ViewpointAFileGivesNoGuidIsRestoredAndItsSavingRefusedByName)
{
    // Every BCF version requires the markup's ViewPoint to have a Guid; this one has none.
    const std::string folder = std::string(TopicGuid) + "/";
    const std::string path = WriteFile(
        "no-guid.bcf",
        MinimalArchive(
            Markup(TopicGuid, "<Viewpoints><ViewPoint><Viewpoint>v.bcfv</Viewpoint></ViewPoint></Viewpoints>"),
            {{folder + "v.bcfv", ViewOfElements(std::string())}}));
    const json topics = Open(path);
    ASSERT_FALSE(topics.contains("error")) << topics.dump();
    const json& viewpoint = topics["topics"][0]["viewpoints"][0];
    // The missing GUID is read as an empty string rather than refused, which keeps the rest of the
    // topic readable.
    EXPECT_EQ(viewpoint["guid"], "");
    // Restoring needs no GUID. Only saving does, as the refusal below shows.
    EXPECT_EQ(CallJson("SelectBcfViewpoint", viewpoint.dump())["restored"], true);
    ChooseInFileDialog(*tempRoot / "never.bcf");
    const std::string error = CallJson("SaveBcfFile", topics.dump()).value("error", "");
    EXPECT_NE(error.find("the viewpoint's GUID \"\" is no GUID"), std::string::npos) << error;
    EXPECT_EQ(host.ui.fileDialogs.size(), 1u) << "only the open dialog";
}

TEST_F(BcfScriptFunctionsTest, GetBcfViewpointNeedsTheThreeDWindowInFront)
{
    host.views.frontWindow = APIWind_FloorPlanID;
    EXPECT_EQ(CallJson("GetBcfViewpoint"),
              (json{{"error", "The 3D window is not in front: a BCF viewpoint shows the 3D view."}}));
    // The refusal comes before the picture is taken: no drawing is saved and no file is left in
    // the temporary folder.
    EXPECT_TRUE(host.views.savedDrawings.empty());
    EXPECT_EQ(FilesIn(tempRoot->Path()), std::vector<std::string>());
}

TEST_F(BcfScriptFunctionsTest, CurrentViewIsAValidViewpointThatIsSavedReadBackAndRestoredTheSame)
{
    if (SharedBcfFolder().empty())
        GTEST_SKIP() << "the shared BCF schemas are absent";
    // Each pass goes the whole way for one kind of camera: set up the host, capture, save, open,
    // change the host, restore, compare. The host lives on between the passes, so the state a pass
    // depends on is set again at its start.
    for (const bool perspective : {true, false}) {
        const std::string kind = perspective ? "perspective" : "parallel";
        host.views.Reset();
        host.views.frontWindow = APIWind_3DModelID;
        host.views.projection.isPersp = perspective;
        // A parallel view's zoom is measured from the model's centre.
        Center = AddOnTesting::Vec(5, 5, 5);
        if (!perspective) {
            // Looking north, level; 25 pixels a metre.
            const double matrix[12] = {1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0};
            // The twelve values are three rows of four: the first gives the picture's x from the
            // model's x, the second the picture's y from the model's z, the third the depth from
            // the model's y. The point (2, 7, 3) thus lands at x 2, y 3 with depth 7.
            std::copy(std::begin(matrix), std::end(matrix), host.views.projection.u.axono.tranmat.tmx);
            host.views.windowSettings.xScale = host.views.windowSettings.yScale = 25.0;
        }
        ACAPI_Element_DeselectAll();
        host.model.SetSelection({TestGuid(1), TestGuid(3)});
        // With four elements shown and one hidden, the viewpoint is expected to say visible by
        // default with element 5 as the only exception.
        ElementNo(5).shownIn3D = false;
        host.views.cutPlanesOn = true;
        API_3DCutShapeType plane;
        // The plane has its normal along z and the offset 0.5, which the viewpoint gives as the
        // location (0, 0, 0.5) and the normal (0, 0, 1).
        plane.pc = 1.0;
        plane.pd = 0.5;
        host.views.cutPlanes = {plane};
        host.views.modelViewOptions.showZones = false;

        const json captured = CallJson("GetBcfViewpoint");
        ASSERT_FALSE(captured.contains("error")) << kind << ": " << captured.dump();
        const std::string xml = captured["visualizationInfo"];
        EXPECT_EQ(SchemaErrors(xml, "visinfo.xsd"), "") << kind << ": " << xml;
        const json& viewpoint = captured["viewpoint"];
        EXPECT_EQ(viewpoint["cameraType"], perspective ? 0 : 1) << kind;
        EXPECT_EQ(viewpoint["selectedGlobalIds"], (json{Ifc(1), Ifc(3)})) << kind;
        EXPECT_EQ(viewpoint["visibility"], true) << kind;
        EXPECT_EQ(viewpoint["visbilityExceptionGlobalIds"], (json{Ifc(5)})) << kind;
        EXPECT_EQ(viewpoint["sections"],
                  (json{{{"location", {{"x", 0}, {"y", 0}, {"z", 0.5}}}, {"normal", {{"x", 0}, {"y", 0}, {"z", 1}}}}}))
            << kind;
        EXPECT_EQ(viewpoint["viewSetupHints"],
                  (json{{"spacesVisible", false}, {"spaceBoundariesVisible", false}, {"openingsVisible", true}}))
            << kind;
        // The snapshot is the PNG picture the host saved in its temporary folder.
        const std::string path = captured["snapshotPath"];
        EXPECT_EQ(std::filesystem::path(path).parent_path(), std::filesystem::path(tempRoot->Path())) << kind;
        EXPECT_TRUE(std::regex_search(path, std::regex("\\.png$"))) << kind;
        EXPECT_EQ(viewpoint["snapshot"]["format"], "png") << kind;
        std::string bytes;
        ASSERT_TRUE(DecodeBase64(GS::UniString(viewpoint["snapshot"]["data"].get<std::string>()), &bytes)) << kind;
        EXPECT_EQ(bytes, ReadBytes(path)) << kind;

        // Saved in a topic and opened again: the same viewpoint.
        const std::string file = *tempRoot / ("view-" + kind + ".bcf");
        ASSERT_EQ(Save(TopicsWith(viewpoint), file), (json{{"path", file}})) << kind;
        ExpectValidArchive(file);
        // A copy and not a reference, because the answer of Open is a temporary that ends with
        // this statement.
        const json back = Open(file)["topics"][0]["viewpoints"][0];
        for (const char* member :
             {"guid", "cameraType", "location", "direction", "up", "aspectRatio", "visibility", "selectedGlobalIds",
              "visbilityExceptionGlobalIds", "sections", "viewSetupHints", "snapshot"})
            EXPECT_EQ(back[member], viewpoint[member]) << kind << ": " << member;
        // Compared apart from the other members because the camera factor alone is allowed a
        // rounding difference on its way through the file.
        EXPECT_NEAR(back["cameraFactor"].get<double>(), viewpoint["cameraFactor"].get<double>(), 1e-9) << kind;

        // Restored on a host whose view was changed meanwhile: the view it was.
        const API_3DProjectionInfo projection = host.views.projection;
        const API_3DWindowInfo window = host.views.windowSettings;
        const std::vector<API_Guid> shown = ShownIn3D();
        host.views.Reset();
        // The host gets the other kind of projection, all elements shown and nothing selected,
        // while the Reset has dropped the cut plane and the options. What matches afterwards was
        // therefore brought back by the viewpoint and did not just stay.
        host.views.projection.isPersp = !perspective;
        ACAPI_Automate(APIDo_ShowAllIn3DID);
        ACAPI_Element_DeselectAll();
        EXPECT_EQ(CallJson("SelectBcfViewpoint", back.dump()), (json{{"restored", true}, {"notFound", json::array()}}))
            << kind;
        EXPECT_EQ(host.views.projection.isPersp, perspective) << kind;
        // The projection's data is a union, so only the member belonging to the camera's kind may
        // be read.
        if (perspective) {
            const API_PerspPars& was = projection.u.persp;
            const API_PerspPars& is = host.views.projection.u.persp;
            EXPECT_NEAR(is.viewCone, was.viewCone, 1e-9) << kind;
            EXPECT_DOUBLE_EQ(is.pos.x, was.pos.x) << kind;
            EXPECT_DOUBLE_EQ(is.cameraZ, was.cameraZ) << kind;
        } else {
            for (int i = 0; i < 12; ++i)
                EXPECT_NEAR(host.views.projection.u.axono.tranmat.tmx[i], projection.u.axono.tranmat.tmx[i], 1e-12)
                    << kind << ": matrix value " << i;
            // The scale of 25 pixels a metre is not stored as such: it comes back through the
            // viewpoint's camera factor, hence the tolerance.
            EXPECT_NEAR(host.views.windowSettings.xScale, window.xScale, 1e-9) << kind;
        }
        EXPECT_EQ(host.model.GetSelection(), (std::vector<API_Guid>{TestGuid(1), TestGuid(3)})) << kind;
        EXPECT_EQ(ShownIn3D(), shown) << kind;
        ASSERT_TRUE(host.views.cutPlanesOn) << kind;
        // Stops the test on a wrong count, since the lines below index the first plane.
        ASSERT_EQ(host.views.cutPlanes.size(), 1u) << kind;
        EXPECT_EQ(host.views.cutPlanes[0].pc, 1.0) << kind;
        EXPECT_EQ(host.views.cutPlanes[0].pd, 0.5) << kind;
        EXPECT_FALSE(host.views.modelViewOptions.showZones) << kind;
    }
}

TEST_F(BcfScriptFunctionsTest, ColouringHighlightsTheElementsInTheirColoursAndNamesWhatIsNotInTheModel)
{
    const std::string components = "<Components><Coloring>"
                                   "<Color Color=\"FF0000\"><Components><Component IfcGuid=\"" +
                                   Ifc(1) + "\"/><Component IfcGuid=\"" + Ifc(2) +
                                   "\"/></Components></Color>"
                                   "<Color Color=\"8000ff00\"><Components><Component IfcGuid=\"" +
                                   Ifc(3) + "\"/><Component IfcGuid=\"" + Ifc(404) +
                                   "\"/></Components></Color>"
                                   "</Coloring></Components>";
    host.model.SetSelection({TestGuid(4)});
    // An element that is not in the model does not stop the restoring: the answer is still
    // "restored", and the id is listed so that the page can name it.
    EXPECT_EQ(CallJson("SelectBcfViewpoint", ViewOfElements(components)),
              (json{{"restored", true}, {"notFound", {Ifc(404)}}}));
    const auto& highlight = host.views.highlight;
    // Elements 1, 2 and 3; the id that was not found gets no entry.
    ASSERT_EQ(highlight.size(), 3u);
    for (int n : {1, 2}) {
        const API_RGBAColor& red = highlight.at(TestGuid(n));
        EXPECT_EQ((std::vector<double>{red.f_red, red.f_green, red.f_blue, red.f_alpha}),
                  (std::vector<double>{1, 0, 0, 1}))
            << n;
    }
    // AARRGGBB: the alpha comes first.
    const API_RGBAColor& green = highlight.at(TestGuid(3));
    EXPECT_EQ((std::vector<double>{green.f_red, green.f_green, green.f_blue}), (std::vector<double>{0, 1, 0}));
    // The leading 80 is hexadecimal for 128, and 128 of 255 is an alpha of about 0.502. The
    // six-digit colour above has no alpha and counts as opaque, 1.
    EXPECT_DOUBLE_EQ(green.f_alpha, 128.0 / 255.0);
    // Element 4 was selected before the call; the viewpoint selects nothing, so that selection is
    // cleared and the coloured elements do not take its place.
    EXPECT_TRUE(host.model.GetSelection().empty()) << "the colours are no selection";

    // A viewpoint without colours leaves none.
    CallJson("SelectBcfViewpoint", ViewOfElements(std::string()));
    EXPECT_TRUE(host.views.highlight.empty());
}

TEST_F(BcfScriptFunctionsTest, ViewSetupHintsSetTheModelViewOptionsAndTheirAbsenceKeepsThem)
{
    const std::string hints =
        "<Components><Visibility DefaultVisibility=\"true\"><ViewSetupHints SpacesVisible=\"false\" "
        "SpaceBoundariesVisible=\"true\" OpeningsVisible=\"false\"/></Visibility></Components>";
    // The boundaries' hint differs from the other two, so a mix-up between it and one of them
    // would show.
    CallJson("SelectBcfViewpoint", ViewOfElements(hints));
    EXPECT_FALSE(host.views.modelViewOptions.showZones);
    EXPECT_TRUE(host.views.modelViewOptions.showZoneBoundaries);
    EXPECT_FALSE(host.views.modelViewOptions.showOpenings);
    CallJson("SelectBcfViewpoint", ViewOfElements(std::string()));
    // Still true from the first viewpoint: the second has no hints, and restoring it does not put
    // the options back to a default.
    EXPECT_TRUE(host.views.modelViewOptions.showZoneBoundaries);
}

TEST_F(BcfScriptFunctionsTest, ViewpointWithoutCameraKeepsTheHostsCamera)
{
    // BCF 2.1 allows a viewpoint of components only.
    const std::string xml = "<?xml version=\"1.0\"?><VisualizationInfo Guid=\"" + std::string(ViewpointGuid) +
                            "\"><Components><Selection><Component IfcGuid=\"" + Ifc(2) +
                            "\"/></Selection></Components></VisualizationInfo>";
    const API_3DProjectionInfo before = host.views.projection;
    EXPECT_EQ(CallJson("SelectBcfViewpoint", xml), (json{{"restored", true}, {"notFound", json::array()}}));
    EXPECT_EQ(host.views.projection.u.persp.pos.x, before.u.persp.pos.x);
    EXPECT_EQ(host.views.projection.u.persp.cameraZ, before.u.persp.cameraZ);
    // Equal values alone would also be found if the same camera had been written again; the log
    // shows that the host was not asked to.
    EXPECT_FALSE(host.calls.WasCalled("CP3D"));
    EXPECT_EQ(host.model.GetSelection(), std::vector<API_Guid>{TestGuid(2)});
}

TEST_F(BcfScriptFunctionsTest, UnusableViewpointsAreRefusedWithTheirReasonAndTheHostIsLeftAsItWas)
{
    struct Case {
        const char* description;
        std::string text;
        const char* message;
    };
    // Eighty nested elements inside the root make 81 levels, more than the default bound of 64.
    // The lambda is called on the spot so that the text can be const.
    const std::string deep = [] {
        std::string open, close;
        for (int i = 0; i < 80; ++i)
            open += "<n>", close += "</n>";
        return "<VisualizationInfo>" + open + close + "</VisualizationInfo>";
    }();
    // Both forms of a viewpoint's text are covered, the page's JSON and the XML of a BCF file. The
    // last rows are well-formed XML whose values cannot be used, so those too must be found before
    // the first change to the host.
    const Case cases[] = {
        {"empty", "", "the viewpoint is empty"},
        {"white space only", " \n\t", "the viewpoint is empty"},
        {"no JSON", "{\"cameraType\":", "the viewpoint is no JSON text"},
        {"a JSON array", "[1]", "is no object"},
        {"a camera type of another kind", R"({"cameraType":"perspective"})",
         "viewpoint.cameraType is no finite number"},
        {"a camera without its location", R"({"cameraType":0,"direction":{"x":1,"y":0,"z":0}})",
         "viewpoint.location is missing"},
        {"malformed XML", "<VisualizationInfo><PerspectiveCamera>", "is no readable XML"},
        {"another root", "<Markup/>", "the root element is not VisualizationInfo"},
        // No file of the machine comes into a viewpoint.
        {"an external entity",
         "<?xml version=\"1.0\"?><!DOCTYPE VisualizationInfo [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
         "<VisualizationInfo>&x;</VisualizationInfo>",
         "external resource file:///etc/passwd"},
        {"nesting beyond the bound", deep, "deeper than the 64 levels"},
        {"a camera number that is none",
         "<VisualizationInfo><PerspectiveCamera><CameraViewPoint><X>1e999</X><Y>0</Y><Z>0</Z></CameraViewPoint>"
         "</PerspectiveCamera></VisualizationInfo>",
         "CameraViewPoint/X is missing or no finite number"},
        // A plane without a direction has no side to hide.
        {"a clipping plane without direction",
         ViewOfElements(std::string(), "<ClippingPlanes><ClippingPlane><Location><X>0</X><Y>0</Y><Z>1</Z></Location>"
                                       "<Direction><X>0</X><Y>0</Y><Z>0</Z></Direction></ClippingPlane>"
                                       "</ClippingPlanes>"),
         "clipping plane 1 has no direction"},
        {"a colour that is none",
         ViewOfElements("<Components><Coloring><Color Color=\"red\"><Components><Component IfcGuid=\"" + Ifc(1) +
                        "\"/></Components></Color></Coloring></Components>"),
         "the colour \"red\" is neither RRGGBB nor AARRGGBB"},
    };
    // A selection and a hidden element give the host a state that differs from its defaults, so a
    // reset would be noticed as well as a partial restore.
    host.model.SetSelection({TestGuid(2)});
    ElementNo(4).shownIn3D = false;
    const json before = HostView();
    for (const Case& c : cases) {
        host.calls.Clear();
        const json answer = CallJson("SelectBcfViewpoint", c.text);
        const std::string error = answer.value("error", "");
        EXPECT_EQ(error.find("The BCF viewpoint cannot be restored: "), 0u) << c.description << ": " << answer.dump();
        EXPECT_NE(error.find(c.message), std::string::npos) << c.description << ": " << error;
        EXPECT_EQ(HostView(), before) << c.description;
        EXPECT_EQ(ViewChanges(), std::vector<std::string>()) << c.description;
    }

    // The page's object itself instead of its text is the framework's cast error, as for every text
    // argument; nothing runs.
    host.calls.Clear();
    // CallApi gives the raw result of the call, where a failure of the framework stands in `ok`
    // and `error` and not in a JSON answer.
    const AddOnTesting::CallResult call = CallApi("SelectBcfViewpoint", Js(R"({"cameraType":0})"));
    EXPECT_FALSE(call.ok);
    EXPECT_EQ(call.error, "Bad cast.");
    EXPECT_EQ(ViewChanges(), std::vector<std::string>());
}

TEST_F(BcfScriptFunctionsTest, HostThatDoesNotShowTheModelIsReportedAfterTheCamera)
{
    // Makes this one host operation fail. It follows the setting of the camera, so the viewpoint
    // ends half restored, and the error has to tell the page which half was done.
    host.calls.InjectFault("SA3D");
    const json answer = CallJson("SelectBcfViewpoint", ViewOfElements(std::string()));
    EXPECT_EQ(answer, (json{{"error", "The host did not show the model in 3D: only the camera was set."}}));
    // The camera is not taken back after the failure: x is 1, the position given in the viewpoint.
    EXPECT_EQ(host.views.projection.u.persp.pos.x, 1.0) << "the camera of the viewpoint";
    // The restoring stops at the failed step, so the operations that would follow it are not
    // tried.
    EXPECT_FALSE(host.calls.WasCalled("CC3D"));
}

}  // namespace
