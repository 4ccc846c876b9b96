// The current 3D view as a BCF viewpoint: the viewpoint text "AddViewpoint" answers and the
// snapshot picture made into a visualization-info text and the viewpoint object of the topics
// JSON, and a BCF file written from it read back with the same view.
#include "BcfTestSupport.hpp"

#include "HostFixture.hpp"

#include "Bcf/BcfExchange.hpp"

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <regex>

namespace {

using namespace BcfTesting;

// Passes captured view texts and a generated PNG to VisualizationInfoFromCurrentView and checks
// the XML and the JSON object it gives for the same view. The picture's pixel size matters: it
// supplies the aspect ratio, and with the host's scale the height of a parallel view. One test
// sends the object on through WriteBcfFile and ReadBcfFile to see that the view survives a file,
// and the last one checks that incomplete views are refused with a telling message.
constexpr double Pi = 3.14159265358979323846;

// As the add-on's capture writes it: component objects, a visibility of 1 or 0, no GUID.
const char* const PerspectiveView =
    R"({"cameraType":0,"location":{"x":0,"y":0,"z":1.7},"direction":{"x":1,"y":0,"z":0},"up":{"x":0,"y":0,"z":1},)"
    R"("cameraFactor":60,"imageId":"img-1","creatingTool":"Archicad",)"
    R"("selectedGlobalIds":[{"ifcGuid":"0KkZ20so9BsO1d1hFcfLOl","name":"W1"}],"visibility":1,)"
    R"("visbilityExceptionGlobalIds":[{"ifcGuid":"1bbI761TbBCOoIa5Kt6PXt","name":"S1"},)"
    R"({"ifcGuid":"1m5wAJelDFdhn6qBdOGjos","name":"S2"}],)"
    R"("sections":[{"location":{"x":0,"y":0,"z":3},"normal":{"x":0,"y":0,"z":1}}]})";

// A parallel capture: no location, no zoom, and no visibility when the element query failed.
const char* const ParallelView =
    R"({"cameraType":1,"location":{"x":0,"y":0,"z":0},"direction":{"x":0,"y":0,"z":-1},"up":{"x":0,"y":1,"z":0},)"
    R"("cameraFactor":0,"imageId":"img-2","creatingTool":"Archicad","selectedGlobalIds":[],"sections":[]})";

// Snapshot makes the picture and Convert runs the conversion with the host's string types turned
// into standard ones, so the tests differ only in view, picture size and host values.
class BcfCurrentViewTest : public HostTest {
protected:
    IO::Location Snapshot(UInt32 width, UInt32 height)
    {
        const std::string path = *tempRoot / "snapshot.png";
        // The stream is a temporary that closes at the end of this statement, so the picture is
        // completely on disk before its location is returned. The file name is fixed, and a second
        // call in one test would overwrite the first picture.
        std::ofstream(path, std::ios::binary) << Png(width, height);
        return IO::Location(GS::UniString(path));
    }

