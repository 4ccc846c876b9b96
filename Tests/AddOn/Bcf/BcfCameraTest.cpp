// BCF cameras as the host's: the field of view as the view cone across the window's larger side,
// the view-to-world scale as the parallel zoom of the restore, in BCF 3.0 (vertical angle and
// height with an aspect ratio) and BCF 2.1 (no aspect ratio: a square view).
#include "BcfTestSupport.hpp"

#include "HostFixture.hpp"

#include "Bcf/BcfCamera.hpp"
#include "Bcf/BcfJson.hpp"
#include "Bcf/BcfReader.hpp"

#include <nlohmann/json.hpp>

#include <cmath>
#include <sstream>

namespace {

using namespace BcfTesting;

constexpr double Pi = 3.14159265358979323846;

struct CameraCase {
    const char* description;
    const char* version;  // of the archive
    bool perspective;
    double value;         // FieldOfView or ViewToWorldScale
    double aspectRatio;   // 0: none written (BCF 2.1 has none)
    double cameraFactor;  // what the page's viewpoint object carries
};

// The model's centre lies 20 units below every camera; the host's perspective cone is 90 degrees,
// so the parallel restore shows 2·20·tan(45°) = 40 units per cameraFactor across the larger side.
const CameraCase CameraCases[] = {
    {"3.0, 60 degrees high at 16:9 is 91.49 wide", "3.0", true, 60.0, 16.0 / 9.0, 91.49284451967722},
    {"3.0, 45 degrees high at 2:1 is 79.28 wide", "3.0", true, 45.0, 2.0, 79.27854447551226},
    {"3.0, a square view: the height is the larger side", "3.0", true, 60.0, 1.0, 60.0},
    {"3.0, upright: the height is the larger side", "3.0", true, 60.0, 0.75, 60.0},
    {"2.1, the whole angle as it stands", "2.1", true, 60.0, 0.0, 60.0},
    {"2.1, another angle", "2.1", true, 29.5, 0.0, 29.5},
    {"3.0, 10 high at 3:2 is 15 wide: 15 / 40", "3.0", false, 10.0, 1.5, 0.375},
    {"3.0, upright, 10 high is the larger side", "3.0", false, 10.0, 0.5, 0.25},
    {"2.1, 10 across a square view", "2.1", false, 10.0, 0.0, 0.25},
    {"2.1, 60 across a square view", "2.1", false, 60.0, 0.0, 1.5},
};

std::string Number(double value)
{
    std::ostringstream text;
    text.precision(17);
    text << value;
    return text.str();
}

std::string CameraXml(const CameraCase& c)
{
    const char* element = c.perspective ? "PerspectiveCamera" : "OrthogonalCamera";
    std::string xml = std::string("<") + element +
                      "><CameraViewPoint><X>5</X><Y>6</Y><Z>27</Z></CameraViewPoint><CameraDirection><X>0</X><Y>0</Y>"
                      "<Z>-1</Z></CameraDirection><CameraUpVector><X>0</X><Y>1</Y><Z>0</Z></CameraUpVector>";
    xml += c.perspective ? "<FieldOfView>" + Number(c.value) + "</FieldOfView>"
                         : "<ViewToWorldScale>" + Number(c.value) + "</ViewToWorldScale>";
    if (c.aspectRatio > 0.0)
        xml += "<AspectRatio>" + Number(c.aspectRatio) + "</AspectRatio>";
    return xml + "</" + element + ">";
}

class BcfCameraTest : public HostTest {};

TEST_F(BcfCameraTest, FieldOfViewAndScaleBecomeTheHostsViewConeAndParallelZoom)
{
    BcfHostView view;
    view.modelCentre = {5, 6, 7};
    view.perspectiveViewCone = 90.0;
    const std::string viewpointGuid = "0a1b2c3d-0000-4000-8000-0000000000a1";
    for (const CameraCase& c : CameraCases) {
        SCOPED_TRACE(c.description);
        const std::string markup = Markup("0a1b2c3d-0000-4000-8000-000000000001",
                                          "<Viewpoints><ViewPoint Guid=\"" + viewpointGuid +
                                              "\"><Viewpoint>v.bcfv</Viewpoint></ViewPoint></Viewpoints>");
        const std::string visinfo = "<?xml version=\"1.0\"?><VisualizationInfo Guid=\"" + viewpointGuid + "\">" +
                                    CameraXml(c) + "</VisualizationInfo>";
        const std::string archiveBytes =
            MakeZip({{"bcf.version", std::string("<Version VersionId=\"") + c.version + "\"/>"},
                     {"0a1b2c3d-0000-4000-8000-000000000001/markup.bcf", markup},
                     {"0a1b2c3d-0000-4000-8000-000000000001/v.bcfv", visinfo}});
        BcfArchive archive;
        GS::UniString error;
        ASSERT_TRUE(ReadBcfArchive(archiveBytes, BcfLimits(), &archive, &error)) << error.ToUtf8();
        GS::UniString json;
        ASSERT_TRUE(TopicsJsonFromArchive(archive, view, BcfSnapshotPlace(), &json, &error));
        const nlohmann::json object = nlohmann::json::parse(json.ToUtf8())["topics"][0]["viewpoints"][0];
        EXPECT_EQ(object["cameraType"], c.perspective ? 0 : 1);
        EXPECT_NEAR(object["cameraFactor"].get<double>(), c.cameraFactor, 1e-9);
        if (!c.perspective) {
            // What the restore then shows across the larger side: the BCF view's extent there.
            const double shown = 2.0 * 20.0 * std::tan(90.0 * Pi / 360.0) * object["cameraFactor"].get<double>();
            EXPECT_NEAR(shown, c.value * std::max(c.aspectRatio, 1.0), 1e-9);
        }
        // And back: BCF 3.0's vertical angle and height from the host's values.
        const double aspect = c.aspectRatio > 0.0 ? c.aspectRatio : 1.0;
        if (c.perspective) {
            EXPECT_NEAR(FieldOfViewFromViewCone(c.cameraFactor, aspect), c.value, 1e-9);
        } else {
            EXPECT_NEAR(ViewToWorldScaleFromCameraFactor(c.cameraFactor, aspect, {5, 6, 27}, view), c.value, 1e-9);
        }
    }
}

TEST_F(BcfCameraTest, ParallelZoomCannotBeToldAtTheModelsCentreOrWithoutAViewCone)
{
    BcfHostView view;
    view.modelCentre = {1, 2, 3};
    // The restore divides by the distance to the centre: at the centre there is no zoom to tell.
    EXPECT_EQ(CameraFactorFromViewToWorldScale(10.0, 1.5, {1, 2, 3}, view), 0.0);
    EXPECT_EQ(ViewToWorldScaleFromCameraFactor(1.0, 1.5, {1, 2, 3}, view), 0.0);
    view.perspectiveViewCone = 0.0;
    EXPECT_EQ(CameraFactorFromViewToWorldScale(10.0, 1.5, {1, 2, 13}, view), 0.0);
}

}  // namespace
