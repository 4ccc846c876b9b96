// Writing BCF 3.0: every XML file of a written archive valid against the BCF 3.0 schemas, and
// what was read read back the same, through the topics JSON the page holds, kept unknown
// elements and attributes included.
#include "BcfTestSupport.hpp"

#include "HostFixture.hpp"

#include "Bcf/BcfJson.hpp"
#include "Bcf/BcfReader.hpp"
#include "Bcf/BcfWriter.hpp"

#include <nlohmann/json.hpp>

namespace {

using namespace BcfTesting;

// Sends BCF archives through the same path the page uses and compares the two ends. JsonOf reads
// archive bytes into topics JSON, Written turns such JSON into new archive bytes, and a second
// JsonOf gives the value that is compared with the first. The comparison is made on JSON and not
// on bytes, because the writer names files and lays out XML in its own way. Written archives are
// also checked against the schemas found for their entries. The GUIDs here are shared by the
// hand-written markup, the entry paths and the expected names, so they have to agree everywhere.
const std::string TopicGuid = "0a1b2c3d-0000-4000-8000-000000000001";
const std::string Viewpoint1 = "0a1b2c3d-0000-4000-8000-0000000000a1";
const std::string Viewpoint2 = "0a1b2c3d-0000-4000-8000-0000000000a2";

// The helpers that return a value use EXPECT and not ASSERT, since a fatal assertion can only
// stand in a function returning void. After a failure they go on and return whatever they have, so
// one broken step can show up as several failures.
class BcfRoundTripTest : public HostTest {
protected:
    // The base set-up runs first. A skip raised during set-up keeps the test body from running, so
    // without the shared folder the tests count as skipped and not as failed.
    void SetUp() override
    {
        HostTest::SetUp();
        if (SharedBcfFolder().empty())
            GTEST_SKIP() << "the shared BCF material (" DORNAVEL_SHARED_DATA_DIR "/bcf) with its schemas is absent";
    }

    // Goes from archive bytes to a BcfArchive and on to the JSON text. It uses the default limits,
    // host view and snapshot place, and Written passes the same default host view, so both
    // directions work from one view.
    static std::string JsonOf(const std::string& archiveBytes)
    {
        BcfArchive archive;
        GS::UniString error;
        EXPECT_TRUE(ReadBcfArchive(archiveBytes, BcfLimits(), &archive, &error)) << error.ToUtf8();
        GS::UniString json;
        EXPECT_TRUE(TopicsJsonFromArchive(archive, BcfHostView(), BcfSnapshotPlace(), &json, &error)) << error.ToUtf8();
        return json.ToUtf8();
    }

    // The archive the page's topics JSON makes.
    static std::string Written(const std::string& json)
    {
        // The reverse of JsonOf, in two steps that each report their own error: the JSON becomes a
        // BcfArchive, then the archive becomes zip bytes.
        BcfArchive archive;
        GS::UniString error;
        EXPECT_TRUE(ArchiveFromTopicsJson(GS::UniString(json), BcfHostView(), BcfLimits(), &archive, &error))
            << error.ToUtf8();
        std::string bytes;
        EXPECT_TRUE(WriteBcfArchive(archive, BcfLimits(), &bytes, &error)) << error.ToUtf8();
        return bytes;
    }

    static void ExpectValid(const std::string& archiveBytes)
    {
        // Each entry is matched to a schema by its name. An entry without one, for which SchemaOf
        // gives an empty text, is passed over.
        for (const auto& [name, bytes] : UnZip(archiveBytes)) {
            const std::string schema = SchemaOf(name);
            if (!schema.empty()) {
                // An empty error text means valid. On failure the whole XML is printed, as the
                // message alone may not show what was written.
                EXPECT_EQ(SchemaErrors(bytes, schema), "") << name << ":\n" << bytes;
            }
        }
    }

