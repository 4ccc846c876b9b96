// The 2D windows show what the host's show: the floor plan of the current storey cut above its
// level, the section along the project's line; read from what the host notes of each saved plan.
#include "DrawingTestSupport.hpp"
#include "HostFixture.hpp"

#include <map>
#include <string>

namespace {

class PlanStoreysTest : public HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        Emulator::Project& project = host.model.GetProject();
        project.storeys = {{GS::UniString("Ground Floor"), 0.0}, {GS::UniString("First Floor"), 3.0}};
        // Storeys by their heights, except where an element names its own.
        AddElement(1, "ground wall").box = API_Box3D{0, 0, 0, 10, 0.3, 2.75};
        AddElement(2, "ground slab", API_SlabID).box = API_Box3D{0, 0, -0.3, 10, 8, 0};
        AddElement(3, "first floor slab", API_SlabID).box = API_Box3D{0, 0, 2.75, 10, 8, 3};
        AddElement(4, "upper wall").box = API_Box3D{0, 7.7, 3, 10, 8, 5.75};
        AddElement(5, "roof", API_RoofID).box = API_Box3D{-0.5, -0.5, 5.75, 10.5, 8.5, 8};
        Emulator::Element& column = AddElement(6, "tall column", API_ColumnID);
        column.box = API_Box3D{4.8, 3.8, 0, 5.2, 4.2, 6};
        column.storey = 0;
        AddElement(7, "table", API_ObjectID).box = API_Box3D{1, 5, 0, 2.6, 6, 0.8};
        // Named to the upper storey, though its box starts lower.
        Emulator::Element& stair = AddElement(8, "upper stair", API_StairID);
        stair.box = API_Box3D{6, 4, 2.9, 7, 6, 5};
        stair.storey = 1;
        host.views.planWindowWidth = 640;
        host.views.planWindowHeight = 480;
    }

    // Saves the front window as the add-on does and answers the role of each element drawn, by ID.
    std::map<std::string, std::string> SavedRoles()
    {
        const std::string path = tempRoot->Path() + "/plan.png";
        IO::Location file{GS::UniString(path)};
        API_FileSavePars pars;
        pars.fileTypeID = APIFType_PNGFile;
        pars.file = &file;
        API_SavePars_Picture picture;
        picture.colorDepth = APIColorDepth_TC32;
        picture.view2D = true;
        picture.crop = true;
        picture.keepSelectionHighlight = true;
        EXPECT_EQ(ACAPI_Automate(APIDo_SaveID, &pars, &picture), NoError);
        std::map<std::string, std::string> roles;
        if (host.views.savedDrawings.empty())
            return roles;
        const Emulator::SavedDrawing& saved = host.views.savedDrawings.back();
        for (const Drawing::DrawnShape& shape : saved.drawn.shapes) {
            const Emulator::Element* element = host.model.GetProject().Find(saved.elements.at(shape.shape));
            std::string& role = roles[element->id.ToUtf8()];
            role += role.empty() ? Drawing::RoleName(shape.role) : std::string("+") + Drawing::RoleName(shape.role);
        }
        return roles;
    }
};

