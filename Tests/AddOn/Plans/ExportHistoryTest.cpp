// The export history the page keeps per service project and kind: stored byte for byte, given
// back on request, replaced whole by every save; unusable requests write and read nothing. And the
// service's answers to the last model and plan uploads.
#include "AddOnFixture.hpp"
#include "Palette/Limits.hpp"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using namespace AddOnTesting;
using nlohmann::json;
namespace fs = std::filesystem;

// Runs the history calls as the page makes them and compares their answers with the files on disk.
// SetUp creates the palette first, because without one nothing is stored or read. Save and
// SaveText then send a request, Read asks for the text back, and HistoryFile, FileBytes and
// DataFiles look at the data folder itself. A save names its kind with "isModel", a read with
// "model". Refused saves are answered with "bool:true" like good ones, so a save has to be judged
// by the files or by a later read.
class ExportHistoryTest : public AddOnTest {
protected:
    void SetUp() override
    {
        AddOnTest::SetUp();
        Palette();
    }

    std::string DataFolder() const { return dataRoot->Path() + "/Dornavel/ArchiCAD"; }
    std::string HistoryFile(bool isModel, const std::string& projectId) const
    {
        return DataFolder() + (isModel ? "/Export Model History/" : "/Export Other History/") + projectId + ".his";
    }

    // The request is encoded twice: the inner dump() makes its JSON text, the outer
    // json(...).dump() turns that text into one quoted string, so {"data":"x"} is passed as
    // "{\"data\":\"x\"}". The page hands over a string, not an object.
    CallResult Save(const json& request) { return CallApi("SaveExportHistoryData", Js(json(request.dump()).dump())); }
    // Leaves out the inner dump(), so that text which is not valid JSON can be sent as it stands.
    CallResult SaveText(const std::string& text) { return CallApi("SaveExportHistoryData", Js(json(text).dump())); }
    std::string Read(const json& request)
    {
        return StringOf(CallApi("GetExportHistory", Js(json(request.dump()).dump())));
    }

    // Binary mode keeps line ends as they are stored, which the byte-for-byte comparison needs. A
    // file that cannot be opened gives an empty string, not an error.
    static std::string FileBytes(const std::string& path)
    {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    // Every file below the data folder, by path relative to it.
    std::vector<std::string> DataFiles() const
    {
        std::vector<std::string> files;
        // The directory iterator throws for a folder that does not exist, so a data folder that
        // was never made counts as one without files.
        if (!fs::exists(DataFolder()))
            return files;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(DataFolder())) {
            if (!entry.is_directory())
                files.push_back(fs::relative(entry.path(), DataFolder()).string());
        }
        // Directories are listed in no fixed order; sorting lets the tests compare with a fixed
        // list.
        std::sort(files.begin(), files.end());
        return files;
    }
};

TEST_F(ExportHistoryTest, ASavedHistoryIsReadBackExactlyAndEachKindKeepsItsOwn)
{
    // Holds characters of two, three and four UTF-8 bytes (ü, ✓, 𝄞); the last needs a surrogate
    // pair in UTF-16, so a conversion working on single units would damage it. With the signs
    // after the bracket the whole is not JSON, which shows that the data is kept as text and not
    // parsed.
    const std::string models = R"([{"name":"Haus Müller.ifc","at":"2024-05-01"}] – ✓ 𝄞)";
    const std::string others = "plans: Grundriß EG\n\ttab and \"quotes\"";
    EXPECT_EQ(Describe(Save({{"projectId", "p-1"}, {"data", models}, {"isModel", true}})), "bool:true");
    EXPECT_EQ(Describe(Save({{"projectId", "p-1"}, {"data", others}, {"isModel", false}})), "bool:true");

    EXPECT_EQ(Read({{"projectId", "p-1"}, {"model", true}}), models);
    EXPECT_EQ(Read({{"projectId", "p-1"}, {"model", false}}), others);
    EXPECT_EQ(FileBytes(HistoryFile(true, "p-1")), models) << "the file holds the text's UTF-8 bytes, nothing else";
    EXPECT_EQ(FileBytes(HistoryFile(false, "p-1")), others);
    EXPECT_EQ(Read({{"projectId", "p-2"}, {"model", true}}), "") << "a project never saved";
}

