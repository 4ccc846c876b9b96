// The shared test house, a real export of the host application: every wall, slab, window and door
// opens, counted from the file's own text, with boxes where the house has them.
#include "Ifc/IfcReader.hpp"

#include "IfcTestSupport.hpp"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>

namespace {

using Emulator::Ifc::Box;
using Emulator::Ifc::Model;
using IfcTesting::BoxNear;

// GlobalIds of the file's instances of the entity, read with a regular expression, not with a reader.
std::set<std::string> GlobalIdsInText(const std::string& text, const std::string& entity)
{
    const std::regex instance("#[0-9]+= *" + entity + "\\('([0-9A-Za-z_$]{22})'");
    std::set<std::string> ids;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), instance); it != std::sregex_iterator(); ++it)
        ids.insert((*it)[1]);
    return ids;
}

class IfcFzkHouse : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = IfcTesting::FzkHousePath();
        if (path.empty())
            GTEST_SKIP() << "the shared test house ../shared/data/AC20-FZK-Haus.ifc is absent";
        std::string error;
        ASSERT_TRUE(Emulator::Ifc::ReadIfcFile(path, &model, &error, &report)) << error;
    }

    std::set<std::string> ReadIdsOfType(const std::string& type) const
    {
        std::set<std::string> ids;
        for (const Emulator::Ifc::Product& product : model.products) {
            if (Emulator::Ifc::ElementTypeForEntity(product.entity) == type)
                ids.insert(product.globalId);
        }
        return ids;
    }

    const Emulator::Ifc::Product* Named(const std::string& name) const
    {
        for (const Emulator::Ifc::Product& product : model.products) {
            if (product.name == name)
                return &product;
        }
        return nullptr;
    }

    std::string path;
    Model model;
    Emulator::Ifc::ReadReport report;
};

TEST_F(IfcFzkHouse, OpensWithAllItsWallsSlabsWindowsAndDoors)
{
    const std::string text = IfcTesting::ReadText(path);
    std::set<std::string> walls = GlobalIdsInText(text, "IFCWALL");
    for (const std::string& id : GlobalIdsInText(text, "IFCWALLSTANDARDCASE"))
        walls.insert(id);
    const std::set<std::string> slabs = GlobalIdsInText(text, "IFCSLAB");
    const std::set<std::string> windows = GlobalIdsInText(text, "IFCWINDOW");
    const std::set<std::string> doors = GlobalIdsInText(text, "IFCDOOR");
    ASSERT_EQ(walls.size(), 13u);
    ASSERT_EQ(slabs.size(), 4u);
    ASSERT_EQ(windows.size(), 11u);
    ASSERT_EQ(doors.size(), 5u);

    EXPECT_EQ(ReadIdsOfType("Wall"), walls);
    EXPECT_EQ(ReadIdsOfType("Slab"), slabs);
    EXPECT_EQ(ReadIdsOfType("Window"), windows);
    EXPECT_EQ(ReadIdsOfType("Door"), doors);
    // And the rest of its elements: spaces, the stair, rafters, beams and railings.
    EXPECT_EQ(ReadIdsOfType("Zone"), GlobalIdsInText(text, "IFCSPACE"));
    EXPECT_EQ(ReadIdsOfType("Stair"), GlobalIdsInText(text, "IFCSTAIR"));
    EXPECT_EQ(model.products.size(), 13u + 4 + 11 + 5 + 7 + 1 + 42 + 4 + 2);
    EXPECT_EQ(model.projectName, "Projekt-FZK-Haus");
    EXPECT_EQ(model.projectGlobalId, "0lY6P5Ur90TAQnnnI6wtnb");
}

TEST_F(IfcFzkHouse, GivesEveryElementASolidBoxInsideTheHouse)
{
    // The house stands on 12 m by 10 m; its roof ridge is below 8 m.
    const Box house{-1, -1, -1, 13, 11, 8};
    for (const Emulator::Ifc::Product& product : model.products) {
        ASSERT_TRUE(product.box.has_value()) << product.name;
        const Box& box = *product.box;
        EXPECT_LT(box.xMin, box.xMax) << product.name;
        EXPECT_LT(box.yMin, box.yMax) << product.name;
        EXPECT_LT(box.zMin, box.zMax) << product.name;
        EXPECT_TRUE(box.xMin >= house.xMin && box.yMin >= house.yMin && box.zMin >= house.zMin &&
                    box.xMax <= house.xMax && box.yMax <= house.yMax && box.zMax <= house.zMax)
            << product.name << " " << box;
    }
    // Known measures: the ground slab, an outer wall along y, and a window in the wall along x.
    ASSERT_NE(Named("Bodenplatte"), nullptr);
    EXPECT_TRUE(BoxNear(Named("Bodenplatte")->box, Box{0, 0, -0.2, 12, 10, 0}, 1e-4));
    ASSERT_NE(Named("Wand-Ext-ERDG-1"), nullptr);
    EXPECT_TRUE(BoxNear(Named("Wand-Ext-ERDG-1")->box, Box{0, 0, 0, 0.3, 10, 2.7}, 1e-4));
    ASSERT_NE(Named("EG-Fenster-4"), nullptr);
    const Box window = *Named("EG-Fenster-4")->box;
    EXPECT_NEAR(window.xMax - window.xMin, 2.0, 1e-3) << window;
    EXPECT_NEAR(window.zMin, 0.95, 1e-3) << window;
}

}  // namespace

namespace {

TEST_F(IfcFzkHouse, HasItsTwoStoreysAndEveryProductInItsStorey)
{
    ASSERT_EQ(model.storeys.size(), 2u);
    EXPECT_EQ(model.storeys[0].name, "Erdgeschoss");
    EXPECT_NEAR(model.storeys[0].elevation, 0.0, 1e-9);
    EXPECT_EQ(model.storeys[1].name, "Dachgeschoss");
    EXPECT_NEAR(model.storeys[1].elevation, 2.7, 1e-9);
    std::map<std::string, std::set<std::size_t>> storeysOfType;
    std::size_t inNone = 0;
    for (const Emulator::Ifc::Product& product : model.products) {
        if (product.storey)
            storeysOfType[product.entity].insert(*product.storey);
        else
            ++inNone;
    }
    EXPECT_EQ(inNone, 0u) << "every product is in a storey, directly, through its space or as a part";
    // The 42 rafters are the upper storey's; the ground floor's doors its own.
    EXPECT_EQ(storeysOfType["IfcMember"], std::set<std::size_t>{1});
    EXPECT_EQ(storeysOfType["IfcDoor"], std::set<std::size_t>{0});
    EXPECT_EQ(storeysOfType["IfcSpace"], (std::set<std::size_t>{0, 1}));
}

}  // namespace
