// Reading files the library did not write: an IFC2x3 file in millimetres with the products it
// leaves out, files that are not IFC, are truncated, empty, or of another schema, entities that
// cannot be read, and references nested too deep to follow.
#include "Ifc/IfcReader.hpp"
#include "Ifc/IfcWriter.hpp"

#include "HostFixture.hpp"
#include "IfcTestFiles.hpp"
#include "IfcTestSupport.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace {

using Emulator::Ifc::Box;
using Emulator::Ifc::Model;
using IfcTesting::BoxNear;

// An IFC2x3 file as other programs write them: owner history, millimetres, a wall extruded from a
// rectangle profile placed in the storey, a door with a placement but no shape, an opening and an
// annotation (not products the host takes), and a proxy with neither placement nor shape.
const char Ifc2x3Millimetres[] = R"(ISO-10303-21;
HEADER;
FILE_DESCRIPTION(('ViewDefinition [CoordinationView_V2.0]'),'2;1');
FILE_NAME('house.ifc','2020-01-01T00:00:00',('someone'),('office'),'pre','app','');
FILE_SCHEMA(('IFC2X3'));
ENDSEC;
DATA;
/* owner history */
#1=IFCPERSON($,'N','N',$,$,$,$,$);
#2=IFCORGANIZATION($,'O',$,$,$);
#3=IFCPERSONANDORGANIZATION(#1,#2,$);
#4=IFCAPPLICATION(#2,'1','App','App');
#5=IFCOWNERHISTORY(#3,#4,$,.ADDED.,$,$,$,0);
#10=IFCSIUNIT(*,.LENGTHUNIT.,.MILLI.,.METRE.);
#11=IFCSIUNIT(*,.PLANEANGLEUNIT.,$,.RADIAN.);
#12=IFCUNITASSIGNMENT((#10,#11));
#20=IFCCARTESIANPOINT((0.,0.,0.));
#21=IFCDIRECTION((0.,0.,1.));
#22=IFCDIRECTION((1.,0.,0.));
#23=IFCAXIS2PLACEMENT3D(#20,#21,#22);
#24=IFCGEOMETRICREPRESENTATIONCONTEXT($,'Model',3,1.E-05,#23,$);
#30=IFCPROJECT('0YvctVUKr0kugbFTf53O9L',#5,'Stra\X2\00DF\X0\e ''7''',$,$,$,$,(#24),#12);
#31=IFCLOCALPLACEMENT($,#23);
#32=IFCSITE('2ZQ6uVqdnD$vuUVkNPSEux',#5,'Site',$,$,#31,$,$,.ELEMENT.,$,$,$,$,$);
#33=IFCLOCALPLACEMENT(#31,#23);
#34=IFCBUILDING('1dO$3bwmfFgwEuvPrHt6Ut',#5,'Building',$,$,#33,$,$,.ELEMENT.,$,$,$);
#35=IFCCARTESIANPOINT((0.,0.,500.));
#36=IFCAXIS2PLACEMENT3D(#35,$,$);
#37=IFCLOCALPLACEMENT(#33,#36);
#38=IFCBUILDINGSTOREY('0dO$3bwmfFgwEuvPrHt6Uv',#5,'EG',$,$,#37,$,$,.ELEMENT.,500.);
#40=IFCRELAGGREGATES('3nYHpWWGn0YxlbEXdpFt8j',#5,$,$,#30,(#32));
#41=IFCRELAGGREGATES('1r_YvnZYH0Gf3VvyIbVIqL',#5,$,$,#32,(#34));
#42=IFCRELAGGREGATES('0cUT$6ZeH1lfXjNuxTfs2R',#5,$,$,#34,(#38));
#50=IFCCARTESIANPOINT((1000.,2000.,0.));
#51=IFCAXIS2PLACEMENT3D(#50,$,$);
#52=IFCLOCALPLACEMENT(#37,#51);
#53=IFCCARTESIANPOINT((2000.,150.));
#54=IFCAXIS2PLACEMENT2D(#53,$);
#55=IFCRECTANGLEPROFILEDEF(.AREA.,$,#54,4000.,300.);
#56=IFCAXIS2PLACEMENT3D(#20,$,$);
#57=IFCEXTRUDEDAREASOLID(#55,#56,#21,2700.);
#58=IFCSHAPEREPRESENTATION(#24,'Body','SweptSolid',(#57));
#59=IFCPRODUCTDEFINITIONSHAPE($,$,(#58));
#60=IFCWALLSTANDARDCASE('1hOSvn6df7F8_7GcBWlRGQ',#5,'Au\X2\00DF\X0\enwand \X\E9',$,$,#52,#59,'tag');
#70=IFCCARTESIANPOINT((3000.,2000.,0.));
#71=IFCAXIS2PLACEMENT3D(#70,$,$);
#72=IFCLOCALPLACEMENT(#37,#71);
#73=IFCDOOR('2G6qeYzNH4Hwo6TvhBO1AE',#5,'T\X2\00FC\X0\r',$,$,#72,$,$,2100.,900.);
#80=IFCOPENINGELEMENT('0Pm0$TY7v5_fW4EgpCyhBJ',#5,'Opening',$,$,#72,$,$);
#81=IFCANNOTATION('3Gq2kXY6f4mx9Kqq6WCRuA',#5,'Text',$,$,$,$);
#82=IFCBUILDINGELEMENTPROXY('1cKCYzZ_D8PBUfqKOWJqdB',#5,$,$,$,$,$,$,$);
#90=IFCRELCONTAINEDINSPATIALSTRUCTURE('2fP4uHq4rB$B2aVSSmZlwU',#5,$,$,(#60,#73,#80,#81,#82),#38);
ENDSEC;
END-ISO-10303-21;
)";