TEST_F(ExportHistoryTest, ASaveReplacesTheWholeFileAtOnce)
{
    // Much longer than the "short" that follows, so any rest of the old text would show if the new
    // bytes were merely written over its beginning.
    ASSERT_EQ(Describe(Save({{"projectId", "p-1"}, {"data", std::string(5000, 'x')}, {"isModel", true}})), "bool:true");
    // A reader that opened the history before the save still reads the old text whole: the new
    // file takes the old one's place, it is not rewritten in place.
    std::ifstream before(HistoryFile(true, "p-1"), std::ios::binary);
    ASSERT_TRUE(before.is_open());
    ASSERT_EQ(Describe(Save({{"projectId", "p-1"}, {"data", "short"}, {"isModel", true}})), "bool:true");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(before), std::istreambuf_iterator<char>()),
              std::string(5000, 'x'));
    EXPECT_EQ(Read({{"projectId", "p-1"}, {"model", true}}), "short") << "only the shorter text is left";
    EXPECT_EQ(DataFiles(), std::vector<std::string>{"Export Model History/p-1.his"}) << "no temporary file is left";
}

TEST_F(ExportHistoryTest, ASaveThatCannotBeCompletedLeavesNothingBehind)
{
    // A folder where the file would go: the new file cannot take its place.
    fs::create_directories(HistoryFile(true, "p-1"));
    // The answer stays true although the save fails; the folder that is still there and the empty
    // read below show the failure.
    EXPECT_EQ(Describe(Save({{"projectId", "p-1"}, {"data", "text"}, {"isModel", true}})), "bool:true");
    EXPECT_TRUE(fs::is_directory(HistoryFile(true, "p-1")));
    // DataFiles() leaves folders out, so the blocking folder does not count but a forgotten
    // temporary file would. The message is evaluated only when the check fails, so front() is not
    // called on an empty list.
    EXPECT_TRUE(DataFiles().empty()) << DataFiles().front();
    EXPECT_EQ(Read({{"projectId", "p-1"}, {"model", true}}), "");
}

TEST_F(ExportHistoryTest, UnusableRequestsWriteAndReadNothing)
{
    // Gives the refused saves something to damage: afterwards this must still be the one file,
    // with its old text.
    ASSERT_EQ(Describe(Save({{"projectId", "kept"}, {"data", "earlier"}, {"isModel", true}})), "bool:true");
    const char* const saves[] = {
        R"({"projectId":"kept","data":"new"})",                           // no isModel
        R"({"projectId":"kept","data":7,"isModel":true})",                // data is a number
        R"({"projectId":"kept","data":"new","isModel":"true"})",          // isModel is a string
        R"({"projectId":17,"data":"new","isModel":true})",                // projectId is a number
        R"({"projectId":"a/b","data":"new","isModel":true})",             // a slash in the project id
        R"({"projectId":"../kept","data":"new","isModel":true})",         // a way out of the folder
        R"({"projectId":"kept.his\u0000","data":"new","isModel":true})",  // a zero would cut the name short
        R"(["kept","new",true])",                                         // not an object
        R"({"projectId":"kept","data":"new","isModel":true)",             // truncated
        "",                                                               // empty
    };
    // The answer cannot tell a refused save from an accepted one. The file list and the read after
    // the loop do: an accepted request would change "earlier" or add a second file.
    for (const char* text : saves)
        EXPECT_EQ(Describe(SaveText(text)), "bool:true") << text;
    EXPECT_EQ(DataFiles(), std::vector<std::string>{"Export Model History/kept.his"});
    EXPECT_EQ(Read({{"projectId", "kept"}, {"model", true}}), "earlier");
    // Passes a bare number as the argument, whereas the cases above all pass a string with
    // unusable content.
    EXPECT_EQ(Describe(CallApi("SaveExportHistoryData", Js("42"))), "bool:true") << "not even a string";

    const char* const reads[] = {
        R"({"projectId":"kept"})",                 // no model flag
        R"({"projectId":"kept","isModel":true})",  // the save's spelling of the flag
        R"({"projectId":"kept","model":1})",       // the flag is a number
        R"({"projectId":"x/../kept","model":true})",
        R"("kept")",
    };
    // The project has a stored history, so an empty answer here means that the request was refused
    // and not that there was nothing to read.
    for (const char* text : reads)
        EXPECT_EQ(StringOf(CallApi("GetExportHistory", Js(json(text).dump()))), "") << text;
}

