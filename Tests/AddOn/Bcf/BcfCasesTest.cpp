// buildingSMART's BCF test cases read, each checked against what its README says a viewer must
// show. Skipped when the shared BCF material is absent.
#include "BcfTestSupport.hpp"

#include "HostFixture.hpp"

#include "Bcf/BcfJson.hpp"
#include "Bcf/BcfReader.hpp"

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <iterator>

namespace {

using namespace BcfTesting;

// Reads buildingSMART's published cases with ReadBcfArchive and checks the parsed structure; where
// the page's answer matters too, it turns the same archive into the topics JSON and checks that. A
// test starts with Read, asserts how many topics came back before it indexes them, and may pass
// the archive on to Json. The shared IFC models are scanned as plain text, so that GUIDs and
// heights from a case can be compared with the building they refer to. SetUp skips the tests when
// the shared folder is absent, so the helpers open its files without asking again.
constexpr double Pi = 3.14159265358979323846;

class BcfCasesTest : public HostTest {
protected:
    // The base fixture is set up first, so the host stands before the skip is decided. GTEST_SKIP
    // returns from SetUp, and googletest then leaves out the test's body.
    void SetUp() override
    {
        HostTest::SetUp();
        if (SharedBcfFolder().empty())
            GTEST_SKIP() << "the shared BCF material (" DORNAVEL_SHARED_DATA_DIR "/bcf) is absent";
    }

    // Reports a failed read with EXPECT, because googletest's ASSERT macros return without a value
    // and cannot stand in a function that returns one. The archive comes back even then, which is
    // why the tests assert its topic count before they index it.
    BcfArchive Read(const std::string& caseName)
    {
        BcfArchive archive;
        GS::UniString error;
        EXPECT_TRUE(ReadBcfArchive(CaseArchive(caseName), BcfLimits(), &archive, &error)) << error.ToUtf8();
        return archive;
    }

    // The topics JSON of the case, as the page gets it.
    nlohmann::json Json(const BcfArchive& archive, const BcfHostView& view = BcfHostView())
    {
        GS::UniString json;
        GS::UniString error;
        EXPECT_TRUE(TopicsJsonFromArchive(archive, view, BcfSnapshotPlace(), &json, &error)) << error.ToUtf8();
        // Parsing throws on text that is not JSON, so a conversion that yields none ends the test
        // here, after the message above.
        return nlohmann::json::parse(json.ToUtf8());
    }

