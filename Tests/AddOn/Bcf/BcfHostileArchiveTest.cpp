// Archives the reader refuses, whole and with a message that says why: broken zips, entries
// outside the root, entries and totals beyond the bounds, zip bombs, lying headers, XML with
// document types or external entities, and BCF files that lack what a topic needs.
#include "BcfTestSupport.hpp"

#include "HostFixture.hpp"

#include "Bcf/BcfReader.hpp"

#include <functional>
#include <random>

namespace {

using namespace BcfTesting;

const std::string Folder = "0a1b2c3d-0000-4000-8000-000000000001/";
const std::string Version = "<?xml version=\"1.0\"?><Version VersionId=\"3.0\"/>";

std::string TopicMarkup(const std::string& inside = std::string())
{
    return Markup("0a1b2c3d-0000-4000-8000-000000000001", inside);
}

// A markup that names viewpoint file `file` (and snapshot `snapshot`, when given).
std::string ViewpointMarkup(const std::string& file, const std::string& snapshot = std::string())
{
    return TopicMarkup("<Viewpoints><ViewPoint Guid=\"0a1b2c3d-0000-4000-8000-0000000000a1\"><Viewpoint>" + file +
                       "</Viewpoint>" + (snapshot.empty() ? "" : "<Snapshot>" + snapshot + "</Snapshot>") +
                       "</ViewPoint></Viewpoints>");
}

std::string Noise(std::size_t size)
{
    std::mt19937 random(7);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = char(random());
    return bytes;
}

std::string Nested(int depth)
{
    std::string open;
    std::string close;
    for (int i = 0; i < depth; ++i) {
        open += "<n>";
        close += "</n>";
    }
    return open + close;
}

struct HostileCase {
    const char* description;
    std::function<std::string()> archive;
    std::function<void(BcfLimits*)> limits;  // null: the defaults
    const char* message;                     // a part of the refusal's text
};

const HostileCase HostileCases[] = {
    // Not a zip at all; an empty file, which libzip takes for an empty zip, holds no BCF either.
    {"text", [] { return std::string("hello, this is no zip"); }, nullptr, "is not a zip archive"},
    {"no bytes", [] { return std::string(); }, nullptr, "has no bcf.version"},
    // A zip cut off before its central directory.
    {"truncated", [] { return MinimalArchive(TopicMarkup()).substr(0, 60); }, nullptr, "is not a zip archive"},
    // Names that would leave the folder an archive is unpacked into.
    {"parent folder",
     [] {
         return MakeZip({{"bcf.version", Version}, {"../evil.bcf", "x"}});
     },
     nullptr, "\"../evil.bcf\" lies outside the archive's root"},
    {"parent inside a path",
     [] {
         return MakeZip({{"bcf.version", Version}, {"a/../../evil", "x"}});
     },
     nullptr, "lies outside the archive's root"},
    {"absolute path",
     [] {
         return MakeZip({{"bcf.version", Version}, {"/etc/cron.d/evil", "x"}});
     },
     nullptr, "lies outside the archive's root"},
    {"drive letter",
     [] {
         return MakeZip({{"bcf.version", Version}, {"C:/evil", "x"}});
     },
     nullptr, "lies outside the archive's root"},
    {"backslashes",
     [] {
         return MakeZip({{"bcf.version", Version}, {"..\\evil", "x"}});
     },
     nullptr, "lies outside the archive's root"},
    // Two entries of one name: which one is the file? libzip's consistency check refuses it.
    {"duplicate name",
     [] {
         return Renamed(MakeZip({{"bcf.version", Version}, {"a.txt", "1"}, {"b.txt", "2"}}), "b.txt", "a.txt");
     },
     nullptr, "is not a zip archive: File already exists"},
    {"encrypted entry", [] { return EncryptedZip("bcf.version", Version); }, nullptr, "is encrypted"},
    // Bounds: the archive, the entry count, one entry, all entries, the ratio.
    {"archive too large", [] { return MinimalArchive(TopicMarkup()); }, [](BcfLimits* l) { l->maxArchiveBytes = 100; },
     "more than the 100 that are read"},
    {"too many entries",
     [] {
         std::vector<ZipFile> files = {{"bcf.version", Version}};
         for (int i = 0; i < 5; ++i)
             files.push_back({"f" + std::to_string(i), "x"});
         return MakeZip(files);
     },
     [](BcfLimits* l) { l->maxEntries = 5; }, "6 entries, more than the 5 that are read"},
    {"huge entry",
     [] {
         return MinimalArchive(TopicMarkup(), {{"big.bin", Noise(2000), true}});
     },
     [](BcfLimits* l) { l->maxEntryBytes = 1000; }, "\"big.bin\" expands to 2000 bytes, more than the 1000"},
    {"total too large",
     [] {
         return MinimalArchive(
             TopicMarkup(), {{"a.bin", Noise(1500), true}, {"b.bin", Noise(1500), true}, {"c.bin", Noise(1500), true}});
     },
     [](BcfLimits* l) { l->maxTotalBytes = 4000; }, "more than the 4000 bytes allowed for the whole archive"},
    // 8 MiB of zeros deflate to some kilobytes: a ratio near 1000.
    {"zip bomb",
     [] {
         return MinimalArchive(TopicMarkup(), {{"bomb.bin", std::string(8 << 20, '\0')}});
     },
     nullptr, "\"bomb.bin\" expands 8388608 bytes from"},
    // A header that declares less than the entry expands to.
    {"lying header",
     [] {
         return WithDeclaredSize(MinimalArchive(TopicMarkup(), {{"data.txt", std::string(5000, 'a')}}), "data.txt", 10);
     },
     nullptr, "\"data.txt\" does not expand to the 10 bytes its header declares"},
    // XML that reaches outside the file, declares entities or nests without end.
    {"external entity",
     [] {
         return MinimalArchive("<?xml version=\"1.0\"?><!DOCTYPE Markup [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
                               "<Markup><Topic Guid=\"0a1b2c3d-0000-4000-8000-000000000001\"><Title>&x;</Title>"
                               "</Topic></Markup>");
     },
     nullptr, "external resource file:///etc/passwd"},
    {"external DTD",
     [] {
         return MinimalArchive("<?xml version=\"1.0\"?><!DOCTYPE Markup SYSTEM \"http://example.com/markup.dtd\">"
                               "<Markup/>");
     },
     nullptr, "external resource http://example.com/markup.dtd"},
    {"entity bomb",
     [] {
         std::string entities = "<!ENTITY a0 \"lol\">";
         for (int i = 1; i < 10; ++i)
             entities += "<!ENTITY a" + std::to_string(i) + " \"" + std::string() + [&] {
                 std::string refs;
                 for (int k = 0; k < 10; ++k)
                     refs += "&a" + std::to_string(i - 1) + ";";
                 return refs;
             }() + "\">";
         return MinimalArchive("<?xml version=\"1.0\"?><!DOCTYPE Markup [" + entities +
                               "]><Markup><Topic>&a9;</Topic>"
                               "</Markup>");
     },
     nullptr, "markup.bcf is no readable XML"},
    {"internal document type",
     [] {
         return MinimalArchive("<?xml version=\"1.0\"?><!DOCTYPE Markup [<!ELEMENT Markup ANY>]>" + [] {
             const std::string markup = TopicMarkup();
             return markup.substr(markup.find("<Markup>"));
         }());
     },
     nullptr, "has a document type declaration, which BCF files do not have"},
    {"deep nesting", [] { return MinimalArchive(TopicMarkup(Nested(100))); }, nullptr,
     "nests its elements deeper than the 64 levels"},
    {"malformed XML", [] { return MinimalArchive("<?xml version=\"1.0\"?><Markup><Topic></Markup>"); }, nullptr,
     "markup.bcf is no readable XML"},
    // Zips that are no BCF archive, or BCF files without what a topic or viewpoint needs.
    {"no bcf.version",
     [] {
         return MakeZip({{Folder + "markup.bcf", TopicMarkup()}});
     },
     nullptr, "has no bcf.version"},
    {"unknown version",
     [] {
         return MakeZip({{"bcf.version", "<Version VersionId=\"4.0\"/>"}});
     },
     nullptr, "BCF version \"4.0\" is not read"},
    {"topic without guid", [] { return MinimalArchive("<Markup><Topic><Title>T</Title></Topic></Markup>"); }, nullptr,
     "the Topic has no Guid"},
    {"missing viewpoint file", [] { return MinimalArchive(ViewpointMarkup("gone.bcfv")); }, nullptr,
     "the viewpoint file \"gone.bcfv\" is not in the archive"},
    {"viewpoint outside the folder", [] { return MinimalArchive(ViewpointMarkup("../bcf.version")); }, nullptr,
     "the file name \"../bcf.version\" leaves the topic's folder"},
    {"camera without a number",
     [] {
         std::string visinfo = VisualizationInfo("0a1b2c3d-0000-4000-8000-0000000000a1");
         visinfo.replace(visinfo.find("<X>1</X>"), 8, "<X>one</X>");
         return MinimalArchive(ViewpointMarkup("v.bcfv"), {{Folder + "v.bcfv", visinfo}});
     },
     nullptr, "PerspectiveCamera/CameraViewPoint/X is missing or no finite number"},
    {"field of view of no camera",
     [] {
         std::string visinfo = VisualizationInfo("0a1b2c3d-0000-4000-8000-0000000000a1");
         visinfo.replace(visinfo.find("<FieldOfView>60"), 15, "<FieldOfView>180");
         return MinimalArchive(ViewpointMarkup("v.bcfv"), {{Folder + "v.bcfv", visinfo}});
     },
     nullptr, "FieldOfView is no angle between 0 and 180 degrees"},
    {"snapshot of no picture",
     [] {
         return MinimalArchive(ViewpointMarkup("v.bcfv", "s.png"),
                               {{Folder + "v.bcfv", VisualizationInfo("0a1b2c3d-0000-4000-8000-0000000000a1")},
                                {Folder + "s.png", "GIF89a"}});
     },
     nullptr, "the snapshot \"s.png\" is neither a PNG nor a JPEG picture"},
};

class BcfHostileArchiveTest : public HostTest {};

TEST_F(BcfHostileArchiveTest, IsRefusedWholeWithAMessageThatSaysWhy)
{
    for (const HostileCase& c : HostileCases) {
        SCOPED_TRACE(c.description);
        BcfLimits limits;
        if (c.limits)
            c.limits(&limits);
        BcfArchive archive;
        archive.version = "untouched";
        GS::UniString error;
        EXPECT_FALSE(ReadBcfArchive(c.archive(), limits, &archive, &error));
        EXPECT_NE(error.ToUtf8().find(c.message), std::string::npos) << error.ToUtf8();
        EXPECT_TRUE(archive.topics.IsEmpty());
        EXPECT_TRUE(archive.version.IsEmpty());
    }
}

TEST_F(BcfHostileArchiveTest, TheSameArchivesWithinTheirBoundsAreRead)
{
    // The bound rows above fail only by their bounds: with the defaults they are read.
    BcfArchive archive;
    GS::UniString error;
    EXPECT_TRUE(
        ReadBcfArchive(MinimalArchive(TopicMarkup(), {{"big.bin", Noise(2000), true}}), BcfLimits(), &archive, &error))
        << error.ToUtf8();
    ASSERT_EQ(archive.topics.GetSize(), 1u);
    ASSERT_EQ(archive.otherFiles.GetSize(), 1u);
    EXPECT_EQ(archive.otherFiles[0].bytes, Noise(2000));
    // 8 MiB of noise does not compress: no bomb, within every default bound.
    EXPECT_TRUE(
        ReadBcfArchive(MinimalArchive(TopicMarkup(), {{"noise.bin", Noise(8 << 20)}}), BcfLimits(), &archive, &error))
        << error.ToUtf8();
    // Nesting just within the bound.
    EXPECT_TRUE(ReadBcfArchive(MinimalArchive(TopicMarkup(Nested(60))), BcfLimits(), &archive, &error))
        << error.ToUtf8();
}

}  // namespace