TEST_F(PlanStoreysTest, TheFloorPlanShowsTheCurrentStoreyCutAboveItsLevelAndNothingAboveIt)
{
    const struct Case {
        Int32 storey;
        std::map<std::string, std::string> roles;
    } cases[] = {
        {0, {{"ground wall", "cut"}, {"ground slab", "below"}, {"tall column", "cut"}, {"table", "below"}}},
        // Cut at 4.1 m: the floor slab below, the ground storey's tall column reaching through.
        {1, {{"upper wall", "cut"}, {"first floor slab", "below"}, {"tall column", "cut"}, {"upper stair", "cut"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("storey " + std::to_string(c.storey));
        host.views.frontWindow = APIWind_FloorPlanID;
        host.views.currentStorey = c.storey;
        EXPECT_EQ(SavedRoles(), c.roles);
        EXPECT_EQ(host.views.savedDrawings.back().storey, c.storey);
    }
}

TEST_F(PlanStoreysTest, TheSectionCutsAlongTheProjectsLine)
{
    host.views.frontWindow = APIWind_SectionID;
    // From west to east at y = 4, looking north: the column is cut, the upper wall lies beyond,
    // the ground wall (y < 0.3) behind the viewer.
    host.model.GetProject().section = Emulator::SectionMarker{API_Coord{-1, 4}, API_Coord{11, 4}};
    const std::map<std::string, std::string> roles = SavedRoles();
    EXPECT_EQ(roles.count("ground wall"), 0u);
    EXPECT_EQ(roles.at("tall column"), "cut");
    EXPECT_EQ(roles.at("ground slab"), "cut");
    EXPECT_EQ(roles.at("roof"), "cut");
    EXPECT_EQ(roles.at("upper wall"), "beyond");
    EXPECT_EQ(roles.at("table"), "beyond");

    // A line along x = 5.5, looking west: the table (x 1..2.6) beyond, the stair (x 6..7) behind.
    host.model.GetProject().section = Emulator::SectionMarker{API_Coord{5.5, -1}, API_Coord{5.5, 9}};
    const std::map<std::string, std::string> across = SavedRoles();
    EXPECT_EQ(across.at("table"), "beyond");
    EXPECT_EQ(across.count("upper stair"), 0u);
    EXPECT_EQ(across.at("ground wall"), "cut");
}

TEST_F(PlanStoreysTest, SavedPlansPlaceLabelsThatNeitherOverlapNorLeaveThePicture)
{
    // Many elements with long names on one storey.
    for (int n = 0; n < 200; ++n)
        AddElement(100 + n, "Stahlbetonstütze Erdgeschoss Achse " + std::to_string(n), API_ColumnID).box = API_Box3D{
            double(n % 20) * 0.5, double(n / 20) * 0.8, 0, double(n % 20) * 0.5 + 0.2, double(n / 20) * 0.8 + 0.2, 3};
    host.views.frontWindow = APIWind_FloorPlanID;
    SavedRoles();
    ASSERT_FALSE(host.views.savedDrawings.empty());
    const Drawing::DrawnView& drawn = host.views.savedDrawings.back().drawn;
    ASSERT_FALSE(drawn.labels.empty());
    for (std::size_t i = 0; i < drawn.labels.size(); ++i) {
        const Drawing::PlacedLabel& a = drawn.labels[i];
        EXPECT_GE(a.left, 0.0);
        EXPECT_GE(a.top, 0.0);
        EXPECT_LE(a.left + a.width, 640.0) << a.text;
        EXPECT_LE(a.top + a.height, 480.0) << a.text;
        for (std::size_t k = i + 1; k < drawn.labels.size(); ++k) {
            const Drawing::PlacedLabel& b = drawn.labels[k];
            ASSERT_FALSE(a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height &&
                         b.top < a.top + a.height)
                << a.text << " and " << b.text;
        }
    }
    EXPECT_GT(drawn.labelsLeftOut, 0u) << "what finds no room is left out";
}

TEST_F(PlanStoreysTest, AProjectOpensOnItsCurrentStoreyOrTheGroundStorey)
{
    const struct Case {
        const char* members;
        Int32 storey;
    } cases[] = {
        {R"("storeys": [{"name": "Basement", "level": -3}, {"name": "Ground", "level": 0}, {"name": "Roof", "level": 3}])",
         1},
        {R"("storeys": [{"name": "Basement", "level": -3}, {"name": "Ground", "level": 0}], "currentStorey": 0)", 0},
        {R"("storeys": [{"name": "Upper", "level": 4}, {"name": "Top", "level": 8}])", 0},
        {R"("currentStorey": 0)", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.members);
        const std::string path = tempRoot->Path() + "/storeys.json";
        DrawingTesting::WriteFile(path, std::string(R"({"name": "S", "untitled": false, "elements": [], )") +
                                            c.members + "}");
        host.views.currentStorey = 5;
        std::string error;
        ASSERT_TRUE(host.OpenProject(path, &error)) << error;
        EXPECT_EQ(host.views.currentStorey, c.storey);
    }
}

}  // namespace