// The wall's box follows from its chain of placements, in millimetres: the storey lifts it by 500,
// its own placement moves it to (1000, 2000), and the profile is centred at (2000, 150) with sides
// 4000 and 300. So x runs from 1000 + 2000 - 2000 = 1000 to 5000, y from 2000 to 2300, and z from
// 500 to 500 + 2700 = 3200, each divided by 1000 for metres.
TEST(IfcReader, ReadsIfc2x3InMillimetresAsMetresAndTakesOnlyElements)
{
    Model model;
    std::string error;
    Emulator::Ifc::ReadReport report;
    ASSERT_TRUE(Emulator::Ifc::ReadIfcText(Ifc2x3Millimetres, &model, &error, &report)) << error;
    EXPECT_EQ(report.schema, "IFC2X3");
    EXPECT_EQ(model.projectName, "Stra\xC3\x9F"
                                 "e '7'");
    EXPECT_EQ(model.projectGlobalId, "0YvctVUKr0kugbFTf53O9L");
    // The storey's relation #90 lists five instances; the opening and the annotation are left out,
    // and the wall, the door and the proxy keep the file's order, which the indexes below rely on.
    ASSERT_EQ(model.products.size(), 3u);

    EXPECT_EQ(model.products[0].globalId, "1hOSvn6df7F8_7GcBWlRGQ");
    EXPECT_EQ(model.products[0].entity, "IfcWallStandardCase");
    EXPECT_EQ(model.products[0].name, "Au\xC3\x9F"
                                      "enwand \xC3\xA9");
    // The storey lies 0.5 m up; the profile's centre is 2 m along and 0.15 m across the wall.
    EXPECT_TRUE(BoxNear(model.products[0].box, Box{1, 2, 0.5, 5, 2.3, 3.2}, 1e-6));

    EXPECT_EQ(model.products[1].entity, "IfcDoor");
    EXPECT_EQ(model.products[1].name, "T\xC3\xBCr");
    // With a placement but no shape the box shrinks to a point: (3000, 2000, 0) raised by the
    // storey's 500 gives minimum and maximum (3, 2, 0.5). The door's own 2100 and 900 do not widen
    // it.
    EXPECT_TRUE(BoxNear(model.products[1].box, Box{3, 2, 0.5, 3, 2, 0.5}, 1e-6)) << "the placement's point";

    EXPECT_EQ(model.products[2].entity, "IfcBuildingElementProxy");
    // An unset name ($) reads as an empty string, and without a placement there is not even a
    // point, so the box is absent rather than zero.
    EXPECT_EQ(model.products[2].name, "");
    EXPECT_FALSE(model.products[2].box.has_value());

    // The wall's body is a rectangle extruded upwards: its footprint is the rectangle, in metres.
    ASSERT_EQ(model.products[0].footprint.size(), 4u);
    // The extremes are compared, not the corners one by one, so the test does not depend on which
    // corner the outline starts at.
    double xMin = 1e9, xMax = -1e9, yMin = 1e9, yMax = -1e9;
    for (const Emulator::Ifc::Point2D& point : model.products[0].footprint) {
        xMin = std::min(xMin, point.x);
        xMax = std::max(xMax, point.x);
        yMin = std::min(yMin, point.y);
        yMax = std::max(yMax, point.y);
    }
    EXPECT_NEAR(xMin, 1, 1e-9);
    EXPECT_NEAR(xMax, 5, 1e-9);
    EXPECT_NEAR(yMin, 2, 1e-9);
    EXPECT_NEAR(yMax, 2.3, 1e-9);
    EXPECT_TRUE(model.products[1].footprint.empty()) << "no shape, no footprint";
}

