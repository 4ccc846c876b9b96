// web-ifc, an IFC reader independent of IFC++, run by Node.js: it finds in a file the library
// wrote the same products, GlobalIds, names and boxes, and in the shared house the same products
// as the library's reader.
#include "Ifc/IfcReader.hpp"
#include "Ifc/IfcWriter.hpp"

#include "HostFixture.hpp"
#include "IfcTestSupport.hpp"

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

const std::string Tools = std::string(DORNAVEL_SOURCE_DIR) + "/Tests/Tools";

bool HasNode()
{
    return std::system("command -v node >/dev/null 2>&1") == 0;
}

std::string Quoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// web-ifc's products of the file, by GlobalId, spatial structure, openings, annotations and virtual
// elements left out as the library leaves them out.
std::map<std::string, Json> WebIfcProducts(const std::string& file, const HostTesting::TemporaryFolder& folder)
{
    const std::string output = folder / "web-ifc.json";
    const std::string errors = folder / "web-ifc.err";
    const std::string command = "node " + Quoted(Tools + "/web-ifc-products.js") + " " + Quoted(file) + " >" +
                                Quoted(output) + " 2>" + Quoted(errors);
    const int status = std::system(command.c_str());
    EXPECT_EQ(status, 0) << command << "\n" << IfcTesting::ReadText(errors);
    std::map<std::string, Json> products;
    if (status != 0)
        return products;
    const Json result = Json::parse(IfcTesting::ReadText(output));
    const std::set<std::string> notTaken = {"IfcSite",           "IfcBuilding",       "IfcBuildingStorey",
                                            "IfcOpeningElement", "IfcVirtualElement", "IfcAnnotation"};
    for (const Json& product : result["products"]) {
        if (notTaken.count(product["type"].get<std::string>()) == 0)
            products[product["globalId"].get<std::string>()] = product;
    }
    return products;
}

class IfcWebIfc : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!HasNode())
            GTEST_SKIP() << "Node.js (node) is not installed: the independent reader web-ifc cannot run";
        ASSERT_TRUE(std::filesystem::exists(Tools + "/node_modules/web-ifc"))
            << "web-ifc is not installed in Tests/Tools: run scripts/setup.sh (npm ci there)";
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

    const std::map<std::string, Json> found = WebIfcProducts(folder / "written.ifc", folder);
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
    const std::map<std::string, Json> found = WebIfcProducts(house, folder);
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
