// web-ifc, an IFC reader independent of IFC++, run by Node.js: it finds in a file the library
// wrote the same products, GlobalIds, names and boxes, and in the shared house the same products
// as the library's reader.
#include "Ifc/IfcReader.hpp"
#include "Ifc/IfcWriter.hpp"

#include "HostFixture.hpp"
#include "IfcTestSupport.hpp"
#include "WebIfcReader.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

namespace {

using Emulator::Ifc::Box;
using Emulator::Ifc::Model;
using IfcTesting::BoxNear;
using Json = nlohmann::json;

using WebIfcTesting::WebIfcProducts;

class IfcWebIfc : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string why;
        if (!WebIfcTesting::WebIfcAvailable(&why)) {
            // Without Node.js the test cannot run; with it, a missing web-ifc is a broken setup.
            if (std::system("command -v node >/dev/null 2>&1") != 0)
                GTEST_SKIP() << why;
            FAIL() << why;
        }
    }

    HostTesting::TemporaryFolder folder;
};

TEST_F(IfcWebIfc, FindsTheProductsGlobalIdsNamesAndBoxesTheLibraryWrote)
{
    Model written;
    written.projectName = "Independent";
    const char* const types[] = {"Wall", "Slab", "Column", "Beam", "Window", "Door", "Object", "Roof", "Zone", "Stair"};
    for (int i = 0; i < 30; ++i) {
        const double x = i * 2.5;
        written.products.push_back(
            IfcTesting::MakeProduct(IfcTesting::TestGlobalId(i), Emulator::Ifc::EntityForElementType(types[i % 10]),
                                    "P-" + std::to_string(i) +
                                        (i % 3 == 0 ? " gr\xC3\xBC\xC3\x9F"
                                                      "e 'x'"
                                                    : ""),
                                    Box{x, -1.5 * i, 0.25 * i, x + 0.5 + i * 0.1, -1.5 * i + 2, 0.25 * i + 3}));
    }
    std::string error;
    ASSERT_TRUE(Emulator::Ifc::WriteIfcFile(written, folder / "written.ifc", &error)) << error;

    const std::map<std::string, Json> found = WebIfcProducts(folder / "written.ifc", folder.Path());
    ASSERT_EQ(found.size(), written.products.size());
    for (const Emulator::Ifc::Product& product : written.products) {
        const auto it = found.find(product.globalId);
        ASSERT_NE(it, found.end()) << product.globalId;
        const Json& seen = it->second;
        EXPECT_EQ(seen["type"], product.entity) << product.globalId;
        EXPECT_EQ(seen["name"], product.name) << product.globalId;
        ASSERT_TRUE(seen["box"].is_array()) << product.globalId << ": web-ifc made no geometry";
        const Json& b = seen["box"];
        // web-ifc hands its vertices over in single precision.
        EXPECT_TRUE(BoxNear(Box{b[0], b[1], b[2], b[3], b[4], b[5]}, product.box, 1e-4)) << product.globalId;
    }
}

TEST_F(IfcWebIfc, FindsTheSameProductsInTheHouseAsTheLibrary)
{
    const std::string house = IfcTesting::FzkHousePath();
    if (house.empty())
        GTEST_SKIP() << "the shared test house ../shared/data/AC20-FZK-Haus.ifc is absent";
    Model model;
    std::string error;
    ASSERT_TRUE(Emulator::Ifc::ReadIfcFile(house, &model, &error)) << error;
    const std::map<std::string, Json> found = WebIfcProducts(house, folder.Path());
    std::set<std::string> ours;
    for (const Emulator::Ifc::Product& product : model.products) {
        ours.insert(product.globalId);
        const auto it = found.find(product.globalId);
        ASSERT_NE(it, found.end()) << product.globalId << " " << product.name;
        EXPECT_EQ(it->second["type"], product.entity) << product.globalId;
        EXPECT_EQ(it->second["name"], product.name) << product.globalId;
    }
    std::set<std::string> theirs;
    for (const auto& entry : found)
        theirs.insert(entry.first);
    EXPECT_EQ(ours, theirs);
}

}  // namespace