// A complete file of the library's, to cut and change.
std::string WrittenFile(const HostTesting::TemporaryFolder& folder)
{
    Model model;
    model.projectName = "Cut";
    // The slabs lie one above another, number i from z = i to i + 0.2. They all have the same
    // name, so a search for the name finds the first slab; the GlobalId is what tells them apart.
    for (int i = 0; i < 20; ++i) {
        model.products.push_back(IfcTesting::MakeProduct(IfcTesting::TestGlobalId(i), "IfcSlab", "Slab 'x'",
                                                         Box{0, 0, double(i), 4, 4, i + 0.2}));
    }
    std::string error;
    EXPECT_TRUE(Emulator::Ifc::WriteIfcFile(model, folder / "whole.ifc", &error)) << error;
    return IfcTesting::ReadText(folder / "whole.ifc");
}

std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    // Only the first occurrence is changed. A text that is not found fails the test, and the
    // position is checked before replace(), which throws for npos.
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

struct BadFile {
    const char* why;
    std::string text;
    const char* error;  // a part of the reason given
};

TEST(IfcReader, RefusesFilesThatAreNotWholeIfcFilesWithTheReason)
{
    HostTesting::TemporaryFolder folder;
    const std::string whole = WrittenFile(folder);
    // The last ENDSEC; closes the data section, the first one the header. It has seven characters,
    // so the cut at dataEnd + 8 keeps it with its line end and loses just the closing line.
    const std::size_t dataEnd = whole.rfind("ENDSEC;");
    // The cut at aName + 4 keeps the opening quote and three letters, so the text ends with the
    // string still open.
    const std::size_t aName = whole.find("'Slab ''x'''");
    // The zip case gives its length of 8 because the string would otherwise stop at the first zero
    // byte. The cuts go through one valid file at different depths, so the reader meets the end in
    // the header, among the instances, in a string and after the data.
    const BadFile cases[] = {
        {"empty", "", "the file is empty"},
        {"only white space and a comment", "  \n\t/* nothing */\n", "the file is empty"},
        {"JSON", R"({"name": "Small House", "elements": []})", "not an IFC file"},
        {"a zip archive (ifcZIP)", std::string("PK\x03\x04\x14\0\0\0", 8) + "model.ifc", "not an IFC file"},
        {"the first line alone", "ISO-10303-21;\n", "truncated"},
        {"cut in the header", whole.substr(0, 60), "truncated"},
        {"cut at a tenth", whole.substr(0, whole.size() / 10), "truncated"},
        {"cut in half", whole.substr(0, whole.size() / 2), "truncated"},
        {"cut inside a string", whole.substr(0, aName + 4), "truncated"},
        {"cut after the data section", whole.substr(0, dataEnd + 8), "truncated"},
        {"cut before the last semicolon", whole.substr(0, whole.size() - 2), "truncated"},
        {"an unclosed comment", Replaced(whole, "DATA;\n", "DATA;\n/* open\n"), "truncated"},
        {"a later schema", Replaced(whole, "FILE_SCHEMA(('IFC4'))", "FILE_SCHEMA(('IFC4X3'))"),
         "unknown IFC schema \"IFC4X3\""},
        {"another STEP schema", Replaced(whole, "FILE_SCHEMA(('IFC4'))", "FILE_SCHEMA(('CONFIG_CONTROL_DESIGN'))"),
         "unknown IFC schema \"CONFIG_CONTROL_DESIGN\""},
        {"no schema", Replaced(whole, "FILE_SCHEMA(('IFC4'));\n", ""), "names no schema"},
        {"no data section", "ISO-10303-21;\nHEADER;\nFILE_SCHEMA(('IFC4'));\nENDSEC;\nEND-ISO-10303-21;\n",
         "no data section"},
        {"no project", Replaced(whole, "IFCPROJECT(", "IFCPROJECTLIBRARY("), "no IfcProject"},
    };
    for (const BadFile& c : cases) {
        Model model;
        // Each case starts from a marked model: a refused read must leave the caller's model as it
        // was, not half filled.
        model.projectName = "untouched";
        std::string error;
        EXPECT_FALSE(Emulator::Ifc::ReadIfcText(c.text, &model, &error)) << c.why;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.why << ": " << error;
        EXPECT_EQ(model.projectName, "untouched") << c.why;
    }
}

