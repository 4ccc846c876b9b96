// web-ifc, an IFC reader independent of IFC++, run by Node.js: it finds in a file the library
// wrote the same products, GlobalIds, names, boxes and property sets, and in the shared house the
// same products as the library's reader.
#include "Ifc/IfcReader.hpp"
#include "Ifc/IfcWriter.hpp"

#include "HostFixture.hpp"
#include "IfcTestSupport.hpp"
#include "WebIfcReader.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdint>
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

// Checks the library's IFC writer and reader against web-ifc. Two tests write a model into the
// fixture's folder and compare what web-ifc reports, keyed by GlobalId, with the products they
// wrote; the third has both readers read the shared house and compares the products found. SetUp
// runs before each test and decides whether web-ifc can be used, so the test bodies rely on it
// without asking again.
class IfcWebIfc : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string why;
        if (!WebIfcTesting::WebIfcAvailable(&why)) {
            // Without Node.js the test cannot run; with it, a missing web-ifc is a broken setup.
            if (std::system("command -v node >/dev/null 2>&1") != 0)
                GTEST_SKIP() << why;
            // A fatal failure in SetUp keeps gtest from running the test body, so no test goes on
            // without web-ifc.
            FAIL() << why;
        }
    }

    // gtest makes a new fixture object for each test, so each one has a folder of its own.
    HostTesting::TemporaryFolder folder;
};