    // Fills all three results whether the conversion succeeds or not, so a test can check what a
    // refusal leaves behind. The JSON is parsed only on success, because parsing throws on text
    // that is not JSON; after a refusal the object is null.
    bool Convert(const char* view, const IO::Location& snapshot, const BcfHostView& host, std::string* xml,
                 nlohmann::json* object, std::string* error)
    {
        GS::UniString visinfo;
        GS::UniString json;
        GS::UniString failure;
        const bool done = VisualizationInfoFromCurrentView(GS::UniString(view), snapshot, BcfLimits(), host, &visinfo,
                                                           &json, &failure);
        *xml = visinfo.ToUtf8();
        *object = done ? nlohmann::json::parse(json.ToUtf8()) : nlohmann::json();
        *error = failure.ToUtf8();
        return done;
    }
};

TEST_F(BcfCurrentViewTest, PerspectiveViewBecomesAValidViewpointWithTheWindowsVerticalAngle)
{
    // The skip stands here and not in a SetUp because this test alone needs the shared schemas;
    // the others run without them.
    if (SharedBcfFolder().empty())
        GTEST_SKIP() << "the shared BCF schemas are absent";
    std::string xml;
    nlohmann::json object;
    std::string error;
    ASSERT_TRUE(Convert(PerspectiveView, Snapshot(800, 600), BcfHostView(), &xml, &object, &error)) << error;
    EXPECT_EQ(SchemaErrors(xml, "visinfo.xsd"), "") << xml;

    // 60 degrees across the 800 pixels of a 4:3 window are 2·atan(tan(30°)·3/4) = 46.83 high.
    const double vertical = 2.0 * std::atan(std::tan(Pi / 6.0) * 0.75) * 180.0 / Pi;
    EXPECT_NEAR(object["fieldOfView"].get<double>(), vertical, 1e-9);
    // Ties the formula to a plain number: tan(30°)·3/4 is 0.4330, the tangent of 23.41 degrees,
    // and twice that is 46.83.
    EXPECT_NEAR(vertical, 46.83, 0.01);
    EXPECT_NEAR(object["aspectRatio"].get<double>(), 800.0 / 600.0, 1e-12);
    // The cone across the larger side stays the 60 degrees captured, while fieldOfView beside it
    // holds the smaller angle over the height.
    EXPECT_NEAR(object["cameraFactor"].get<double>(), 60.0, 1e-9);
    // The capture has no GUID, so one is made during conversion and only its form can be checked.
    // The next check ensures that the XML and the object carry the same one.
    EXPECT_TRUE(std::regex_match(object["guid"].get<std::string>(),
                                 std::regex("[a-f0-9]{8}-[a-f0-9]{4}-[a-f0-9]{4}-[a-f0-9]{4}-[a-f0-9]{12}")));
    EXPECT_NE(xml.find("Guid=\"" + object["guid"].get<std::string>() + "\""), std::string::npos);
    // The capture's component objects are reduced to their GlobalId texts, and the number it gives
    // as visibility becomes a JSON boolean.
    EXPECT_EQ(object["selectedGlobalIds"], (nlohmann::json{"0KkZ20so9BsO1d1hFcfLOl"}));
    EXPECT_EQ(object["visibility"], true);
    EXPECT_EQ(object["visbilityExceptionGlobalIds"],
              (nlohmann::json{"1bbI761TbBCOoIa5Kt6PXt", "1m5wAJelDFdhn6qBdOGjos"}));
    // The section's normal is the plane's BCF direction: the side above z = 3 is hidden.
    EXPECT_NE(xml.find("<ClippingPlane><Location><X>0</X><Y>0</Y><Z>3</Z></Location><Direction><X>0</X><Y>0</Y>"
                       "<Z>1</Z></Direction></ClippingPlane>"),
              std::string::npos)
        << xml;
    EXPECT_NE(xml.find("<Visibility DefaultVisibility=\"true\">"), std::string::npos);
    EXPECT_EQ(object["snapshot"]["format"], "png");
}

TEST_F(BcfCurrentViewTest, ViewpointOfTheCurrentViewIsWrittenAndReadBackWithTheSameCamera)
{
    std::string xml;
    nlohmann::json object;
    std::string error;
    // The picture is twice as wide as high, in keeping with the host ratio of 2.0 set below.
    ASSERT_TRUE(Convert(PerspectiveView, Snapshot(1200, 600), BcfHostView(), &xml, &object, &error)) << error;
    // Without BCF's own angle the writer takes it from the view cone and the window's ratio.
    object.erase("fieldOfView");
    object.erase("aspectRatio");
    // The JSON library makes an object of a braced list only when every element is a pair that
    // starts with a text, so the braces round the single topic and round the viewpoint make arrays
    // of one.
    const nlohmann::json topics = {{"topics",
                                    {{{"guid", "0a1b2c3d-0000-4000-8000-000000000001"},
                                      {"topicType", "Issue"},
                                      {"topicStatus", "Open"},
                                      {"title", "View"},
                                      {"creationDate", "2024-05-01T10:00:00Z"},
                                      {"creationAuthor", "a@example.com"},
                                      {"viewpoints", {object}}}}}};
    const IO::Location file(GS::UniString(*tempRoot / "view.bcf"));
    GS::UniString failure;
    BcfHostView host;
    // The erased angle has to be rebuilt from this ratio: 60 degrees across the width is
    // 2·atan(tan(30°)/2) = 32.20 degrees over the height. Reading turns that back into 60.
    host.aspectRatio = 2.0;
    ASSERT_TRUE(WriteBcfFile(GS::UniString(topics.dump()), BcfLimits(), host, file, &failure)) << failure.ToUtf8();
    GS::UniString json;
    ASSERT_TRUE(ReadBcfFile(file, BcfLimits(), host, BcfSnapshotPlace(), &json, &failure)) << failure.ToUtf8();
    const nlohmann::json back = nlohmann::json::parse(json.ToUtf8())["topics"][0]["viewpoints"][0];
    // The cone goes through tangent and arctangent on the way out and back, so it is compared with
    // a tolerance, whereas the values below must return exactly.
    EXPECT_NEAR(back["cameraFactor"].get<double>(), 60.0, 1e-9);
    EXPECT_EQ(back["aspectRatio"], 2.0);
    EXPECT_EQ(back["location"], object["location"]);
    EXPECT_EQ(back["selectedGlobalIds"], object["selectedGlobalIds"]);
    EXPECT_EQ(back["visbilityExceptionGlobalIds"], object["visbilityExceptionGlobalIds"]);
    EXPECT_EQ(back["sections"], object["sections"]);
    EXPECT_EQ(back["snapshot"], object["snapshot"]);
}

TEST_F(BcfCurrentViewTest, ParallelViewTakesItsScaleFromTheHostsWindow)
{
    std::string xml;
    nlohmann::json object;
    std::string error;
    BcfHostView host;
    host.parallelScale = 20.0;  // pixels per metre: the 600 pixels high window shows 30 metres
    ASSERT_TRUE(Convert(ParallelView, Snapshot(800, 600), host, &xml, &object, &error)) << error;
    EXPECT_EQ(object["cameraType"], 1);
    // The scale is the height shown, 600 / 20 = 30 metres. The width would give 800 / 20 = 40, so
    // the value also tells which side was used.
    EXPECT_DOUBLE_EQ(object["viewToWorldScale"].get<double>(), 30.0);
    // Without the element query's answer nothing is known hidden: all is shown.
    EXPECT_EQ(object["visibility"], true);
    // The capture lacks this key altogether, and the object still carries an empty list for it.
    EXPECT_EQ(object["visbilityExceptionGlobalIds"], nlohmann::json::array());
    EXPECT_NE(xml.find("<ViewToWorldScale>30</ViewToWorldScale>"), std::string::npos) << xml;
}

TEST_F(BcfCurrentViewTest, ViewWithoutWhatAViewpointNeedsIsRefused)
{
    // One refused view: the text, the window scale the host reports, and a fragment that must
    // occur in the error message.
    struct Case {
        const char* description;
        const char* view;
        double parallelScale;
        const char* message;
    };
    // Each row is meant to fail for one reason, and the message fragment shows that it was this
    // one. The first row uses the same text that converts in the test above with a scale of 20, so
    // the missing scale alone makes the difference.
    const Case cases[] = {
        // The capture carries no zoom and the host gave no window scale.
        {"parallel without zoom", ParallelView, 0.0, "zoom cannot be told"},
        {"no JSON", "{\"cameraType\":", 0.0, "is no JSON text"},
        {"no camera", R"({"selectedGlobalIds":[],"sections":[]})", 0.0, "has no camera"},
        {"vector without z",
         R"({"cameraType":0,"location":{"x":0,"y":0},"direction":{"x":1,"y":0,"z":0},)"
         R"("up":{"x":0,"y":0,"z":1},"cameraFactor":60})",
         0.0, "viewpoint.location.z is missing"},
        {"component of no kind",
         R"({"cameraType":0,"location":{"x":0,"y":0,"z":0},"direction":{"x":1,"y":0,"z":0},)"
         R"("up":{"x":0,"y":0,"z":1},"cameraFactor":60,"selectedGlobalIds":[7]})",
         0.0, "selectedGlobalIds[0] is neither an IFC GlobalId text nor a component object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        BcfHostView host;
        host.parallelScale = c.parallelScale;
        std::string xml;
        nlohmann::json object;
        std::string error;
        // An empty location is enough here, since the messages expected are about the view; a
        // complaint about the picture instead would fail the next check.
        EXPECT_FALSE(Convert(c.view, IO::Location(), host, &xml, &object, &error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        // A refusal must leave no partial visualization info behind that a caller could take for a
        // result.
        EXPECT_TRUE(xml.empty());
    }
}

}  // namespace
