// buildingSMART's BCF test cases opened with "OpenBcfFile" and restored with
// "SelectBcfViewpoint" in the emulated host on the IFC models they refer to, opened with the
// host's IFC open: the host's camera, visibility, selection, colours and cutting planes checked
// against the case's values and what its README says a viewer must show. Skipped when the shared
// BCF material is absent.
#include "BcfHostFixture.hpp"

#include "Viewpoints/VectorFunctions.hpp"

#include <algorithm>
#include <cmath>

namespace {

using namespace BcfTesting;
using nlohmann::json;

constexpr double Pi = 3.14159265358979323846;

class BcfCaseRestoreTest : public BcfHostTest {
protected:
    void SetUp() override
    {
        BcfHostTest::SetUp();
        if (SharedBcfFolder().empty())
            GTEST_SKIP() << "the shared BCF material (" DORNAVEL_SHARED_DATA_DIR "/bcf) is absent";
        // A view the restore must replace: planes on, something selected and highlighted, a
        // floor plan in front.
        host.views.cutPlanesOn = true;
        API_3DCutShapeType plane;
        plane.pa = 1.0;
        plane.pd = 2.0;
        host.views.cutPlanes = {plane};
        host.views.frontWindow = APIWind_FloorPlanID;
    }

    // The case's first viewpoint object as "OpenBcfFile" answers it.
    json ViewpointOf(const std::string& caseName)
    {
        ChooseInFileDialog(CasePath(caseName));
        const json topics = CallJson("OpenBcfFile");
        EXPECT_FALSE(topics.contains("error")) << topics.dump();
        return topics.value("topics", json::array()).at(0).at("viewpoints").at(0);
    }

    // Restores the viewpoint object as the page does; the answer.
    json Restore(const json& viewpoint) { return CallJson("SelectBcfViewpoint", viewpoint.dump()); }

    // The case's visualization-info file, as it is in the archive.
    static std::string VisualizationInfoOf(const std::string& caseName)
    {
        for (const auto& [name, bytes] : UnZip(CaseArchive(caseName))) {
            if (name.size() > 5 && name.compare(name.size() - 5, 5, ".bcfv") == 0)
                return bytes;
        }
        return std::string();
    }

    std::vector<API_Guid> AllElementsBut(const std::vector<API_Guid>& left) const
    {
        std::vector<API_Guid> all;
        for (const Emulator::Element& element : host.model.GetProject().elements) {
            if (std::find(left.begin(), left.end(), element.guid) == left.end())
                all.push_back(element.guid);
        }
        return all;
    }