    // The IFC entity (upper case, as in the file) whose GlobalId is `guid`, in either shared model.
    static std::string IfcEntityOf(const std::string& guid)
    {
        for (const char* model : {"/Architectural.ifc", "/MEP.ifc"}) {
            std::ifstream stream(SharedBcfFolder() + model);
            std::string line;
            // The search goes line by line, so an entity is found only when its name and its
            // GlobalId stand on the same line.
            while (std::getline(stream, line)) {
                // The opening parenthesis and the quotes tie the match to an entity's first
                // argument, where IFC puts the GlobalId; the same text further along a line is not
                // taken.
                const std::size_t at = line.find("('" + guid + "'");
                const std::size_t equals = line.find('=');
                // The equals sign must come before the match, or the length computed below would
                // wrap round, both positions being unsigned.
                if (at != std::string::npos && equals != std::string::npos && equals < at) {
                    // Takes what stands between the equals sign and the parenthesis: in "#12=
                    // IFCSPACE('..." these are at 3 and 13, so nine characters from 4 on give "
                    // IFCSPACE", and the next line drops the leading blank.
                    std::string entity = line.substr(equals + 1, at - equals - 1);
                    entity.erase(0, entity.find_first_not_of(' '));
                    return entity;
                }
            }
        }
        // Empty means that neither model names the GUID. A model that cannot be opened yields no
        // lines and ends here as well.
        return std::string();
    }
};

// EXPECT_DOUBLE_EQ allows four units in the last place, so the coordinates must agree to
// practically every digit the case gives.
void ExpectVector(const API_Coord3D& v, double x, double y, double z)
{
    EXPECT_DOUBLE_EQ(v.x, x);
    EXPECT_DOUBLE_EQ(v.y, y);
    EXPECT_DOUBLE_EQ(v.z, z);
}

// Keeps the order of the components, so comparing the result with a list checks order, count and
// duplicates together.
std::vector<std::string> Guids(const GS::Array<BcfComponent>& components)
{
    std::vector<std::string> guids;
    for (const BcfComponent& component : components)
        guids.push_back(component.ifcGuid.ToUtf8());
    return guids;
}

TEST_F(BcfCasesTest, MinimumInformationHasTheTopicsGuidTitleCreationDateAndAuthor)
{
    const BcfArchive archive = Read("Minimum-information");
    EXPECT_EQ(archive.version.ToUtf8(), "3.0");
    ASSERT_EQ(archive.topics.GetSize(), 1u);
    const BcfTopic& topic = archive.topics[0];
    EXPECT_EQ(topic.guid.ToUtf8(), "b0ddb128-a997-44c1-8ad8-59492daa5f6b");
    // The README names the title "Minimum information BCF topic.", the archive holds this.
    EXPECT_EQ(topic.title.ToUtf8(), "Minimum information");
    EXPECT_EQ(topic.creationDate.ToUtf8(), "2021-02-17T09:16:36.674Z");
    EXPECT_EQ(topic.creationAuthor.ToUtf8(), "Architect@example.com");
    EXPECT_EQ(topic.topicType.ToUtf8(), "ERROR");
    EXPECT_EQ(topic.topicStatus.ToUtf8(), "OPEN");
    EXPECT_TRUE(topic.viewpoints.IsEmpty());
    // The extensions are optional, so their presence is asserted before they are dereferenced.
    ASSERT_TRUE(archive.extensions.has_value());
    EXPECT_EQ(archive.extensions->users.GetSize(), 3u);
}

TEST_F(BcfCasesTest, PerspectiveCameraBecomesTheHostsViewConeAcrossTheWidth)
{
    const BcfArchive archive = Read("Perspective-camera");
    ASSERT_EQ(archive.topics.GetSize(), 1u);
    ASSERT_EQ(archive.topics[0].viewpoints.GetSize(), 1u);
    const BcfViewpoint& viewpoint = archive.topics[0].viewpoints[0];
    EXPECT_EQ(viewpoint.guid.ToUtf8(), "f99eb1ed-6bd2-46da-95f1-663a86d5a38d");
    ASSERT_EQ(viewpoint.camera.kind, BcfCameraKind::Perspective);
    ExpectVector(viewpoint.camera.viewPoint, 17.774198017120362, -28.595696754455595, 8.034313440322876);
    ExpectVector(viewpoint.camera.direction, -0.43062978982925415, 0.8994858264923096, -0.07404891401529312);
    ExpectVector(viewpoint.camera.up, -0.03197544813156128, 0.06678930670022964, 0.9972546100616455);
    // The structure holds the angle as the case gives it, measured over the view's height; the
    // cone across the width appears only in the JSON below.
    EXPECT_DOUBLE_EQ(viewpoint.camera.fieldOfView, 29.39495760413827);
    ASSERT_TRUE(viewpoint.camera.aspectRatio.has_value());
    EXPECT_DOUBLE_EQ(*viewpoint.camera.aspectRatio, 16.0 / 9.0);
    ASSERT_TRUE(viewpoint.snapshot.has_value());
    EXPECT_EQ(viewpoint.snapshot->format.ToUtf8(), "png");

    // A 16:9 view 29.39 degrees high is 2·atan(16/9·tan(14.70°)) = 50.0 degrees wide, its larger side.
    const nlohmann::json object = Json(archive)["topics"][0]["viewpoints"][0];
    EXPECT_EQ(object["cameraType"], 0);
    // Dividing by 360 instead of 180 halves the angle while turning it into radians. The half
    // angle's tangent, 0.2623, times 16/9 is 0.4663, the tangent of 25 degrees, and doubling gives
    // 50.
    const double expected = 2.0 * std::atan(16.0 / 9.0 * std::tan(29.39495760413827 * Pi / 360.0)) * 180.0 / Pi;
    EXPECT_NEAR(object["cameraFactor"].get<double>(), expected, 1e-9);
    // Pins the formula to a plain number, since the check above would also pass if the test and
    // the converter shared one mistake.
    EXPECT_NEAR(expected, 50.0, 0.05);
    EXPECT_EQ(object["location"],
              (nlohmann::json{{"x", 17.774198017120362}, {"y", -28.595696754455595}, {"z", 8.034313440322876}}));
    EXPECT_EQ(object["visibility"], true);
    EXPECT_EQ(object["selectedGlobalIds"], nlohmann::json::array());
    // The key has to match the topics JSON letter for letter. As visibility is true here, the
    // GUIDs listed are the components to hide.
    EXPECT_EQ(object["visbilityExceptionGlobalIds"],
              (nlohmann::json{"1bbI761TbBCOoIa5Kt6PXt", "1m5wAJelDFdhn6qBdOGjos"}));
    EXPECT_EQ(object["sections"], nlohmann::json::array());
    EXPECT_EQ(object["viewSetupHints"],
              (nlohmann::json{{"spacesVisible", true}, {"spaceBoundariesVisible", false}, {"openingsVisible", false}}));
    EXPECT_EQ(object["snapshot"]["format"], "png");
    EXPECT_FALSE(object["snapshot"]["data"].get<std::string>().empty());
}

TEST_F(BcfCasesTest, OrthogonalCameraLooksStraightDownWithItsScale)
{
    const BcfArchive archive = Read("Orthogonal-camera");
    ASSERT_EQ(archive.topics.GetSize(), 1u);
    const BcfTopic& topic = archive.topics[0];
    EXPECT_EQ(topic.guid.ToUtf8(), "793a5f9f-788e-46e4-b484-9c44d3061577");
    EXPECT_EQ(topic.title.ToUtf8(), "Orthogonal Camera");
    EXPECT_EQ(topic.assignedTo.ToUtf8(), "Architect@example.com");
    EXPECT_EQ(topic.files.GetSize(), 2u);
    ASSERT_TRUE(archive.project.has_value());
    EXPECT_EQ(archive.project->name.ToUtf8(), "TestProject");
    ASSERT_EQ(topic.viewpoints.GetSize(), 1u);
    const BcfViewpoint& viewpoint = topic.viewpoints[0];
    ASSERT_EQ(viewpoint.camera.kind, BcfCameraKind::Orthogonal);
    ExpectVector(viewpoint.camera.viewPoint, 9.928923736113727, -12.825000000000015, 31.784224509439586);
    ExpectVector(viewpoint.camera.direction, 0, 0, -1);
    ExpectVector(viewpoint.camera.up, -1, 0, 0);
    EXPECT_DOUBLE_EQ(viewpoint.camera.viewToWorldScale, 12.079612252278443);
    EXPECT_EQ(viewpoint.index, 0);
    ASSERT_TRUE(viewpoint.snapshot.has_value());

    // The restore shows 2·d·tan(c/2)·cameraFactor across the window's larger side: with the model's
    // centre 20 units below the camera and a 90 degree cone, 40·cameraFactor, which must be the
    // 12.08 high view's width at its aspect ratio 1.469.
    BcfHostView view;
    // Only z differs from the camera's position: 31.784 less 11.784 is the distance of 20. The
    // centre lies straight along the view direction, so no sideways offset enters the result.
    view.modelCentre = {9.928923736113727, -12.825000000000015, 11.784224509439586};
    // Half of 90 degrees has the tangent 1, which leaves 2·20·1 = 40 as the factor's multiplier.
    // The expected width is about 17.75, so cameraFactor comes to about 0.444.
    view.perspectiveViewCone = 90.0;
    const nlohmann::json object = Json(archive, view)["topics"][0]["viewpoints"][0];
    EXPECT_EQ(object["cameraType"], 1);
    EXPECT_NEAR(40.0 * object["cameraFactor"].get<double>(), 12.079612252278443 * 1.4694783573806882, 1e-9);
    // The file's own scale is passed on unchanged beside the derived factor, hence the exact
    // comparison.
    EXPECT_EQ(object["viewToWorldScale"], 12.079612252278443);
}

TEST_F(BcfCasesTest, ComponentSelectionSelectsExactlyThreeComponentsOfTheModels)
{
    const BcfArchive archive = Read("Component-selection");
    ASSERT_EQ(archive.topics.GetSize(), 1u);
    ASSERT_EQ(archive.topics[0].viewpoints.GetSize(), 1u);
    const BcfViewpoint& viewpoint = archive.topics[0].viewpoints[0];
    EXPECT_EQ(Guids(viewpoint.selection),
              (std::vector<std::string>{"0KkZ20so9BsO1d1hFcfLOl", "1XbKhGD91DvhOpYZbhzGTI", "3D9pjHJ0HCnggyepvsht8s"}));
    // A selected GUID may belong to either model, so it is enough that one of them knows it.
    for (const BcfComponent& component : viewpoint.selection)
        EXPECT_FALSE(IfcEntityOf(component.ifcGuid.ToUtf8()).empty()) << component.ifcGuid.ToUtf8();
    // All other components with their default settings: everything visible, nothing coloured;
    // the exceptions are the two spaces, which the hints would show.
    EXPECT_TRUE(viewpoint.defaultVisibility);
    EXPECT_EQ(Guids(viewpoint.exceptions),
              (std::vector<std::string>{"1bbI761TbBCOoIa5Kt6PXt", "1m5wAJelDFdhn6qBdOGjos"}));
    // With everything visible by default the exceptions are what is hidden, and the models confirm
    // that these are spaces and not building parts.
    for (const BcfComponent& component : viewpoint.exceptions)
        EXPECT_EQ(IfcEntityOf(component.ifcGuid.ToUtf8()), "IFCSPACE");
    EXPECT_TRUE(viewpoint.colouring.IsEmpty());
    EXPECT_EQ(viewpoint.camera.kind, BcfCameraKind::Orthogonal);
    EXPECT_TRUE(viewpoint.snapshot.has_value());
}

TEST_F(BcfCasesTest, SingleVisibleWallSelectsNothingAndShowsOnlyOneWall)
{
    const BcfArchive archive = Read("Single-visible-wall");
    ASSERT_EQ(archive.topics.GetSize(), 1u);
    ASSERT_EQ(archive.topics[0].viewpoints.GetSize(), 1u);
    const BcfViewpoint& viewpoint = archive.topics[0].viewpoints[0];
    EXPECT_TRUE(viewpoint.selection.IsEmpty());
    // A default of false turns the meaning of the exceptions round: the single one listed is the
    // only component shown.
    EXPECT_FALSE(viewpoint.defaultVisibility);
    ASSERT_EQ(viewpoint.exceptions.GetSize(), 1u);
    // The entity name is compared whole, so a plain IFCWALL would not pass.
    EXPECT_EQ(IfcEntityOf(viewpoint.exceptions[0].ifcGuid.ToUtf8()), "IFCWALLSTANDARDCASE");

    const nlohmann::json object = Json(archive)["topics"][0]["viewpoints"][0];
    EXPECT_EQ(object["visibility"], false);
    EXPECT_EQ(object["visbilityExceptionGlobalIds"], (nlohmann::json{"1XbKhGD91DvhOpYZbhzGTI"}));
    EXPECT_EQ(object["selectedGlobalIds"], nlohmann::json::array());
}

TEST_F(BcfCasesTest, ClippingPlaneOfBcf20CutsTheModelHorizontallyAndHidesWhatLiesAbove)
{
    const BcfArchive archive = Read("Clipping-plane-v2.0");
    EXPECT_EQ(archive.version.ToUtf8(), "2.0");
    ASSERT_EQ(archive.topics.GetSize(), 1u);
    const BcfTopic& topic = archive.topics[0];
    // BCF 2.0 keeps comments and viewpoints beside the topic.
    ASSERT_EQ(topic.comments.GetSize(), 1u);
    EXPECT_EQ(topic.comments[0].author.ToUtf8(), "rahul.sule");
    ASSERT_EQ(topic.viewpoints.GetSize(), 1u);
    const BcfViewpoint& viewpoint = topic.viewpoints[0];
    EXPECT_EQ(viewpoint.guid.ToUtf8(), "82b38f43-237b-45c2-96d0-8840ffb344ad");
    EXPECT_TRUE(viewpoint.snapshot.has_value());
    ASSERT_EQ(viewpoint.clippingPlanes.GetSize(), 1u);

    const nlohmann::json object = Json(archive)["topics"][0]["viewpoints"][0];
    ASSERT_EQ(object["sections"].size(), 1u);
    const nlohmann::json& section = object["sections"][0];
    EXPECT_EQ(section["normal"], (nlohmann::json{{"x", 0.0}, {"y", 0.0}, {"z", 1.0}}));
    const double height = section["location"]["z"].get<double>();
    EXPECT_DOUBLE_EQ(height, 7.665119721718699);
    // The picture shows the top storey's walls cut from above: the camera stands on the side the
    // normal points to, which is hidden, and the storey (its elevation in the model, in
    // millimetres) lies on the side that stays.
    std::ifstream model(SharedBcfFolder() + "/Architectural.ifc");
    // The whole model is read into one string because the storey is found by searching across
    // lines. The extra parentheses round the first iterator keep the line from being parsed as a
    // function declaration.
    const std::string ifc((std::istreambuf_iterator<char>(model)), std::istreambuf_iterator<char>());
    // Finds the first storey in the file, the one whose elevation is compared with the plane.
    const std::size_t storey = ifc.find("IFCBUILDINGSTOREY(");
    ASSERT_NE(storey, std::string::npos);
    const std::size_t end = ifc.find(");", storey);
    // The elevation is the entity's last argument, so it lies between the last comma and the
    // closing parenthesis. This holds as long as no text inside the entity contains ");". A value
    // of 5750 millimetres becomes 5.75 metres.
    const std::size_t comma = ifc.rfind(',', end);
    const double elevation = std::stod(ifc.substr(comma + 1, end - comma - 1)) / 1000.0;
    EXPECT_DOUBLE_EQ(elevation, 5.75);
    // Together with the next check this fixes the order from bottom to top: storey at 5.75, plane
    // at 7.665, then the camera. A normal read the wrong way round would hide the storey and keep
    // the empty side.
    EXPECT_GT(object["location"]["z"].get<double>(), height);
    EXPECT_LT(elevation, height);
    // Perspective, BCF 2.0: the whole angle of a view read as square, so the view cone as it stands.
    EXPECT_EQ(object["cameraFactor"], 60.0);
    // The key must be missing altogether, not null or a made-up ratio, as this viewpoint states
    // none.
    EXPECT_FALSE(object.contains("aspectRatio"));
}

TEST_F(BcfCasesTest, RelatedTopicsInOneFileKeepTheirRelationAndTheDocumentsFile)
{
    const BcfArchive archive = Read("Related-topics-with-both-topics-in-the-same-file");
    ASSERT_EQ(archive.topics.GetSize(), 2u);
    const BcfTopic* b = nullptr;
    // The topic is looked up by its title, so the test does not depend on the order of topics in
    // the archive. The pointer refers into the archive and is valid only while that lives
    // unchanged.
    for (const BcfTopic& topic : archive.topics) {
        if (topic.title == "Related topic B")
            b = &topic;
    }
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->relatedTopics.GetSize(), 1u);
    EXPECT_EQ(b->relatedTopics[0].ToUtf8(), "c69c8879-bd4a-4182-a759-f3c8c5b47c94");
    ASSERT_EQ(b->comments.GetSize(), 1u);
    // The trailing blank belongs to the comment, so this also checks that the text is not trimmed.
    // The GUID in brackets is that of the related topic above.
    EXPECT_EQ(b->comments[0].text.ToUtf8(), "#[c69c8879-bd4a-4182-a759-f3c8c5b47c94] ");
    EXPECT_EQ(b->files.GetSize(), 2u);
    ASSERT_EQ(archive.otherFiles.GetSize(), 1u);
    EXPECT_EQ(archive.otherFiles[0].name.ToUtf8(), "documents.xml");
}

}  // namespace