    // Equal, or the JSON patch from the one to the other.
    static void ExpectSame(const nlohmann::json& actual, const nlohmann::json& expected)
    {
        // The patch turns the expected value into the actual one: a changed title shows as a
        // "replace" at /topics/0/title with the new text. The order of object keys does not count,
        // the order of array items does.
        EXPECT_TRUE(actual == expected) << nlohmann::json::diff(expected, actual).dump();
    }

    // Keeps the order UnZip gives, so a comparison with this list checks the order of entries as
    // well as their names.
    static std::vector<std::string> Names(const std::string& archiveBytes)
    {
        std::vector<std::string> names;
        for (const auto& entry : UnZip(archiveBytes))
            names.push_back(entry.first);
        return names;
    }
};

// Everything the model names, in BCF 3.0's own layout.
std::string RichArchive()
{
    // The values are chosen to be easy to lose: escaped & and < in the title, a line break, quotes
    // and a non-ASCII letter in the description, a date with an offset of +02:00, and an Index on
    // the first viewpoint only. The comment points to Viewpoint1, and of the two document
    // references one names a document GUID and the other a URL.
    const std::string markup =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<Markup><Header><Files><File IfcProject=\"2SugUv4EX5LAhcVpDp2dUH\" IsExternal=\"true\">"
        "<Filename>Architectural.ifc</Filename><Date>2021-03-09T09:39:06.000Z</Date>"
        "<Reference>https://example.com/a.ifc</Reference></File></Files></Header>"
        "<Topic Guid=\"" +
        TopicGuid +
        "\" ServerAssignedId=\"ISSUE-7\" TopicType=\"CLASH\" TopicStatus=\"IN_PROGRESS\">"
        "<ReferenceLinks><ReferenceLink>https://example.com/issue/7</ReferenceLink></ReferenceLinks>"
        "<Title>Duct &amp; beam &lt;clash&gt;</Title><Priority>HIGH</Priority><Index>3</Index>"
        "<Labels><Label>Structure</Label><Label>MEP</Label></Labels>"
        "<CreationDate>2024-05-01T10:00:00Z</CreationDate><CreationAuthor>a@example.com</CreationAuthor>"
        "<ModifiedDate>2024-05-02T11:00:00+02:00</ModifiedDate><ModifiedAuthor>b@example.com</ModifiedAuthor>"
        "<DueDate>2024-06-01T00:00:00Z</DueDate><AssignedTo>c@example.com</AssignedTo><Stage>Design</Stage>"
        "<Description>Line one\nline two with \"quotes\" and ü</Description>"
        "<BimSnippet SnippetType=\"clash\"><Reference>snippet.txt</Reference><ReferenceSchema>https://example.com/s"
        "</ReferenceSchema></BimSnippet>"
        "<DocumentReferences><DocumentReference Guid=\"0a1b2c3d-0000-4000-8000-0000000000d1\">"
        "<DocumentGuid>0a1b2c3d-0000-4000-8000-0000000000d0</DocumentGuid><Description>Schedule</Description>"
        "</DocumentReference><DocumentReference Guid=\"0a1b2c3d-0000-4000-8000-0000000000d2\">"
        "<Url>https://example.com/doc.pdf</Url></DocumentReference></DocumentReferences>"
        "<RelatedTopics><RelatedTopic Guid=\"0a1b2c3d-0000-4000-8000-000000000002\"/></RelatedTopics>"
        "<Comments><Comment Guid=\"0a1b2c3d-0000-4000-8000-0000000000c1\"><Date>2024-05-01T10:05:00Z</Date>"
        "<Author>b@example.com</Author><Comment>See the view.</Comment><Viewpoint Guid=\"" +
        Viewpoint1 +
        "\"/><ModifiedDate>2024-05-01T10:06:00Z</ModifiedDate><ModifiedAuthor>a@example.com</ModifiedAuthor>"
        "</Comment></Comments>"
        "<Viewpoints><ViewPoint Guid=\"" +
        Viewpoint1 +
        "\"><Viewpoint>one.bcfv</Viewpoint><Snapshot>one.png</Snapshot><Index>0</Index></ViewPoint>"
        "<ViewPoint Guid=\"" +
        Viewpoint2 +
        "\"><Viewpoint>two.bcfv</Viewpoint><Snapshot>two.jpg</Snapshot></ViewPoint></Viewpoints>"
        "</Topic></Markup>";
    // The first viewpoint covers what the second, made by VisualizationInfo, need not: an
    // orthogonal camera, hidden by default with one exception, colours of six and of eight hex
    // digits, a line with a coordinate in exponent form (1e-3), a clipping plane and a bitmap. Its
    // bitmap names mark.png, which has to lie in the topic's folder.
    const std::string orthogonal =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VisualizationInfo Guid=\"" + Viewpoint1 +
        "\"><Components><Selection><Component IfcGuid=\"0KkZ20so9BsO1d1hFcfLOl\"><OriginatingSystem>Modeller"
        "</OriginatingSystem><AuthoringToolId>42</AuthoringToolId></Component><Component IfcGuid="
        "\"3D9pjHJ0HCnggyepvsht8s\"/></Selection><Visibility DefaultVisibility=\"false\"><ViewSetupHints "
        "SpacesVisible=\"true\" SpaceBoundariesVisible=\"false\" OpeningsVisible=\"true\"/><Exceptions><Component "
        "IfcGuid=\"1XbKhGD91DvhOpYZbhzGTI\"/></Exceptions></Visibility><Coloring><Color Color=\"FF0000\"><Components>"
        "<Component IfcGuid=\"0KkZ20so9BsO1d1hFcfLOl\"/></Components></Color><Color Color=\"8000FF00\"><Components>"
        "<Component IfcGuid=\"3D9pjHJ0HCnggyepvsht8s\"/></Components></Color></Coloring></Components>"
        "<OrthogonalCamera><CameraViewPoint><X>10</X><Y>-5.25</Y><Z>30</Z></CameraViewPoint><CameraDirection><X>0</X>"
        "<Y>0</Y><Z>-1</Z></CameraDirection><CameraUpVector><X>0</X><Y>1</Y><Z>0</Z></CameraUpVector>"
        "<ViewToWorldScale>12.5</ViewToWorldScale><AspectRatio>1.25</AspectRatio></OrthogonalCamera>"
        "<Lines><Line><StartPoint><X>0</X><Y>0</Y><Z>0</Z></StartPoint><EndPoint><X>1</X><Y>1e-3</Y><Z>2</Z>"
        "</EndPoint></Line></Lines><ClippingPlanes><ClippingPlane><Location><X>0</X><Y>0</Y><Z>3</Z></Location>"
        "<Direction><X>0</X><Y>0</Y><Z>-1</Z></Direction></ClippingPlane></ClippingPlanes>"
        "<Bitmaps><Bitmap><Format>png</Format><Reference>mark.png</Reference><Location><X>1</X><Y>2</Y><Z>3</Z>"
        "</Location><Normal><X>0</X><Y>0</Y><Z>1</Z></Normal><Up><X>0</X><Y>1</Y><Z>0</Z></Up><Height>0.5</Height>"
        "</Bitmap></Bitmaps></VisualizationInfo>";
    // The Guid ending in d0 ties three places together: the DocumentGuid in the markup, this
    // entry, and the name of the file under documents/.
    const std::string documents =
        "<?xml version=\"1.0\"?><DocumentInfo><Documents><Document Guid="
        "\"0a1b2c3d-0000-4000-8000-0000000000d0\"><Filename>schedule.pdf</Filename></Document>"
        "</Documents></DocumentInfo>";
    const std::string folder = TopicGuid + "/";
    // Names inside the markup are relative to the topic's folder, hence the folder prefix on those
    // entries. In the JPEG bytes the blank after \xe0 ends the hex escape; without it the letter a
    // would be read as another hex digit.
    return MakeZip({
        {"bcf.version", "<?xml version=\"1.0\"?><Version VersionId=\"3.0\"/>"},
        {"extensions.xml", "<?xml version=\"1.0\"?><Extensions><TopicTypes><TopicType>CLASH</TopicType></TopicTypes>"
                           "<Users><User>a@example.com</User></Users></Extensions>"},
        {"project.bcfp", "<?xml version=\"1.0\"?><ProjectInfo><Project ProjectId=\"p-1\"><Name>House</Name></Project>"
                         "</ProjectInfo>"},
        {"documents.xml", documents},
        {"documents/0a1b2c3d-0000-4000-8000-0000000000d0", "%PDF-1.4 schedule"},
        {folder + "markup.bcf", markup},
        {folder + "one.bcfv", orthogonal},
        {folder + "one.png", Png(640, 480), true},
        {folder + "two.bcfv", VisualizationInfo(Viewpoint2)},
        {folder + "two.jpg", "\xff\xd8\xff\xe0 a jpeg", true},
        {folder + "mark.png", Png(16, 16), true},
        {folder + "snippet.txt", "IFCWALL"},
    });
}

// The schema check is first shown to reject something, so that the empty error texts later mean
// valid XML and not a check that accepts everything. The source calls its files one.bcfv and
// two.jpg, while the expected names are built from the viewpoint GUIDs.
TEST_F(BcfRoundTripTest, EverythingTheModelNamesIsWrittenValidAndReadBackTheSame)
{
    // The schemas do refuse: a markup without its topic is no markup.
    ASSERT_NE(SchemaErrors("<?xml version=\"1.0\"?><Markup/>", "markup.xsd"), "");
    const std::string first = JsonOf(RichArchive());
    const std::string archive = Written(first);
    ExpectValid(archive);
    // Both sides are parsed, so the comparison is of values and not of formatting.
    ExpectSame(nlohmann::json::parse(JsonOf(archive)), nlohmann::json::parse(first));
    // Files named by the GUIDs of topics and viewpoints, the kept ones beside them.
    EXPECT_EQ(Names(archive),
              (std::vector<std::string>{"bcf.version", "extensions.xml", "project.bcfp", TopicGuid + "/markup.bcf",
                                        TopicGuid + "/" + Viewpoint1 + ".bcfv", TopicGuid + "/" + Viewpoint1 + ".png",
                                        TopicGuid + "/" + Viewpoint2 + ".bcfv", TopicGuid + "/" + Viewpoint2 + ".jpg",
                                        TopicGuid + "/mark.png", TopicGuid + "/snippet.txt", "documents.xml",
                                        "documents/0a1b2c3d-0000-4000-8000-0000000000d0"}));
}

// Does the same round trip with archives from the shared folder, whose XML was not written for
// this test.
TEST_F(BcfRoundTripTest, EachSharedBcf30CaseIsWrittenValidAndReadBackTheSame)
{
    for (const char* caseName :
         {"Minimum-information", "Perspective-camera", "Orthogonal-camera", "Component-selection",
          "Single-visible-wall", "Related-topics-with-both-topics-in-the-same-file"}) {
        // Adds the case's name to each failure within this pass of the loop, since the assertions
        // sit in shared helpers and would not show which case failed.
        SCOPED_TRACE(caseName);
        const std::string first = JsonOf(CaseArchive(caseName));
        const std::string archive = Written(first);
        ExpectValid(archive);
        ExpectSame(nlohmann::json::parse(JsonOf(archive)), nlohmann::json::parse(first));
    }
}

// A 2.0 archive cannot come back identical, so the expected value is the first reading with the
// known differences put in. Anything else that changed shows up in the comparison.
TEST_F(BcfRoundTripTest, Bcf20CaseIsWrittenAsBcf30KeepingItsOldCommentElements)
{
    const std::string first = JsonOf(CaseArchive("Clipping-plane-v2.0"));
    const std::string archive = Written(first);
    const nlohmann::json read = nlohmann::json::parse(first);
    const nlohmann::json back = nlohmann::json::parse(JsonOf(archive));
    EXPECT_EQ(back["version"], "3.0");
    // BCF 3.0 needs a topic type and an aspect ratio, which BCF 2.0 did not have: the writer adds
    // them (the ratio 1 of the square view the reader took), which changes nothing else.
    EXPECT_EQ(back["topics"][0]["topicType"], BcfMissingTopicType);
    EXPECT_EQ(back["topics"][0]["viewpoints"][0]["aspectRatio"], 1.0);
    // Starts from a copy because the non-const [] adds a key that is missing, such as the aspect
    // ratio, and the first reading should stay as it was.
    nlohmann::json expected = read;
    expected["version"] = "3.0";
    expected["topics"][0]["topicType"] = BcfMissingTopicType;
    expected["topics"][0]["viewpoints"][0]["aspectRatio"] = 1.0;
    // Taken from the result itself, so this comparison does not check the extensions.
    expected["extensions"] = back["extensions"];
    ExpectSame(back, expected);
    // The 2.0 comment's VerbalStatus and Status are no BCF 3.0 elements; they come back as read.
    EXPECT_EQ(back["topics"][0]["comments"][0]["kept"]["comment"]["elements"].size(), 2u);
    // Only the viewpoint files are validated here, not the whole archive as in the other tests:
    // the markup still carries the old comment elements, which the 3.0 schema does not know.
    for (const auto& [name, bytes] : UnZip(archive)) {
        if (SchemaOf(name) == "visinfo.xsd") {
            EXPECT_EQ(SchemaErrors(bytes, "visinfo.xsd"), "") << bytes;
        }
    }
    // Written again, it stays as it is.
    ExpectSame(nlohmann::json::parse(JsonOf(Written(back.dump()))), back);
}

TEST_F(BcfRoundTripTest, UnknownElementsAndAttributesGoBackWhereTheyWere)
{
    // Unknown elements stand before the first known one, between two known ones, twice in a row
    // and at the end of the topic, and also in the viewpoint and after the topic. The ext prefix
    // is declared once on the root, so the pieces inside depend on that declaration.
    const std::string markup =
        "<?xml version=\"1.0\"?>\n<Markup xmlns:ext=\"urn:example:ext\" ext:tool=\"T\"><Topic Guid=\"" + TopicGuid +
        "\" TopicType=\"ERROR\" TopicStatus=\"OPEN\" ext:origin=\"import\"><ext:First/><Title>T</Title>"
        "<ext:Note kind=\"a&amp;b\">one <b>bold</b> note</ext:Note><ext:Second/>"
        "<CreationDate>2024-05-01T10:00:00Z</CreationDate><CreationAuthor>a@example.com</CreationAuthor>"
        "<Viewpoints><ViewPoint Guid=\"" +
        Viewpoint1 +
        "\"><Viewpoint>v.bcfv</Viewpoint><ext:Camera id=\"3\"/></ViewPoint></Viewpoints>"
        "<ext:Last/></Topic><ext:Trailer/></Markup>";
    // Puts unknown elements into the viewpoint file too, one within Components and one passed on
    // its own, so that the comparison at the end covers this file as well.
    const std::string visinfo = VisualizationInfo(Viewpoint1, "<Components><ext:Group/><Selection/></Components>",
                                                  "<ext:Overlay opacity=\"0.5\"/>");
    const std::string first = JsonOf(MinimalArchive(markup, {{TopicGuid + "/v.bcfv", visinfo}}));
    const nlohmann::json topic = nlohmann::json::parse(first)["topics"][0];
    // The nested braces build an array holding one object with the keys name and value.
    EXPECT_EQ(topic["kept"]["topic"]["attributes"], (nlohmann::json{{{"name", "ext:origin"}, {"value", "import"}}}));
    const nlohmann::json& elements = topic["kept"]["topic"]["elements"];
    // Four, as First, Note, Second and Last are direct children of the topic; Camera is kept with
    // its viewpoint and Trailer with the markup. The assertion is fatal because the lines below
    // index up to 3.
    ASSERT_EQ(elements.size(), 4u);
    // An empty "after" stands for the place before the first known element.
    EXPECT_EQ(elements[0]["after"], "");
    // The source text is kept as it was, with &amp; still escaped and the inner markup intact.
    EXPECT_EQ(elements[1]["xml"], "<ext:Note kind=\"a&amp;b\">one <b>bold</b> note</ext:Note>");
    EXPECT_EQ(elements[1]["after"], "Title");
    // Second follows Note in the file, yet its anchor is Title too: "after" names the nearest
    // known element before it. The order of the two rests on their order in this list.
    EXPECT_EQ(elements[2]["after"], "Title");
    EXPECT_EQ(elements[3]["after"], "Viewpoints");

    const std::string archive = Written(first);
    // The archive had no extensions.xml; the written one lists the topic's values.
    nlohmann::json back = nlohmann::json::parse(JsonOf(archive));
    // Erasing a key that is absent does nothing, so this line alone does not show that extensions
    // were written.
    back.erase("extensions");
    ExpectSame(back, nlohmann::json::parse(first));
    for (const auto& [name, bytes] : UnZip(archive)) {
        if (name == TopicGuid + "/markup.bcf") {
            const std::size_t title = bytes.find("<Title>T</Title>");
            // A missing ext:First gives npos, which is greater than every position, so the check
            // fails then too.
            EXPECT_LT(bytes.find("<ext:First/>"), title);
            EXPECT_LT(title, bytes.find("<ext:Note"));
            EXPECT_LT(bytes.find("<ext:Second/>"), bytes.find("<CreationDate>"));
            // Without this declaration the ext: names in the written file would have an unbound
            // prefix.
            EXPECT_NE(bytes.find("xmlns:ext=\"urn:example:ext\""), std::string::npos);
        }
    }
}

// Starts from JSON instead of an archive, as for topics created on the page: there is no version,
// no extensions and nothing kept, so the writer has to supply what a valid 3.0 archive needs.
TEST_F(BcfRoundTripTest, TopicsOfThePageMakeAValidArchiveWithTheirValuesAsExtensions)
{
    // The topic's GUID is given in upper case on purpose; it is expected back in lower case below.
    const std::string json = R"({"topics":[{"guid":"0A1B2C3D-0000-4000-8000-000000000009","topicType":"Remark",
        "topicStatus":"Open","title":"From the page","creationDate":"2024-05-01T10:00:00Z",
        "creationAuthor":"page@example.com","labels":["L1"],"comments":[{"guid":"0a1b2c3d-0000-4000-8000-0000000000c9",
        "date":"2024-05-01T10:00:00Z","author":"other@example.com","comment":"Hello"}],"viewpoints":[]}]})";
    const std::string archive = Written(json);
    ExpectValid(archive);
    const nlohmann::json back = nlohmann::json::parse(JsonOf(archive));
    EXPECT_EQ(back["topics"][0]["guid"], "0a1b2c3d-0000-4000-8000-000000000009");
    EXPECT_EQ(back["extensions"]["topicTypes"], (nlohmann::json{"Remark"}));
    EXPECT_EQ(back["extensions"]["topicLabels"], (nlohmann::json{"L1"}));
    // The topic's author comes before the comment's author, and the array comparison fixes that
    // order.
    EXPECT_EQ(back["extensions"]["users"], (nlohmann::json{"page@example.com", "other@example.com"}));
}

}  // namespace
