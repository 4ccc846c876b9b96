// Files written by the library and read back by it: identities, entities, names and boxes come
// back; the element types map to entities and back; what the writer refuses leaves nothing behind.
#include "Ifc/IfcReader.hpp"
#include "Ifc/IfcWriter.hpp"
#include "Ifc/StepText.hpp"

#include "HostFixture.hpp"
#include "IfcTestSupport.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <regex>

namespace {

using Emulator::Ifc::Box;
using Emulator::Ifc::Model;
using Emulator::Ifc::Product;
using IfcTesting::BoxNear;
using IfcTesting::MakeProduct;
using IfcTesting::TestGlobalId;

// The order matters: the index also picks the name and the box in VariedModel, and the round trip
// looks for Wall at 0, Object at 6 and Zone at 8.
const char* const ElementTypes[] = {"Wall", "Slab",   "Column", "Beam", "Window",
                                    "Door", "Object", "Roof",   "Zone", "Stair"};

// Names that IFC++'s own string coding gets wrong, and boxes of every shape.
Model VariedModel()
{
    Model model;
    model.projectName = "Haus M\xC3\xBCller \xE2\x80\x94 'Nord' \\ 2";
    model.projectGlobalId = "2Jb$nH7cP8Ew0yFv_aBcDe";
    // The sixth name looks like an escape for the letter A and must come back as text, so its
    // backslashes cannot be written as they are. The second is split because the c of che would be
    // read as a digit of the hex escape before it.
    const std::string names[] = {
        "W-001",
        "Fenster f\xC3\xBCr die K\xC3\xBC"
        "che",
        "\xE7\xAA\x97\xE6\x88\xB7",                          // CJK
        "emoji \xF0\x9F\x98\x80 and clef \xF0\x9D\x84\x9E",  // beyond the Basic Multilingual Plane
        "it's a \"quote\" and a back\\slash",
        "\\X2\\0041\\X0\\ is text here",
        "",
        "tab\tand\nnewline",
        "''\\\\''",
        "@@",  // the writer's own placeholder for names
    };
    // The boxes include large coordinates with eighths of a metre, sides of less than a
    // millimetre, and boxes without volume, which still have to come back with the same minimum
    // and maximum.
    const Box boxes[] = {
        {0, 0, 0, 4, 0.3, 3},
        {-12.5, -3.25, -1, -2.5, 7.75, 0.2},
        {100000.125, 200000.5, 10, 100001.375, 200002, 13.5},
        {1, 2, 3, 1.001, 2.0005, 3.0002},
        {0, 0, 0, 5, 4, 0},  // flat: no volume to extrude
        {2, 2, 0, 2, 2, 3},  // a vertical line
        {7, 8, 9, 7, 8, 9},  // a point
        {0.1, 0.2, 0.3, 0.4, 0.5, 0.6},
        {-1, -1, -1, 1, 1, 1},
        {3, 3, 3, 4, 4, 4},
    };
    for (int i = 0; i < 10; ++i) {
        model.products.push_back(
            MakeProduct(TestGlobalId(i), Emulator::Ifc::EntityForElementType(ElementTypes[i]), names[i], boxes[i]));
    }
    // Beyond the ten types: a product without a box must come back without one, and an entity
    // given in upper case comes back as IfcFurniture.
    model.products.push_back(MakeProduct(TestGlobalId(10), "IfcMember", "no 3D", std::nullopt));
    model.products.push_back(MakeProduct(TestGlobalId(11), "IFCFURNITURE", "upper-case entity", Box{0, 0, 0, 1, 1, 1}));
    return model;
}

TEST(IfcRoundTrip, KeepsProjectAndEveryProductsIdentityEntityNameAndBox)
{
    HostTesting::TemporaryFolder folder;
    const Model written = VariedModel();
    std::string error;
    ASSERT_TRUE(Emulator::Ifc::WriteIfcFile(written, folder / "model.ifc", &error)) << error;

    Model read;
    Emulator::Ifc::ReadReport report;
    ASSERT_TRUE(Emulator::Ifc::ReadIfcFile(folder / "model.ifc", &read, &error, &report)) << error;
    EXPECT_EQ(report.schema, "IFC4");
    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(report.warnings.empty()) << "IFC++ about our own file: " << report.warnings.front();
    EXPECT_EQ(read.projectName, written.projectName);
    EXPECT_EQ(read.projectGlobalId, written.projectGlobalId);
    ASSERT_EQ(read.products.size(), written.products.size());
    // Products are compared by position, so their order is part of what must survive. The entity
    // is checked apart, since the upper-case one comes back spelled differently.
    for (std::size_t i = 0; i < written.products.size(); ++i) {
        const Product& w = written.products[i];
        const Product& r = read.products[i];
        EXPECT_EQ(r.globalId, w.globalId) << i;
        EXPECT_EQ(r.name, w.name) << i;
        EXPECT_TRUE(BoxNear(r.box, w.box, 1e-6)) << i << " " << w.name;
    }
    EXPECT_EQ(read.products[0].entity, "IfcWall");
    EXPECT_EQ(read.products[6].entity, "IfcBuildingElementProxy");
    EXPECT_EQ(read.products[8].entity, "IfcSpace");
    EXPECT_EQ(read.products[10].entity, "IfcMember");
    EXPECT_EQ(read.products[11].entity, "IfcFurniture");
    // Only the first ten: the mapping is not one to one beyond them, as IfcMember reads as Object,
    // the same as IfcBuildingElementProxy.
    for (std::size_t i = 0; i < 10; ++i)
        EXPECT_EQ(Emulator::Ifc::ElementTypeForEntity(read.products[i].entity), ElementTypes[i]);
}

TEST(IfcRoundTrip, ElementTypesMapToEntitiesAndBack)
{
    for (const char* type : ElementTypes) {
        const std::string entity = Emulator::Ifc::EntityForElementType(type);
        ASSERT_FALSE(entity.empty()) << type;
        EXPECT_EQ(Emulator::Ifc::ElementTypeForEntity(entity), type) << entity;
    }
    // A type without an entity gives an empty string, not a default entity, so a caller can tell
    // it from Object.
    EXPECT_EQ(Emulator::Ifc::EntityForElementType("Morph"), "");
    EXPECT_EQ(Emulator::Ifc::EntityForElementType("wall"), "");  // the project file's spelling only
    // Subtypes and other schemas' spellings read as the type; other elements are objects.
    EXPECT_EQ(Emulator::Ifc::ElementTypeForEntity("IfcWallStandardCase"), "Wall");
    EXPECT_EQ(Emulator::Ifc::ElementTypeForEntity("IFCSLABSTANDARDCASE"), "Slab");
    EXPECT_EQ(Emulator::Ifc::ElementTypeForEntity("IfcStairFlight"), "Stair");
    // The name begins with IfcSpace but the entity is no space, so comparing the start of the name
    // is not enough to find the type.
    EXPECT_EQ(Emulator::Ifc::ElementTypeForEntity("IfcSpaceHeater"), "Object");
    EXPECT_EQ(Emulator::Ifc::ElementTypeForEntity("IfcMember"), "Object");
}

TEST(IfcRoundTrip, ManyProductsAreContainedInSeveralRelations)
{
    HostTesting::TemporaryFolder folder;
    Model written;
    written.projectName = "Grid";
    // A grid of 50 by 50 at 5 m: i % 50 is the column and the whole-number division i / 50 the
    // row, so product 2499 stands at x = 245, y = 245. Every seventh from 0 is a space, 358 of
    // them, which leaves 2142 columns.
    for (int i = 0; i < 2500; ++i) {
        const double x = (i % 50) * 5.0;
        const double y = (i / 50) * 5.0;
        written.products.push_back(MakeProduct(TestGlobalId(i), i % 7 == 0 ? "IfcSpace" : "IfcColumn",
                                               "C-" + std::to_string(i), Box{x, y, 0, x + 0.4, y + 0.4, 3}));
    }
    std::string error;
    ASSERT_TRUE(Emulator::Ifc::WriteIfcFile(written, folder / "grid.ifc", &error)) << error;
    const std::string text = IfcTesting::ReadText(folder / "grid.ifc");
    const auto count = [&text](const std::string& pattern) {
        const std::regex expression(pattern);
        return std::distance(std::sregex_iterator(text.begin(), text.end(), expression), std::sregex_iterator());
    };
    // A relation per thousand products keeps the writer's memory small; spaces are aggregated.
    EXPECT_EQ(count("IFCRELCONTAINEDINSPATIALSTRUCTURE\\("), 3);
    // 358 spaces would fit in one relation of a thousand, so the three for spaces follow the
    // batches of all products: 1000, 1000 and 500.
    EXPECT_EQ(count("IFCRELAGGREGATES\\("), 3 + 3);

    Model read;
    ASSERT_TRUE(Emulator::Ifc::ReadIfcFile(folder / "grid.ifc", &read, &error)) << error;
    ASSERT_EQ(read.products.size(), written.products.size());
    for (std::size_t i = 0; i < read.products.size(); ++i) {
        ASSERT_EQ(read.products[i].globalId, written.products[i].globalId) << i;
        ASSERT_TRUE(BoxNear(read.products[i].box, written.products[i].box, 1e-6)) << i;
    }
}

TEST(IfcWriter, WritesAPlainAsciiStepFileWithDerivedUnitDimensions)
{
    HostTesting::TemporaryFolder folder;
    std::string error;
    ASSERT_TRUE(Emulator::Ifc::WriteIfcFile(VariedModel(), folder / "model.ifc", &error)) << error;
    const std::string text = IfcTesting::ReadText(folder / "model.ifc");
    EXPECT_EQ(text.rfind("ISO-10303-21;\nHEADER;\n", 0), 0u);
    EXPECT_NE(text.find("FILE_SCHEMA(('IFC4'));"), std::string::npos);
    EXPECT_NE(text.find("FILE_NAME('model.ifc',"), std::string::npos);
    // The star marks an attribute that is derived, here the unit's dimensions; a $ would say that
    // it has no value, and the check below makes sure none is written.
    EXPECT_NE(text.find("IFCSIUNIT(*,.LENGTHUNIT.,$,.METRE.)"), std::string::npos);
    EXPECT_EQ(text.find("IFCSIUNIT($"), std::string::npos);
    EXPECT_NE(text.find("'emoji \\X4\\0001F600\\X0\\ and clef \\X4\\0001D11E\\X0\\'"), std::string::npos);
    const std::string end = "ENDSEC;\nEND-ISO-10303-21;\n";
    EXPECT_EQ(text.substr(text.size() - end.size()), end);
    // A byte above 0x7F fails on either kind of char: a signed one is negative, an unsigned one
    // greater than 0x7E. The tab in one of the names may not appear raw either.
    for (char c : text)
        ASSERT_TRUE((c >= 0x20 && c <= 0x7E) || c == '\n') << int(c);

    std::string schema;
    long instances = 0;
    ASSERT_TRUE(Emulator::Ifc::ScanStepFile(
        text, &schema, [&instances](const Emulator::Ifc::StepInstance&) { ++instances; }, &error))
        << error;
    // The bound is loose, five instances for each of the 12 products: it shows that the scan went
    // on through the file without fixing how the writer builds a shape.
    EXPECT_GT(instances, 12 * 5);
}

TEST(IfcWriter, DerivesTheSameProjectIdentityFromTheSameName)
{
    HostTesting::TemporaryFolder folder;
    // The project's GlobalId is left empty, so the writer derives one, and it is read back from
    // the file. Each call writes over the same path, so two calls have only the name to agree on.
    auto projectIdOf = [&folder](const std::string& name) {
        Model model;
        model.projectName = name;
        std::string error;
        EXPECT_TRUE(Emulator::Ifc::WriteIfcFile(model, folder / "p.ifc", &error)) << error;
        Model read;
        EXPECT_TRUE(Emulator::Ifc::ReadIfcFile(folder / "p.ifc", &read, &error)) << error;
        EXPECT_TRUE(read.products.empty());
        EXPECT_TRUE(Emulator::Ifc::IsGlobalId(read.projectGlobalId)) << read.projectGlobalId;
        return read.projectGlobalId;
    };
    EXPECT_EQ(projectIdOf("Small House"), projectIdOf("Small House"));
    EXPECT_NE(projectIdOf("Small House"), projectIdOf("Small House 2"));
}

struct RefusedCase {
    const char* why;
    Product product;
    const char* error;  // a part of the reason given
};

TEST(IfcWriter, RefusesWhatIsNotAProduct)
{
    // Every less-than or greater-than comparison with NaN is false, so looking for a minimum above
    // its maximum does not find it; it needs a check of its own.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A GlobalId writes 128 bits in 22 characters of 6 bits, which is 132, so the first character
    // holds only 2 bits and goes from 0 to 3. The entity and box cases use TestGlobalId(1), valid
    // and not yet taken, so the reason can come only from what the case is about.
    const RefusedCase cases[] = {
        {"21 characters", MakeProduct("012345678901234567890", "IfcWall", "", std::nullopt), "not a GlobalId"},
        {"a character outside the alphabet", MakeProduct("012345678901234567890-", "IfcWall", "", std::nullopt),
         "not a GlobalId"},
        {"a first digit above 3", MakeProduct("4123456789012345678901", "IfcWall", "", std::nullopt), "not a GlobalId"},
        {"the first product's GlobalId again", MakeProduct(TestGlobalId(0), "IfcWall", "", std::nullopt),
         "already in the file"},
        {"an opening is not an element", MakeProduct(TestGlobalId(1), "IfcOpeningElement", "", std::nullopt),
         "not an IFC4 element entity"},
        {"a site is spatial structure", MakeProduct(TestGlobalId(1), "IfcSite", "", std::nullopt),
         "not an IFC4 element entity"},
        {"an abstract entity", MakeProduct(TestGlobalId(1), "IfcBuildingElement", "", std::nullopt),
         "not an IFC4 element entity"},
        {"no entity of IFC4", MakeProduct(TestGlobalId(1), "IfcWallish", "", std::nullopt),
         "not an IFC4 element entity"},
        {"no entity", MakeProduct(TestGlobalId(1), "", "", std::nullopt), "not an IFC4 element entity"},
        {"a minimum above its maximum", MakeProduct(TestGlobalId(1), "IfcWall", "", Box{0, 0, 1, 1, 1, 0}),
         "not a box"},
        {"not a number", MakeProduct(TestGlobalId(1), "IfcWall", "", Box{0, 0, 0, nan, 1, 1}), "not a box"},
    };
    for (const RefusedCase& c : cases) {
        // A new folder for each case, so that the count of files below starts from nothing but the
        // target.
        HostTesting::TemporaryFolder folder;
        const std::string target = folder / "model.ifc";
        IfcTesting::WriteText(target, "the previous file");
        Model model;
        // A valid product comes first, so the duplicate has something to repeat and the refusal
        // comes at the second product, not at the start.
        model.products.push_back(MakeProduct(TestGlobalId(0), "IfcWall", "first", Box{0, 0, 0, 1, 1, 1}));
        model.products.push_back(c.product);
        std::string error;
        EXPECT_FALSE(Emulator::Ifc::WriteIfcFile(model, target, &error)) << c.why;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.why << ": " << error;
        // Written in place, as the host's save: the refused file is the target itself, damaged,
        // and nothing is left beside it.
        EXPECT_NE(IfcTesting::ReadText(target), "the previous file") << c.why;
        EXPECT_EQ(
            std::distance(std::filesystem::directory_iterator(folder.Path()), std::filesystem::directory_iterator()), 1)
            << c.why << ": no other file is left";
    }
}

TEST(IfcWriter, RefusesAProjectGlobalIdThatIsNotOneAndAFolderThatIsNot)
{
    HostTesting::TemporaryFolder folder;
    Model model;
    model.projectGlobalId = "not a GlobalId";
    std::string error;
    EXPECT_FALSE(Emulator::Ifc::WriteIfcFile(model, folder / "p.ifc", &error));
    EXPECT_NE(error.find("is not a GlobalId"), std::string::npos) << error;
    // Unlike a refused product, which damages the target, a bad project GlobalId must leave no
    // file at all.
    EXPECT_FALSE(std::filesystem::exists(folder / "p.ifc"));

    // Emptied, so that the writer derives a valid one and only the missing folder can make it
    // fail; the writer does not create folders.
    model.projectGlobalId.clear();
    EXPECT_FALSE(Emulator::Ifc::WriteIfcFile(model, folder / "missing/p.ifc", &error));
    EXPECT_NE(error.find("cannot write " + (folder / "missing/p.ifc")), std::string::npos) << error;
}

}  // namespace