TEST(IfcReader, ReadsTheWholeFileAndNamesOneThatCannotBeOpened)
{
    HostTesting::TemporaryFolder folder;
    const std::string whole = WrittenFile(folder);
    Model model;
    std::string error;
    ASSERT_TRUE(Emulator::Ifc::ReadIfcText(whole, &model, &error)) << error;
    EXPECT_EQ(model.products.size(), 20u);
    EXPECT_EQ(model.products[19].name, "Slab 'x'");

    // As an editor on another system may leave it: a byte-order mark and CR LF line ends.
    std::string windows = "\xEF\xBB\xBF";
    for (char c : whole)
        windows += c == '\n' ? std::string("\r\n") : std::string(1, c);
    ASSERT_TRUE(Emulator::Ifc::ReadIfcText(windows, &model, &error)) << error;
    // The model still held 20 products from the read before, so 20 here also shows that a read
    // replaces the contents and does not add to them.
    EXPECT_EQ(model.products.size(), 20u);

    EXPECT_FALSE(Emulator::Ifc::ReadIfcFile(folder / "absent.ifc", &model, &error));
    EXPECT_NE(error.find("cannot open " + (folder / "absent.ifc")), std::string::npos) << error;
    // On some systems a folder can be opened like a file and only reading it fails, so it is
    // tested apart from the absent file.
    EXPECT_FALSE(Emulator::Ifc::ReadIfcFile(folder.Path(), &model, &error)) << "a folder";
}

struct UnreadableEntity {
    const char* why;
    std::string from;  // a part of the slab's line as written
    std::string to;
    const char* named;  // a part of the name in the report
};