TEST_F(IfcWebIfc, FindsTheProductsGlobalIdsNamesAndBoxesTheLibraryWrote)
{
    Model written;
    written.projectName = "Independent";
    // Ten types against a special name for every third product: 10 and 3 share no factor, so among
    // the thirty products each type gets the special name exactly once.
    const char* const types[] = {"Wall", "Slab", "Column", "Beam", "Window", "Door", "Object", "Roof", "Zone", "Stair"};
    for (int i = 0; i < 30; ++i) {
        // Each product has a box of its own, so mixed-up products or axes show. For i = 4 it is x
        // 10 to 10.9, y -6 to -4, z 1 to 4.
        const double x = i * 2.5;
        // The name literal is cut before the "e" because a hex escape takes in every hex digit
        // after it, and \x9Fe would be one character out of range.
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
    // With equal counts, finding each written GlobalId below also proves that web-ifc saw no
    // product beyond those written.
    ASSERT_EQ(found.size(), written.products.size());
    for (const Emulator::Ifc::Product& product : written.products) {
        const auto it = found.find(product.globalId);
        ASSERT_NE(it, found.end()) << product.globalId;
        const Json& seen = it->second;
        EXPECT_EQ(seen["type"], product.entity) << product.globalId;
        EXPECT_EQ(seen["name"], product.name) << product.globalId;
        // Must stop the test here: indexing a const JSON value that is no array throws.
        ASSERT_TRUE(seen["box"].is_array()) << product.globalId << ": web-ifc made no geometry";
        const Json& b = seen["box"];
        // web-ifc hands its vertices over in single precision.
        EXPECT_TRUE(BoxNear(Box{b[0], b[1], b[2], b[3], b[4], b[5]}, product.box, 1e-4)) << product.globalId;
    }
}

// An L-shaped footprint extruded over the box, and property sets of every kind the library
// writes, each value with its IFC type.
TEST_F(IfcWebIfc, FindsTheFootprintsAndPropertySetsTheLibraryWrote)
{
    using Emulator::Ifc::Property;
    using Emulator::Ifc::PropertyKind;
    Model written;
    written.projectName = "Properties";
    Emulator::Ifc::Product slab =
        IfcTesting::MakeProduct(IfcTesting::TestGlobalId(1), "IfcSlab", "L", Box{0, 0, -0.3, 6, 4, 0});
    // The outline spans the full box, 6 by 4, with the corner beyond (2, 1.5) left out: 6 * 1.5 +
    // 2 * 2.5 = 14 square units instead of 24. The last point does not repeat the first.
    slab.footprint = {{0, 0}, {6, 0}, {6, 1.5}, {2, 1.5}, {2, 4}, {0, 4}};
    slab.propertySets = {
        {"Pset_Values",
         {Property{"Label",
                   PropertyKind::SingleValue,
                   {"IfcLabel", std::string("gr\xC3\xBC\xC3\x9F"
                                            "e 'x'")}},
          Property{"Depth", PropertyKind::SingleValue, {"IfcPositiveLengthMeasure", 0.3}},
          Property{"Count", PropertyKind::SingleValue, {"IfcInteger", std::int64_t(7)}},
          Property{"Bearing", PropertyKind::SingleValue, {"IfcBoolean", true}}}},
        {"Pset_Kinds",
         {Property{"Listed", PropertyKind::ListValue, {"IfcReal", 2.5}},
          Property{"Enumerated", PropertyKind::EnumeratedValue, {"IfcLabel", std::string("REI 90")}},
          Property{"Bounded", PropertyKind::BoundedValue, {"IfcLengthMeasure", -1.25}}}},
    };
    written.products.push_back(slab);
    std::string error;
    ASSERT_TRUE(Emulator::Ifc::WriteIfcFile(written, folder / "properties.ifc", &error)) << error;

    // The box web-ifc reports is the same for the L and for a full rectangle, so the outline
    // itself is checked through the library's own reader.
    Model read;
    ASSERT_TRUE(Emulator::Ifc::ReadIfcFile(folder / "properties.ifc", &read, &error)) << error;
    ASSERT_EQ(read.products.size(), 1u);
    ASSERT_EQ(read.products[0].footprint.size(), slab.footprint.size()) << "the library reads the outline back";
    // Points are compared by index, so the reader must keep the starting corner and the direction
    // as well as the shape.
    for (std::size_t i = 0; i < slab.footprint.size(); ++i) {
        EXPECT_NEAR(read.products[0].footprint[i].x, slab.footprint[i].x, 1e-9) << i;
        EXPECT_NEAR(read.products[0].footprint[i].y, slab.footprint[i].y, 1e-9) << i;
    }

    const std::map<std::string, Json> found = WebIfcProducts(folder / "properties.ifc", folder.Path());
    ASSERT_EQ(found.count(slab.globalId), 1u);
    const Json& seen = found.at(slab.globalId);
    ASSERT_TRUE(seen["box"].is_array());
    const Json& b = seen["box"];
    EXPECT_TRUE(BoxNear(Box{b[0], b[1], b[2], b[3], b[4], b[5]}, slab.box, 1e-4));
    const Json expected = Json::parse(R"({
        "Pset_Values": {
            "Label": {"kind": "IfcPropertySingleValue", "type": "IFCLABEL", "value": "gr\u00fc\u00dfe 'x'"},
            "Depth": {"kind": "IfcPropertySingleValue", "type": "IFCPOSITIVELENGTHMEASURE", "value": 0.3},
            "Count": {"kind": "IfcPropertySingleValue", "type": "IFCINTEGER", "value": 7},
            "Bearing": {"kind": "IfcPropertySingleValue", "type": "IFCBOOLEAN", "value": true}},
        "Pset_Kinds": {
            "Listed": {"kind": "IfcPropertyListValue", "type": "IFCREAL", "value": 2.5},
            "Enumerated": {"kind": "IfcPropertyEnumeratedValue", "type": "IFCLABEL", "value": "REI 90"},
            "Bounded": {"kind": "IfcPropertyBoundedValue", "type": "IFCLENGTHMEASURE", "value": -1.25}}})");
    EXPECT_EQ(seen["propertySets"], expected) << seen["propertySets"].dump(1);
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
    // The loop above proves that web-ifc has each product of the library; comparing the two sets
    // adds the other direction, that web-ifc has none the library missed.
    std::set<std::string> theirs;
    for (const auto& entry : found)
        theirs.insert(entry.first);
    EXPECT_EQ(ours, theirs);
}

}  // namespace
