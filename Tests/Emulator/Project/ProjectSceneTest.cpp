// The project as the drawing engine's scene.
#include "HostFixture.hpp"
#include "Project/ProjectScene.hpp"

namespace {

// An element needs has3D to get a shape at all, while shownIn3D counts only under
// SceneElements::ShownIn3D, so "hidden" is in the first scene and gone from the second.
TEST(ProjectScene, HoldsTheElementsWith3DInformationAsLabelledBoxesInProjectOrder)
{
    Emulator::Project project;
    auto add = [&project](int n, const char* id, bool has3D, bool shownIn3D) {
        Emulator::Element element;
        element.guid = HostTesting::TestGuid(n);
        element.typeName = "Door";
        element.id = GS::UniString(id);
        element.has3D = has3D;
        element.shownIn3D = shownIn3D;
        // The number n shifts each box along x: n = 1 gives x from 1 to 2 and z from 0 to 3, the
        // values behind the xMin and zMax checks.
        element.box = {double(n), 0, 0, n + 1.0, 2, 3};
        project.elements.push_back(element);
    };
    // C3 BC is the UTF-8 form of ü, so the label checks also cover text outside ASCII.
    add(1, "D-01 \xC3\xBC", true, true);
    add(2, "no 3D", false, true);
    add(3, "hidden", true, false);

    const Drawing::Scene all = Emulator::ProjectScene(project, Emulator::SceneElements::All);
    ASSERT_EQ(all.shapes.size(), 2u) << "the element without 3D information has no box to draw";
    EXPECT_EQ(all.shapes[0].label, "D-01 \xC3\xBC");
    EXPECT_EQ(all.shapes[0].kind, "Door");
    EXPECT_EQ(all.shapes[0].xMin, 1.0);
    EXPECT_EQ(all.shapes[0].zMax, 3.0);
    EXPECT_EQ(all.shapes[1].label, "hidden");

    const Drawing::Scene shown = Emulator::ProjectScene(project, Emulator::SceneElements::ShownIn3D);
    ASSERT_EQ(shown.shapes.size(), 1u);
    EXPECT_EQ(shown.shapes[0].label, "D-01 \xC3\xBC");
}

}  // namespace
