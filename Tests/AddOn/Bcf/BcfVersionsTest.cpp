// BCF 2.1 and 2.0 archives, whose layout differs from BCF 3.0's, read into the same model and
// written as valid BCF 3.0.
#include "BcfTestSupport.hpp"

#include "HostFixture.hpp"

#include "Bcf/BcfReader.hpp"
#include "Bcf/BcfWriter.hpp"

namespace {

using namespace BcfTesting;

// In capitals, like the GUIDs in the markup, while the model is expected to hold them in lower
// case. The slash at the end lets file names be appended directly.
const std::string Folder = "0A1B2C3D-0000-4000-8000-000000000001/";

// BCF 2.1: lists without their wrapping elements, comments and viewpoints beside the topic,
// GUIDs in capitals, the view setup hints beside the visibility, bitmaps without their list.
std::string Bcf21Archive()
{
    // The comment names the viewpoint ...A1 by its GUID, and Viewpoints ties that same GUID to
    // viewpoint.bcfv and snapshot.png. These names must agree with the entries put into the zip
    // below.
    const std::string markup =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Markup><Header><File IfcProject=\"2SugUv4EX5LAhcVpDp2dUH\" "
        "isExternal=\"false\"><Filename>A.ifc</Filename><Date>2020-01-01T00:00:00Z</Date></File></Header>"
        "<Topic Guid=\"0A1B2C3D-0000-4000-8000-000000000001\" TopicType=\"Issue\" TopicStatus=\"Active\">"
        "<ReferenceLink>https://example.com/1</ReferenceLink><ReferenceLink>https://example.com/2</ReferenceLink>"
        "<Title>Old topic</Title><Labels>Architecture</Labels><Labels>Fire</Labels>"
        "<CreationDate>2020-01-01T00:00:00Z</CreationDate><CreationAuthor>a@example.com</CreationAuthor>"
        "<DocumentReference Guid=\"0A1B2C3D-0000-4000-8000-0000000000D1\" IsExternal=\"true\">"
        "<ReferencedDocument>https://example.com/doc.pdf</ReferencedDocument><Description>Doc</Description>"
        "</DocumentReference><RelatedTopic Guid=\"0A1B2C3D-0000-4000-8000-000000000002\"/></Topic>"
        "<Comment Guid=\"0A1B2C3D-0000-4000-8000-0000000000C1\"><Date>2020-01-02T00:00:00Z</Date>"
        "<Author>b@example.com</Author><Comment>Look</Comment><Viewpoint "
        "Guid=\"0A1B2C3D-0000-4000-8000-0000000000A1\"/>"
        "</Comment><Viewpoints Guid=\"0A1B2C3D-0000-4000-8000-0000000000A1\"><Viewpoint>viewpoint.bcfv</Viewpoint>"
        "<Snapshot>snapshot.png</Snapshot></Viewpoints></Markup>";
    // The camera has no AspectRatio, and the colour has eight digits with the alpha first. Both
    // tests of the 2.1 archive build on the missing ratio: one expects it absent after reading,
    // the other expects 1.0 after writing.
    const std::string visinfo =
        "<?xml version=\"1.0\"?><VisualizationInfo Guid=\"0A1B2C3D-0000-4000-8000-0000000000A1\"><Components>"
        "<ViewSetupHints SpacesVisible=\"true\" SpaceBoundariesVisible=\"true\" OpeningsVisible=\"false\"/>"
        "<Selection><Component IfcGuid=\"0KkZ20so9BsO1d1hFcfLOl\"/></Selection><Visibility DefaultVisibility="
        "\"true\"><Exceptions><Component IfcGuid=\"1bbI761TbBCOoIa5Kt6PXt\"/></Exceptions></Visibility><Coloring>"
        "<Color Color=\"FFFF0000\"><Component IfcGuid=\"0KkZ20so9BsO1d1hFcfLOl\"/></Color></Coloring></Components>"
        "<PerspectiveCamera><CameraViewPoint><X>1</X><Y>2</Y><Z>3</Z></CameraViewPoint><CameraDirection><X>0</X><Y>1"
        "</Y><Z>0</Z></CameraDirection><CameraUpVector><X>0</X><Y>0</Y><Z>1</Z></CameraUpVector><FieldOfView>50"
        "</FieldOfView></PerspectiveCamera><Bitmap><Bitmap>PNG</Bitmap><Reference>mark.png</Reference><Location><X>0"
        "</X><Y>0</Y><Z>0</Z></Location><Normal><X>0</X><Y>0</Y><Z>1</Z></Normal><Up><X>0</X><Y>1</Y><Z>0</Z></Up>"
        "<Height>2</Height></Bitmap></VisualizationInfo>";
    // The pictures are stored rather than deflated. The project names an extensions.xsd that is
    // not among the entries, so reading must succeed without it.
    return MakeZip({{"bcf.version", "<Version VersionId=\"2.1\"><DetailedVersion>2.1</DetailedVersion></Version>"},
                    {"project.bcfp", "<ProjectExtension><Project ProjectId=\"P1\"><Name>Old</Name></Project>"
                                     "<ExtensionSchema>extensions.xsd</ExtensionSchema></ProjectExtension>"},
                    {Folder + "markup.bcf", markup},
                    {Folder + "viewpoint.bcfv", visinfo},
                    {Folder + "snapshot.png", Png(4, 3), true},
                    {Folder + "mark.png", Png(2, 2), true}});
}

class BcfVersionsTest : public HostTest {};

// Compares the model with the archive above part by part. The sizes are checked with ASSERT before
// an element is used, as a failed ASSERT ends the test and the index after it is not reached.
TEST_F(BcfVersionsTest, Bcf21LayoutIsReadIntoTheModel)
{
    BcfArchive archive;
    GS::UniString error;
    ASSERT_TRUE(ReadBcfArchive(Bcf21Archive(), BcfLimits(), &archive, &error)) << error.ToUtf8();
    EXPECT_EQ(archive.version.ToUtf8(), "2.1");
    ASSERT_TRUE(archive.project.has_value());
    EXPECT_EQ(archive.project->projectId.ToUtf8(), "P1");
    ASSERT_EQ(archive.topics.GetSize(), 1u);
    const BcfTopic& topic = archive.topics[0];
    // The archive has this GUID in capitals; the model holds it in lower case.
    EXPECT_EQ(topic.guid.ToUtf8(), "0a1b2c3d-0000-4000-8000-000000000001");
    EXPECT_EQ(topic.referenceLinks.GetSize(), 2u);
    ASSERT_EQ(topic.labels.GetSize(), 2u);
    EXPECT_EQ(topic.labels[1].ToUtf8(), "Fire");
    ASSERT_EQ(topic.files.GetSize(), 1u);
    EXPECT_EQ(topic.files[0].isExternal, false);
    ASSERT_EQ(topic.documentReferences.GetSize(), 1u);
    EXPECT_EQ(topic.documentReferences[0].url.ToUtf8(), "https://example.com/doc.pdf");
    ASSERT_EQ(topic.relatedTopics.GetSize(), 1u);
    EXPECT_EQ(topic.relatedTopics[0].ToUtf8(), "0a1b2c3d-0000-4000-8000-000000000002");
    ASSERT_EQ(topic.comments.GetSize(), 1u);
    // The reference must change case together with the viewpoint's own GUID, checked below, or the
    // comment would no longer find its viewpoint.
    EXPECT_EQ(topic.comments[0].viewpointGuid.ToUtf8(), "0a1b2c3d-0000-4000-8000-0000000000a1");
    ASSERT_EQ(topic.viewpoints.GetSize(), 1u);
    const BcfViewpoint& viewpoint = topic.viewpoints[0];
    EXPECT_EQ(viewpoint.guid.ToUtf8(), "0a1b2c3d-0000-4000-8000-0000000000a1");
    // The hints stand directly under Components in this archive, beside Visibility, and must still
    // be found there.
    ASSERT_TRUE(viewpoint.viewSetupHints.has_value());
    EXPECT_TRUE(viewpoint.viewSetupHints->spaceBoundariesVisible);
    EXPECT_EQ(viewpoint.selection.GetSize(), 1u);
    EXPECT_EQ(viewpoint.exceptions.GetSize(), 1u);
    ASSERT_EQ(viewpoint.colouring.GetSize(), 1u);
    EXPECT_EQ(viewpoint.colouring[0].components.GetSize(), 1u);
    ASSERT_EQ(viewpoint.bitmaps.GetSize(), 1u);
    // Written "PNG" in the archive, so the format is brought to lower case too.
    EXPECT_EQ(viewpoint.bitmaps[0].format.ToUtf8(), "png");
    // What the file does not say stays absent in the model rather than being filled with a default
    // on reading.
    EXPECT_FALSE(viewpoint.camera.aspectRatio.has_value());
    EXPECT_TRUE(viewpoint.snapshot.has_value());
    // Nothing was left unread.
    EXPECT_TRUE(topic.topicKept.IsEmpty());
    EXPECT_TRUE(topic.markupKept.IsEmpty());
    EXPECT_TRUE(viewpoint.kept.IsEmpty());
    EXPECT_TRUE(viewpoint.componentsKept.IsEmpty());
    // Of the folder's four files, the markup, the viewpoint and the snapshot have places of their
    // own in the model. The bitmap's picture is the one left over, and it is kept here under its
    // name within the topic's folder.
    ASSERT_EQ(topic.otherFiles.GetSize(), 1u);
    EXPECT_EQ(topic.otherFiles[0].name.ToUtf8(), "mark.png");
}

TEST_F(BcfVersionsTest, Bcf21ArchiveIsWrittenAsValidBcf30)
{
    // The schemas lie in the shared folder, and without them every validated entry would fail for
    // a reason that has nothing to do with the writer.
    if (SharedBcfFolder().empty())
        GTEST_SKIP() << "the shared BCF schemas are absent";
    BcfArchive archive;
    GS::UniString error;
    ASSERT_TRUE(ReadBcfArchive(Bcf21Archive(), BcfLimits(), &archive, &error)) << error.ToUtf8();
    std::string bytes;
    ASSERT_TRUE(WriteBcfArchive(archive, BcfLimits(), &bytes, &error)) << error.ToUtf8();
    // UnZip goes through libzip directly, so a mistake shared by the add-on's reader and writer
    // cannot hide here.
    for (const auto& [name, content] : UnZip(bytes)) {
        const std::string schema = SchemaOf(name);
        // Pictures have no schema and are passed over. The content is printed on failure because
        // the error gives only a line number.
        if (!schema.empty()) {
            EXPECT_EQ(SchemaErrors(content, schema), "") << name << ":\n" << content;
        }
    }
    BcfArchive back;
    ASSERT_TRUE(ReadBcfArchive(bytes, BcfLimits(), &back, &error)) << error.ToUtf8();
    EXPECT_EQ(back.version.ToUtf8(), "3.0");
    ASSERT_EQ(back.topics.GetSize(), 1u);
    // Compared with the first reading and not with literals: the labels must come through the
    // round trip unchanged and in order.
    EXPECT_EQ(back.topics[0].labels, archive.topics[0].labels);
    EXPECT_EQ(back.topics[0].comments.GetSize(), 1u);
    EXPECT_EQ(back.topics[0].viewpoints[0].bitmaps.GetSize(), 1u);
    // The 2.1 camera had no aspect ratio, so this 1.0 was filled in along the way.
    EXPECT_EQ(*back.topics[0].viewpoints[0].camera.aspectRatio, 1.0);
}

// BCF 2.0 has no separate lists: each component carries its own Selected, Visible and Color. The
// reader must sort these flags into the selection, the exceptions and the colouring of the model.
TEST_F(BcfVersionsTest, Bcf20ComponentFlagsBecomeSelectionVisibilityAndColours)
{
    const std::string markup = Markup("0a1b2c3d-0000-4000-8000-000000000001");
    // Markup() closes Topic and Markup together, but here Viewpoints has to stand beside the
    // topic. The text is cut before the first </Topic>, and the closing tags are written again
    // around the new element.
    const std::string withViewpoint =
        markup.substr(0, markup.find("</Topic>")) +
        "</Topic><Viewpoints Guid=\"0a1b2c3d-0000-4000-8000-0000000000a1\"><Viewpoint>viewpoint.bcfv</Viewpoint>"
        "</Viewpoints></Markup>";
    // Three components with different flags: the first is selected and coloured, the second
    // hidden, the third only coloured. Each list checked below therefore has its own expected
    // length.
    const std::string visinfo = VisualizationInfo(
        "0a1b2c3d-0000-4000-8000-0000000000a1",
        "<Components><Component IfcGuid=\"0KkZ20so9BsO1d1hFcfLOl\" Selected=\"true\" Color=\"FF0000\"/>"
        "<Component IfcGuid=\"1XbKhGD91DvhOpYZbhzGTI\" Visible=\"false\"/>"
        "<Component IfcGuid=\"3D9pjHJ0HCnggyepvsht8s\" Color=\"FF0000\"/></Components>");
    const std::string bytes = MakeZip({{"bcf.version", "<Version VersionId=\"2.0\"/>"},
                                       {"0a1b2c3d-0000-4000-8000-000000000001/markup.bcf", withViewpoint},
                                       {"0a1b2c3d-0000-4000-8000-000000000001/viewpoint.bcfv", visinfo}});
    BcfArchive archive;
    GS::UniString error;
    ASSERT_TRUE(ReadBcfArchive(bytes, BcfLimits(), &archive, &error)) << error.ToUtf8();
    const BcfViewpoint& viewpoint = archive.topics[0].viewpoints[0];
    // One, not three: a component that is merely listed, coloured or hidden does not count as
    // selected.
    ASSERT_EQ(viewpoint.selection.GetSize(), 1u);
    EXPECT_EQ(viewpoint.selection[0].ifcGuid.ToUtf8(), "0KkZ20so9BsO1d1hFcfLOl");
    // Components are visible by default, so the hidden one becomes the single exception.
    EXPECT_TRUE(viewpoint.defaultVisibility);
    ASSERT_EQ(viewpoint.exceptions.GetSize(), 1u);
    EXPECT_EQ(viewpoint.exceptions[0].ifcGuid.ToUtf8(), "1XbKhGD91DvhOpYZbhzGTI");
    // The first and the third component share FF0000 and are gathered into one colour with two
    // components, instead of one entry each.
    ASSERT_EQ(viewpoint.colouring.GetSize(), 1u);
    EXPECT_EQ(viewpoint.colouring[0].components.GetSize(), 2u);
}

}  // namespace