// One entity that cannot be read is passed over and named; the file's other products are read.
TEST(IfcReader, PassesOverAnEntityItCannotReadAndNamesIt)
{
    HostTesting::TemporaryFolder folder;
    const std::string whole = WrittenFile(folder);
    // A slab from the middle: seven come before it and twelve after, so the test sees both that
    // earlier ones are kept and that reading goes on behind the broken one.
    const std::string slab = IfcTesting::TestGlobalId(7);
    const std::size_t at = whole.find("IFCSLAB('" + slab + "'");
    ASSERT_NE(at, std::string::npos);
    const std::size_t lineStart = whole.rfind('\n', at) + 1;
    const std::string id = whole.substr(lineStart, whole.find('=', lineStart) - lineStart);
    // One more than the line breaks before the slab's line, so lines count from 1. The edits below
    // come after lineStart and leave the number valid.
    const std::string line = std::to_string(std::count(whole.begin(), whole.begin() + long(lineStart), '\n') + 1);
    const std::string name = "'Slab ''x'''";
    // All twenty names are alike, so the search starts at this slab's GlobalId; from the start of
    // the file it would find slab 0.
    const std::size_t nameAt = whole.find(name, at);
    const UnreadableEntity cases[] = {
        // IFC++ takes the backslash and the quote for an escaped quote and reads on to the end.
        {"a string ending inside an escape", name, "'Slab \\X\\'", "ends inside an escape"},
        {"a string ending in \\S\\", name, "'\\S\\'", "ends inside an escape"},
        {"an instance without its equals sign", id + "= IFCSLAB", id + " IFCSLAB", "not an entity instance"},
        {"an entity the schema does not have", "= IFCSLAB('", "= IFCSLABX('", "IFCSLABX is no entity"},
    };
    for (const UnreadableEntity& c : cases) {
        std::string text = whole;
        const std::size_t from = c.from == name ? nameAt : text.find(c.from, lineStart);
        ASSERT_NE(from, std::string::npos) << c.why;
        text.replace(from, c.from.size(), c.to);
        Model model;
        std::string error;
        Emulator::Ifc::ReadReport report;
        ASSERT_TRUE(Emulator::Ifc::ReadIfcText(text, &model, &error, &report)) << c.why << ": " << error;
        EXPECT_EQ(model.products.size(), 19u) << c.why << ": every other slab is read";
        EXPECT_EQ(model.products.back().globalId, IfcTesting::TestGlobalId(19)) << c.why << ": up to the last";
        for (const Emulator::Ifc::Product& product : model.products)
            EXPECT_NE(product.globalId, slab) << c.why;
        // Exactly one entry, so the error does not spill over to the neighbours. It must begin
        // with the number and the line: rfind with position 0 can match only at the start.
        ASSERT_EQ(report.passedOver.size(), 1u) << c.why;
        EXPECT_EQ(report.passedOver[0].rfind(id + " at line " + line + ": ", 0), 0u)
            << c.why << ": " << report.passedOver[0];
        EXPECT_NE(report.passedOver[0].find(c.named), std::string::npos) << c.why << ": " << report.passedOver[0];
    }
}

TEST(IfcReader, RefusesAFileOfWhichNoEntityCanBeRead)
{
    const std::string text = "ISO-10303-21;\nHEADER;\nFILE_SCHEMA(('IFC4'));\nENDSEC;\nDATA;\n"
                             "#1 IFCPROJECT('0YvctVUKr0kugbFTf53O9L',$,'\\S\\',$,$,$,$,$,$);\n"
                             "#2=IFCWALL('1hOSvn6df7F8_7GcBWlRGQ',$,'\\X\\',$,$,$,$,$,$);\n"
                             "junk;\nENDSEC;\nEND-ISO-10303-21;\n";
    Model model;
    model.projectName = "untouched";
    std::string error;
    // One unreadable entity is passed over, but with none left the read fails, and the reason
    // given is this one and not the lack of an IfcProject.
    EXPECT_FALSE(Emulator::Ifc::ReadIfcText(text, &model, &error));
    EXPECT_NE(
        error.find(
            "no entity of the file can be read (3 passed over, the first #1 at line 6: it is not an entity instance"),
        std::string::npos)
        << error;
    EXPECT_EQ(model.projectName, "untouched");
}