TEST_F(ExportHistoryTest, AHistoryFileIsReadOnlyUpToItsBoundAndTheUserIsToldOfALargerOne)
{
    constexpr UInt64 Bound = 1000;
    // Lowers the limit so that small files reach it: 999 and 1000 bytes are read, 1001 are not.
    SetLimit("historyFileBytes", Bound);
    struct Case {
        const char* description;
        std::size_t bytes;
        bool setAside;         // the file is the set-aside one of a replacement stopped half-way
        const char* language;  // the host's language code
        const char* alert;     // null: read, no alert
    };
    // The alert names "p-1.his" even when the file that is too large is the set-aside one, whose
    // own name is ".p-1.his.old".
    const Case cases[] = {
        {"just under the bound", Bound - 1, false, "ENG", nullptr},
        {"at the bound", Bound, false, "ENG", nullptr},
        {"one byte over", Bound + 1, false, "ENG",
         "The history file \"p-1.his\" is larger than 1000 bytes; it was not read."},
        {"one byte over, on a German host", Bound + 1, false, "GER",
         "Die Verlaufsdatei \"p-1.his\" ist größer als 1000 Bytes; sie wurde nicht gelesen."},
        {"the set-aside file at the bound", Bound, true, "ENG", nullptr},
        {"the set-aside file one byte over", Bound + 1, true, "ENG",
         "The history file \"p-1.his\" is larger than 1000 bytes; it was not read."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        // Each case compares the complete list of alerts, so those of the case before have to go.
        host.ui.alerts.clear();
        host.environment.SetLanguage(c.language);
        const std::string data(c.bytes, 'h');
        // The bound applies to reading only: the 1001 bytes are saved, and it is the read below
        // that refuses them.
        ASSERT_EQ(Describe(Save({{"projectId", "p-1"}, {"data", data}, {"isModel", true}})), "bool:true");
        // Leaves no "p-1.his", only the old file under its set-aside name, as if the replacement
        // had stopped between its two steps. The read must then fall back on that file, under the
        // same bound.
        if (c.setAside)
            fs::rename(HistoryFile(true, "p-1"), DataFolder() + "/Export Model History/.p-1.his.old");
        EXPECT_EQ(Read({{"projectId", "p-1"}, {"model", true}}), c.alert == nullptr ? data : "");
        EXPECT_EQ(AlertTexts(), c.alert == nullptr ? std::vector<std::string>() : std::vector<std::string>{c.alert});
        // Does nothing when the file is not there, so it can run after every case.
        fs::remove(DataFolder() + "/Export Model History/.p-1.his.old");
    }
}

TEST_F(ExportHistoryTest, WithoutAPaletteNothingIsStoredOrRead)
{
    // Drops the palette that SetUp made. The static functions are then called directly, so they
    // are what has to cope with the missing instance.
    DornavelPalette::Instance = GS::Ref<DornavelPalette>();
    DornavelPalette::SaveExportHistoryData(R"({"projectId":"p","data":"d","isModel":true})");
    EXPECT_TRUE(DataFiles().empty());
    EXPECT_EQ(DornavelPalette::GetExportHistoryData(R"({"projectId":"p","model":true})"), "");
    EXPECT_EQ(DornavelPalette::GetIfcDoucments(), "");
    EXPECT_EQ(DornavelPalette::GetPlanDocuments(), "");
}

TEST_F(ExportHistoryTest, TheLastUploadAnswersStayReadableUntilTheNextUploadOfTheirKind)
{
    EXPECT_EQ(StringOf(CallApi("GetIfcDocuments")), "");
    EXPECT_EQ(StringOf(CallApi("GetPlanDocuments")), "");
    // Ends an upload by hand, without a service: the completion call is what stores the answer
    // that the page reads.
    Palette().CompleteExportModel(R"([{"id":"m1"}])");
    Palette().CompleteExportPlan(R"([{"id":"p1"}])");
    // Reading twice shows that an answer is not used up by the first read, and that the two kinds
    // do not overwrite each other.
    for (int read = 1; read <= 2; ++read) {
        EXPECT_EQ(StringOf(CallApi("GetIfcDocuments")), R"([{"id":"m1"}])") << "read " << read;
        EXPECT_EQ(StringOf(CallApi("GetPlanDocuments")), R"([{"id":"p1"}])") << "read " << read;
    }
    Palette().FailExportModel();
    EXPECT_EQ(StringOf(CallApi("GetIfcDocuments")), R"([{"id":"m1"}])") << "a failure changes nothing";
    Palette().CompleteExportModel(R"([{"id":"m2"}])");
    EXPECT_EQ(StringOf(CallApi("GetIfcDocuments")), R"([{"id":"m2"}])");
}

}  // namespace
