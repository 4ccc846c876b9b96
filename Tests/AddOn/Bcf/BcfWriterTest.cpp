// Topics the writer refuses, with a message naming what is wrong, rather than writing what BCF
// 3.0 does not allow; snapshots as files of a folder both ways.
#include "BcfTestSupport.hpp"

#include "HostFixture.hpp"

#include "Bcf/BcfExchange.hpp"
#include "Bcf/BcfJson.hpp"
#include "Bcf/BcfWriter.hpp"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>

namespace {

using namespace BcfTesting;

// One topic with one viewpoint, as the page could send it.
nlohmann::json Topics()
{
    // Serves as both the location and the up vector. The direction is along x, at a right angle to
    // this up, so the camera is a proper one.
    const nlohmann::json vector = {{"x", 0.0}, {"y", 0.0}, {"z", 1.0}};
    // The JSON library turns a braced list of name and value pairs into an object, so one more
    // pair of braces is needed for an array of one object. Empty arrays are spelled array() to
    // leave no doubt about their type. This document must be valid as it stands, because the
    // refused cases each change a fresh copy of it.
    return {
        {"topics",
         {{{"guid", "0a1b2c3d-0000-4000-8000-000000000001"},
           {"topicType", "Issue"},
           {"topicStatus", "Open"},
           {"title", "T"},
           {"creationDate", "2024-05-01T10:00:00Z"},
           {"creationAuthor", "a@example.com"},
           {"comments",
            {{{"guid", "0a1b2c3d-0000-4000-8000-0000000000c1"}, {"date", "2024-05-01T10:00:00Z"}, {"author", "b"}}}},
           {"viewpoints",
            {{{"guid", "0a1b2c3d-0000-4000-8000-0000000000a1"},
              {"cameraType", 0},
              {"location", vector},
              {"direction", {{"x", 1.0}, {"y", 0.0}, {"z", 0.0}}},
              {"up", vector},
              {"cameraFactor", 60.0},
              {"visibility", true},
              {"selectedGlobalIds", {"0KkZ20so9BsO1d1hFcfLOl"}},
              {"visbilityExceptionGlobalIds", nlohmann::json::array()},
              {"sections", nlohmann::json::array()},
              {"snapshot", {{"format", "png"}, {"data", EncodeBase64(Png(4, 3))}}}}}}}}}};
}

// `change` spoils a valid document, and `message` is a part of the expected error, not the whole
// of it, so the wording around it may vary.
struct RefusedCase {
    const char* description;
    std::function<void(nlohmann::json&)> change;
    const char* message;
};

// Returns a reference into the document, so assigning to it or erasing from it changes the
// document itself. On a json that is not const, operator[] adds a missing member, which is how the
// cases set new ones.
nlohmann::json& Topic(nlohmann::json& topics)
{
    return topics["topics"][0];
}

nlohmann::json& Viewpoint(nlohmann::json& topics)
{
    return topics["topics"][0]["viewpoints"][0];
}

// Each case is meant to break one thing, so that its message can have no other cause. Messages
// about the JSON's form name the member by its path, such as topics.topics[0].title; those about
// BCF's rules quote the value instead.
const RefusedCase RefusedCases[] = {
    {"no GUID", [](nlohmann::json& t) { Topic(t)["guid"] = "topic-1"; }, "the topic's GUID \"topic-1\" is no GUID"},
    {"no title", [](nlohmann::json& t) { Topic(t).erase("title"); }, "topics.topics[0].title is missing"},
    {"blank title", [](nlohmann::json& t) { Topic(t)["title"] = "  "; }, "has no title"},
    {"title of a number", [](nlohmann::json& t) { Topic(t)["title"] = 7; }, "topics.topics[0].title is no string"},
    {"date in words", [](nlohmann::json& t) { Topic(t)["creationDate"] = "yesterday"; },
     "creation date \"yesterday\" is no XML date and time"},
    {"comment without author", [](nlohmann::json& t) { Topic(t)["comments"][0].erase("author"); },
     "topics.topics[0].comments[0].author is missing"},
    {"viewpoint without GUID", [](nlohmann::json& t) { Viewpoint(t).erase("guid"); },
     "topics.topics[0].viewpoints[0].guid is missing"},
    {"short IFC GlobalId", [](nlohmann::json& t) { Viewpoint(t)["selectedGlobalIds"] = {"0KkZ20"}; },
     "\"0KkZ20\" is no IFC GlobalId"},
    {"colour by name",
     [](nlohmann::json& t) {
         // The outermost braces make an array, the next the object of one colour. The GlobalId is
         // a valid one, so the colour is what gets refused.
         Viewpoint(t)["coloring"] = {{{"color", "red"}, {"ifcGuids", {"0KkZ20so9BsO1d1hFcfLOl"}}}};
     },
     "the colour \"red\" is not RRGGBB or AARRGGBB"},
    {"field of view of no camera", [](nlohmann::json& t) { Viewpoint(t)["fieldOfView"] = 200.0; },
     "the field of view 200 is no angle between 0 and 180 degrees"},
    {"aspect ratio of nothing", [](nlohmann::json& t) { Viewpoint(t)["aspectRatio"] = 0.0; },
     "aspectRatio is not positive"},
    {"snapshot not base64", [](nlohmann::json& t) { Viewpoint(t)["snapshot"]["data"] = "no base64!"; },
     "snapshot.data is no base64"},
    {"snapshot of no picture", [](nlohmann::json& t) { Viewpoint(t)["snapshot"]["data"] = EncodeBase64("GIF89a"); },
     "snapshot is neither a PNG nor a JPEG picture"},
    {"snapshot file missing",
     [](nlohmann::json& t) {
         // A path in place of data: the snapshot is replaced as a whole, so no base64 is left to
         // fall back on.
         Viewpoint(t)["snapshot"] = {{"format", "png"}, {"path", "/nonexistent/s.png"}};
     },
     "cannot read the file /nonexistent/s.png"},
    {"character XML cannot carry", [](nlohmann::json& t) { Topic(t)["description"] = std::string("bell \x07"); },
     "holds a character that XML cannot carry"},
    {"topic file outside the folder",
     [](nlohmann::json& t) {
         // The data is empty on purpose, so that the name alone is at fault.
         Topic(t)["topicFiles"] = {{{"name", "../x"}, {"data", ""}}};
     },
     "leaves the archive's root"},
    {"topic file named as the markup",
     [](nlohmann::json& t) {
         // The name is harmless alone and clashes only once the topic's folder is put before it,
         // which is why the message shows the full name.
         Topic(t)["topicFiles"] = {{{"name", "markup.bcf"}, {"data", ""}}};
     },
     "two files named \"0a1b2c3d-0000-4000-8000-000000000001/markup.bcf\""},
    {"archive file in a topic's folder",
     [](nlohmann::json& t) {
         // These files belong to the archive and not to a topic, and the name starts with the
         // folder of the topic in this document.
         t["files"] = {{{"name", "0a1b2c3d-0000-4000-8000-000000000001/x"}, {"data", ""}}};
     },
     "would lie in a topic's folder"},
    {"two topics of one GUID", [](nlohmann::json& t) { t["topics"].push_back(t["topics"][0]); },
     "two topics have the GUID 0a1b2c3d-0000-4000-8000-000000000001"},
    // Kept XML goes into the files as it is: from the page it must be the one element it names.
    {"kept XML that closes its parent",
     [](nlohmann::json& t) {
         // Pasted in as it is, this would close the Topic early and leave x outside it. The text
         // does contain an element x, so looking for the name alone would not catch it.
         Topic(t)["kept"] = {{"topic", {{"elements", {{{"name", "x"}, {"after", "Title"}, {"xml", "</Topic><x/>"}}}}}}};
     },
     "topics.topics[0].kept.topic.elements[0].xml is no readable XML"},
    {"kept XML of another name",
     [](nlohmann::json& t) {
         // Well-formed this time, but the element is a Title and not the x it is declared as;
         // written out, it would give the topic a second title.
         Topic(t)["kept"] = {
             {"topic", {{"elements", {{{"name", "x"}, {"after", "Title"}, {"xml", "<Title>2</Title>"}}}}}}};
     },
     "is no element named x"},
    {"kept attribute that is two",
     [](nlohmann::json& t) {
         // Written as name="value", this would come out as a="1" b="2", two attributes from one
         // entry.
         Topic(t)["kept"] = {{"markup", {{"attributes", {{{"name", "a=\"1\" b"}, {"value", "2"}}}}}}};
     },
     "kept.markup.attributes[0].name is no attribute name"},
    {"topics of no array", [](nlohmann::json& t) { t["topics"] = "none"; }, "topics.topics is no array"},
};

class BcfWriterTest : public HostTest {
protected:
    // Runs the JSON through WriteBcfFile into the test's one output file. `error` is overwritten
    // on each call from a fresh string, so a message from an earlier call cannot be mistaken for a
    // new one.
    bool Write(const std::string& json, std::string* error, const BcfLimits& limits = BcfLimits())
    {
        GS::UniString failure;
        const bool written = WriteBcfFile(GS::UniString(json), limits, BcfHostView(), File(), &failure);
        *error = failure.ToUtf8();
        return written;
    }
    IO::Location File() const { return IO::Location(GS::UniString(*tempRoot / "out.bcf")); }
    bool Exists() const { return std::filesystem::exists(*tempRoot / "out.bcf"); }
};

// Writes the unchanged topics first: if these were refused, the refusals in the loop would prove
// nothing about the changes.
TEST_F(BcfWriterTest, TopicsBcf30CannotCarryAreRefusedWithWhatIsWrong)
{
    std::string error;
    ASSERT_TRUE(Write(Topics().dump(), &error)) << error;
    // The file of the successful write must go, or Exists() would be true for every case below.
    std::filesystem::remove(*tempRoot / "out.bcf");
    for (const RefusedCase& c : RefusedCases) {
        SCOPED_TRACE(c.description);
        // A fresh document for each case, so that changes do not add up.
        nlohmann::json topics = Topics();
        c.change(topics);
        EXPECT_FALSE(Write(topics.dump(), &error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        // A refusal must leave no file behind, not even a part of one.
        EXPECT_FALSE(Exists());
    }
    // Cut off in the middle, hence given as text: a json value could not hold it.
    EXPECT_FALSE(Write("[1, 2", &error));
    EXPECT_NE(error.find("the topics are no JSON text"), std::string::npos) << error;
}

TEST_F(BcfWriterTest, ArchiveTheReaderWouldRefuseIsNotWritten)
{
    BcfLimits limits;
    // Far below the size of the topic's markup, so the topics that are written elsewhere without
    // trouble now go over the bound. The limits are the type that reading takes too.
    limits.maxEntryBytes = 10;
    std::string error;
    EXPECT_FALSE(Write(Topics().dump(), &error, limits));
    EXPECT_NE(error.find("would be larger than 10 bytes"), std::string::npos) << error;
    EXPECT_FALSE(Exists());
}

// Goes full circle: data to archive, archive to a picture in a folder, that picture by its path
// back into an archive, and from there to data again.
TEST_F(BcfWriterTest, SnapshotsGoIntoAFolderAndComeBackFromIt)
{
    std::string error;
    ASSERT_TRUE(Write(Topics().dump(), &error)) << error;
    BcfSnapshotPlace place;
    // With inFolder set, the JSON carries the path of a picture file. The default place, used
    // further down, puts the picture into the JSON as base64.
    place.inFolder = true;
    place.folder = IO::Location(GS::UniString(tempRoot->Path()));
    GS::UniString json;
    GS::UniString failure;
    ASSERT_TRUE(ReadBcfFile(File(), BcfLimits(), BcfHostView(), place, &json, &failure)) << failure.ToUtf8();
    const nlohmann::json read = nlohmann::json::parse(json.ToUtf8());
    // The picture is named after its viewpoint's GUID, not the topic's, with the format as its
    // extension.
    const std::string path = *tempRoot / "0a1b2c3d-0000-4000-8000-0000000000a1.png";
    // The whole object is compared, so a `data` member left beside the path would fail as well.
    EXPECT_EQ(read.at("topics").at(0).at("viewpoints").at(0).at("snapshot"),
              (nlohmann::json{{"format", "png"}, {"path", path}}));
    std::ifstream picture(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(picture), std::istreambuf_iterator<char>()), Png(4, 3));

    // Written from the path, the picture is the same.
    ASSERT_TRUE(Write(read.dump(), &error)) << error;
    // The second write went to the same file, so this reads the archive made from the path.
    ASSERT_TRUE(ReadBcfFile(File(), BcfLimits(), BcfHostView(), BcfSnapshotPlace(), &json, &failure))
        << failure.ToUtf8();
    // Not const, because Viewpoint() takes a reference that can be changed.
    nlohmann::json back = nlohmann::json::parse(json.ToUtf8());
    EXPECT_EQ(Viewpoint(back)["snapshot"]["data"], EncodeBase64(Png(4, 3)));
}

// Two ways to fail, a missing file and one that is too large. Both must return false with a
// message that helps the user.
TEST_F(BcfWriterTest, FileThatCannotBeReadIsReportedWithItsName)
{
    GS::UniString json;
    GS::UniString failure;
    EXPECT_FALSE(ReadBcfFile(IO::Location(GS::UniString(*tempRoot / "none.bcf")), BcfLimits(), BcfHostView(),
                             BcfSnapshotPlace(), &json, &failure));
    EXPECT_NE(failure.ToUtf8().find("cannot read the file " + *tempRoot / "none.bcf"), std::string::npos)
        << failure.ToUtf8();
    // Larger than the bound: refused before it is read.
    std::ofstream(*tempRoot / "big.bcf", std::ios::binary) << std::string(2000, 'x');
    // The stream above is a temporary: it is closed at the end of its statement, so all 2000 bytes
    // are in the file by now.
    BcfLimits limits;
    limits.maxArchiveBytes = 1000;
    EXPECT_FALSE(ReadBcfFile(IO::Location(GS::UniString(*tempRoot / "big.bcf")), limits, BcfHostView(),
                             BcfSnapshotPlace(), &json, &failure));
    // The content is no zip either, so a message about the size shows that the bound was checked
    // before the content was looked at.
    EXPECT_NE(failure.ToUtf8().find("has 2000 bytes, more than the 1000 that are read"), std::string::npos)
        << failure.ToUtf8();
}

}  // namespace