// A chain of placements deeper than the reader follows is refused before IFC++ sees it (its
// placement conversion recurses once per link and would exhaust the stack); one well inside the
// bound is read, the product placed at the chain's end.
TEST(IfcReader, RefusesReferencesNestedDeeperThanItFollows)
{
    Model model;
    std::string error;
    Emulator::Ifc::ReadReport report;
    // A chain of 100000 placements counts as 100003 deep, since the instances around it lie on the
    // same path; the read within the bound shows the same difference of 3.
    EXPECT_FALSE(Emulator::Ifc::ReadIfcText(IfcTestFiles::DeepPlacementIfcText(100000), &model, &error, &report));
    EXPECT_NE(error.find("the file's references nest 100003 instances deep (from #9): the reader follows chains of "
                         "at most " +
                         std::to_string(Emulator::Ifc::MaxReferenceDepth)),
              std::string::npos)
        << error;

    // Ten below the bound leaves room for those three extra instances, so the whole path still
    // fits.
    const std::size_t within = Emulator::Ifc::MaxReferenceDepth - 10;
    ASSERT_TRUE(Emulator::Ifc::ReadIfcText(IfcTestFiles::DeepPlacementIfcText(within), &model, &error, &report))
        << error;
    EXPECT_EQ(report.referenceDepth, within + 3);
    ASSERT_EQ(model.products.size(), 1u);
    // Each link moves the product by 0.001 along x, so the expected point lies at the number of
    // links times 0.001; a link skipped or used twice would shift it by far more than the
    // tolerance of 1e-6.
    EXPECT_TRUE(BoxNear(model.products[0].box, Box{within * 0.001, 0, 0, within * 0.001, 0, 0}, 1e-6));
}

// IFC++'s geometry conversion keeps global state: reads on several threads wait for each other
// and each gets its own file's products.
TEST(IfcReader, ReadsOnSeveralThreadsAtOnce)
{
    HostTesting::TemporaryFolder folder;
    std::vector<std::string> paths;
    // The files hold 50, 100, 150 and 200 beams, and those of file n lie between x = n and n + 1.
    // The GlobalIds start alike in every file, so count and box are what would show products in
    // the wrong model.
    for (int file = 0; file < 4; ++file) {
        Model model;
        for (int i = 0; i < 50 * (file + 1); ++i) {
            model.products.push_back(IfcTesting::MakeProduct(IfcTesting::TestGlobalId(i), "IfcBeam", "",
                                                             Box{double(file), 0, 0, file + 1.0, 1, 1}));
        }
        paths.push_back(folder / ("f" + std::to_string(file) + ".ifc"));
        std::string error;
        ASSERT_TRUE(Emulator::Ifc::WriteIfcFile(model, paths.back(), &error)) << error;
    }
    // Sized before the threads start, so that each thread writes to its own elements and no vector
    // grows while others use it.
    std::vector<Model> read(paths.size());
    std::vector<std::string> errors(paths.size());
    std::vector<std::thread> threads;
    for (std::size_t file = 0; file < paths.size(); ++file) {
        // The index is captured by value because the loop changes it while the thread runs; the
        // vectors are shared by reference and outlive the threads, which are joined below.
        threads.emplace_back(
            [&, file] { EXPECT_TRUE(Emulator::Ifc::ReadIfcFile(paths[file], &read[file], &errors[file])); });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (std::size_t file = 0; file < paths.size(); ++file) {
        ASSERT_EQ(read[file].products.size(), 50 * (file + 1)) << errors[file];
        EXPECT_TRUE(BoxNear(read[file].products.back().box, Box{double(file), 0, 0, file + 1.0, 1, 1}, 1e-6));
    }
}

}  // namespace
