// A viewpoint restored from the reference web app in real Chromium: the page object crosses the
// bridge with its integers, numbers, booleans and nulls, and the host's 3D view follows it.
#include "EndToEndSupport.hpp"

namespace {

using nlohmann::json;

TEST_F(EndToEndTest, PageViewpointObjectRestoresTheHostsView)
{
    AddElements(4);
    const std::vector<Emulator::Element> elements = host.model.GetProject().elements;
    auto ifc = [&](int index) { return Emulator::IfcGuidFromGuid(elements[std::size_t(index)].guid); };
    OpenPalette();
    ASSERT_FALSE(HasFatalFailure());

    // Everything shown but the second element; the fourth selected; one plane; perspective camera.
    const std::string viewpoint = R"({
        cameraType: 0,
        location: {x: 1, y: -10, z: 1.5},
        direction: {x: 0, y: 2, z: 0},
        up: {x: 0, y: 0, z: 1},
        cameraFactor: 45,
        visibility: true,
        selectedGlobalIds: [')" + ifc(3) +
                                  R"(', ''],
        visbilityExceptionGlobalIds: [')" +
                                  ifc(1) + R"('],
        sections: [{location: {x: 0, y: 0, z: 2.5}, normal: {x: 0, y: 0, z: 4}}],
        imageId: 'kept'
    })";
    EXPECT_EQ(Eval("DORNAPI.SelectViewpoint(" + viewpoint + ")"), json(true));

    const API_PerspPars& camera = host.views.projection.u.persp;
    EXPECT_TRUE(host.views.projection.isPersp);
    EXPECT_EQ(camera.viewCone, 45.0);
    EXPECT_EQ(camera.pos.x, 1.0);
    EXPECT_EQ(camera.pos.y, -10.0);
    EXPECT_EQ(camera.cameraZ, 1.5);
    EXPECT_EQ(camera.target.x, 1.0);
    EXPECT_EQ(camera.target.y, -9.0) << "location + the normalised direction";
    EXPECT_EQ(camera.targetZ, 1.5);
    std::vector<bool> shown;
    for (const Emulator::Element& element : host.model.GetProject().elements)
        shown.push_back(element.shownIn3D);
    EXPECT_EQ(shown, (std::vector<bool>{true, false, true, true}));
    EXPECT_EQ(host.model.GetSelection(), std::vector<API_Guid>{elements[3].guid});
    EXPECT_TRUE(host.views.cutPlanesOn);
    ASSERT_EQ(host.views.cutPlanes.size(), 1u);
    EXPECT_EQ(host.views.cutPlanes[0].pc, 1.0);
    EXPECT_EQ(host.views.cutPlanes[0].pd, 2.5);
    EXPECT_EQ(host.views.frontWindow, APIWind_3DModelID);

    // A page null where a value belongs: the object is refused and the view stays as it is.
    host.views.frontWindow = APIWind_FloorPlanID;
    const std::string refused = R"({cameraType: 1, location: {x: 0, y: 0, z: 0}, direction: {x: 0, y: 1, z: 0},
        up: {x: 0, y: 0, z: 1}, cameraFactor: 1, visibility: false, selectedGlobalIds: [],
        visbilityExceptionGlobalIds: [], sections: null})";
    EXPECT_EQ(Eval("DORNAPI.SelectViewpoint(" + refused + ")"), json(false));
    EXPECT_TRUE(host.views.projection.isPersp);
    EXPECT_EQ(host.model.GetSelection(), std::vector<API_Guid>{elements[3].guid});
    EXPECT_EQ(host.views.frontWindow, APIWind_FloorPlanID);

    // The page's own viewpoint flow: before a snapshot upload the capture answers the empty text.
    EXPECT_EQ(Eval("DornavelViewpoints.capture()"), json(""));
}

}  // namespace