    void ExpectNoCutAndNoHighlight()
    {
        EXPECT_FALSE(host.views.cutPlanesOn) << "a viewpoint without clipping planes cuts nothing";
        EXPECT_TRUE(host.views.highlight.empty()) << "the cases colour nothing";
        EXPECT_EQ(host.views.frontWindow, APIWind_3DModelID);
    }
};

void ExpectOptions(const API_ModelViewOptions& options, bool zones, bool boundaries, bool openings)
{
    EXPECT_EQ(options.showZones, zones) << "spaces";
    EXPECT_EQ(options.showZoneBoundaries, boundaries) << "space boundaries";
    EXPECT_EQ(options.showOpenings, openings) << "openings";
}

TEST_F(BcfCaseRestoreTest, PerspectiveCameraStandsWhereTheCaseSaysWithAllButTheTwoSpacesShown)
{
    ASSERT_TRUE(OpenModels({"Architectural.ifc"}));
    const json answer = Restore(ViewpointOf("Perspective-camera"));
    EXPECT_EQ(answer, (json{{"restored", true}, {"notFound", json::array()}}));

    const API_PerspPars& persp = host.views.projection.u.persp;
    ASSERT_TRUE(host.views.projection.isPersp);
    EXPECT_DOUBLE_EQ(persp.pos.x, 17.774198017120362);
    EXPECT_DOUBLE_EQ(persp.pos.y, -28.595696754455595);
    EXPECT_DOUBLE_EQ(persp.cameraZ, 8.034313440322876);
    // The target one unit along the (unit) direction.
    const API_Coord3D direction = NormalizeVector({-0.43062978982925415, 0.8994858264923096, -0.07404891401529312});
    EXPECT_NEAR(persp.target.x - persp.pos.x, direction.x, 1e-12);
    EXPECT_NEAR(persp.target.y - persp.pos.y, direction.y, 1e-12);
    EXPECT_NEAR(persp.targetZ - persp.cameraZ, direction.z, 1e-12);
    // 29.39 degrees high in a 16:9 view: 50.0 degrees across its width, the host's view cone.
    EXPECT_NEAR(persp.viewCone, 2.0 * std::atan(16.0 / 9.0 * std::tan(29.39495760413827 * Pi / 360.0)) * 180.0 / Pi,
                1e-9);

    const std::vector<API_Guid> spaces = {ElementOf("1bbI761TbBCOoIa5Kt6PXt"), ElementOf("1m5wAJelDFdhn6qBdOGjos")};
    EXPECT_EQ(ShownIn3D(), AllElementsBut(spaces));
    EXPECT_EQ(ShownIn3D().size(), host.model.GetProject().elements.size() - 2);
    EXPECT_TRUE(host.model.GetSelection().empty());
    ExpectOptions(host.views.modelViewOptions, true, false, false);
    ExpectNoCutAndNoHighlight();
}

TEST_F(BcfCaseRestoreTest, TheVisualizationInfoTextRestoresTheSameViewAsItsObject)
{
    ASSERT_TRUE(OpenModels({"Architectural.ifc"}));
    for (const char* caseName : {"Perspective-camera", "Orthogonal-camera", "Single-visible-wall"}) {
        Restore(ViewpointOf(caseName));
        const json fromObject = HostView();
        host.views.Reset();
        EXPECT_EQ(CallJson("SelectBcfViewpoint", VisualizationInfoOf(caseName)),
                  (json{{"restored", true}, {"notFound", json::array()}}))
            << caseName;
        EXPECT_EQ(HostView(), fromObject) << caseName;
    }
}

TEST_F(BcfCaseRestoreTest, OrthogonalCameraLooksDownAndShowsTheCasesHeightAtItsAspectAcrossTheWindow)
{
    ASSERT_TRUE(OpenModels({"Architectural.ifc"}));
    Restore(ViewpointOf("Orthogonal-camera"));

    ASSERT_FALSE(host.views.projection.isPersp);
    // Rows: side (direction × up), up, direction.
    const double expected[12] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, -1, 0};
    for (int i = 0; i < 12; ++i)
        EXPECT_DOUBLE_EQ(host.views.projection.u.axono.tranmat.tmx[i], expected[i]) << "matrix value " << i;
    // The 800 pixels of the window's width show the view's 12.08 m height at its aspect 1.469.
    const API_3DWindowInfo& window = host.views.windowSettings;
    EXPECT_NEAR(800.0 / window.xScale, 12.079612252278443 * 1.4694783573806882, 1e-9);
    EXPECT_EQ(window.xScale, window.yScale);
    EXPECT_EQ(ShownIn3D().size(), host.model.GetProject().elements.size());
    ExpectOptions(host.views.modelViewOptions, false, false, false);
    ExpectNoCutAndNoHighlight();
}

TEST_F(BcfCaseRestoreTest, ComponentSelectionSelectsExactlyTheThreeComponentsOfBothModels)
{
    ASSERT_TRUE(OpenModels({"Architectural.ifc", "MEP.ifc"}));
    const json answer = Restore(ViewpointOf("Component-selection"));
    EXPECT_EQ(answer["notFound"], json::array());

    EXPECT_EQ(IfcGuidsOf(host.model.GetSelection()),
              (std::vector<std::string>{"0KkZ20so9BsO1d1hFcfLOl", "1XbKhGD91DvhOpYZbhzGTI", "3D9pjHJ0HCnggyepvsht8s"}));
    // All other components with their default settings: shown, uncoloured; the two spaces are
    // the viewpoint's exceptions.
    EXPECT_EQ(ShownIn3D(), AllElementsBut({ElementOf("1bbI761TbBCOoIa5Kt6PXt"), ElementOf("1m5wAJelDFdhn6qBdOGjos")}));
    EXPECT_FALSE(host.views.projection.isPersp);
    ExpectOptions(host.views.modelViewOptions, true, false, false);
    ExpectNoCutAndNoHighlight();
}

TEST_F(BcfCaseRestoreTest, ComponentOfAModelThatIsNotOpenIsNamedAndLeftOut)
{
    ASSERT_TRUE(OpenModels({"Architectural.ifc"}));
    const json answer = Restore(ViewpointOf("Component-selection"));
    EXPECT_EQ(answer["notFound"], (json{"3D9pjHJ0HCnggyepvsht8s"})) << "the duct is MEP.ifc's";
    EXPECT_EQ(IfcGuidsOf(host.model.GetSelection()),
              (std::vector<std::string>{"0KkZ20so9BsO1d1hFcfLOl", "1XbKhGD91DvhOpYZbhzGTI"}));
}

TEST_F(BcfCaseRestoreTest, SingleVisibleWallShowsOnlyTheWallAndSelectsNothing)
{
    ASSERT_TRUE(OpenModels({"Architectural.ifc"}));
    host.model.SetSelection({ElementOf("0KkZ20so9BsO1d1hFcfLOl")});
    Restore(ViewpointOf("Single-visible-wall"));

    const API_Guid wall = ElementOf("1XbKhGD91DvhOpYZbhzGTI");
    EXPECT_EQ(ShownIn3D(), std::vector<API_Guid>{wall});
    EXPECT_EQ(host.model.GetProject().Find(wall)->type, API_WallID);
    EXPECT_TRUE(host.model.GetSelection().empty());
    ExpectOptions(host.views.modelViewOptions, false, false, false);
    ExpectNoCutAndNoHighlight();
}

TEST_F(BcfCaseRestoreTest, SingleVisibleWallOnAModelWithoutTheWallShowsNothing)
{
    // BCF's default visibility is false: what its exceptions do not name stays hidden, also when
    // they name nothing of the open model.
    ASSERT_TRUE(OpenModels({"MEP.ifc"}));
    const json answer = Restore(ViewpointOf("Single-visible-wall"));
    EXPECT_EQ(answer["notFound"], (json{"1XbKhGD91DvhOpYZbhzGTI"}));
    EXPECT_TRUE(ShownIn3D().empty());
    EXPECT_FALSE(host.model.GetProject().elements.empty());
}

TEST_F(BcfCaseRestoreTest, ClippingPlaneKeepsTheStoreyBelowItAndRemovesWhatLiesAbove)
{
    ASSERT_TRUE(OpenModels({"Architectural.ifc"}));
    const json viewpoint = ViewpointOf("Clipping-plane-v2.0");
    Restore(viewpoint);

    // One plane, cutting the model horizontally at 7.665 m, its normal BCF's direction.
    ASSERT_TRUE(host.views.cutPlanesOn);
    ASSERT_EQ(host.views.cutPlanes.size(), 1u);
    const API_3DCutShapeType& plane = host.views.cutPlanes[0];
    EXPECT_EQ(plane.pa, 0.0);
    EXPECT_EQ(plane.pb, 0.0);
    EXPECT_EQ(plane.pc, 1.0);
    EXPECT_DOUBLE_EQ(plane.pd, 7.665119721718699);

    // The picture shows the top storey's walls cut from above: the host keeps what lies below the
    // plane, the side away from its direction, and the camera stands on the side removed.
    const double height = 7.665119721718699;
    int cutAway = 0;
    int cutThrough = 0;
    for (const Emulator::Element& element : host.model.GetProject().elements) {
        API_Box3D kept;
        const bool stays = host.views.KeptByCutPlanes(element.box, &kept);
        EXPECT_EQ(stays, element.box.zMin < height) << element.id.ToUtf8();
        if (!stays)
            ++cutAway;
        if (stays && element.box.zMax > height) {
            ++cutThrough;
            EXPECT_DOUBLE_EQ(kept.zMax, height) << element.id.ToUtf8();
            EXPECT_EQ(kept.zMin, element.box.zMin) << element.id.ToUtf8();
        }
    }
    EXPECT_GT(cutAway, 0) << "what stands above the plane";
    EXPECT_GT(cutThrough, 10) << "the storey's walls";
    ASSERT_TRUE(host.views.projection.isPersp);
    EXPECT_GT(host.views.projection.u.persp.cameraZ, height);
    EXPECT_LT(host.views.projection.u.persp.targetZ, host.views.projection.u.persp.cameraZ) << "looking down";
    // BCF 2.0's whole angle, as the host's view cone.
    EXPECT_EQ(host.views.projection.u.persp.viewCone, 60.0);
    EXPECT_EQ(ShownIn3D().size(), host.model.GetProject().elements.size());
    EXPECT_TRUE(host.model.GetSelection().empty());

    // The view captured again carries the same plane, and its snapshot leaves out what it removes.
    const json captured = CallJson("GetBcfViewpoint");
    ASSERT_FALSE(captured.contains("error")) << captured.dump();
    EXPECT_EQ(captured["viewpoint"]["sections"], viewpoint["sections"]);
    EXPECT_NE(captured["visualizationInfo"].get<std::string>().find(
                  "<Location><X>0</X><Y>0</Y><Z>7.665119721718699</Z></Location>"
                  "<Direction><X>0</X><Y>0</Y><Z>1</Z></Direction>"),
              std::string::npos)
        << captured["visualizationInfo"];
    ASSERT_FALSE(host.views.savedDrawings.empty());
    const std::vector<API_Guid>& drawn = host.views.savedDrawings.back().elements;
    for (const Emulator::Element& element : host.model.GetProject().elements) {
        if (!element.has3D)
            continue;
        const bool inPicture = std::find(drawn.begin(), drawn.end(), element.guid) != drawn.end();
        EXPECT_EQ(inPicture, element.box.zMin < height) << element.id.ToUtf8();
    }
}

}  // namespace
