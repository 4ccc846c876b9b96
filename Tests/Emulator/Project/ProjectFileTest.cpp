// The project file: every fault is refused with a message that names it, what is written reads
// back as the same project, and the generator is deterministic.
#include "Emulator.hpp"
#include "HostFixture.hpp"
#include "Project/FileInput.hpp"
#include "Text/NestingLimit.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <variant>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One valid element, to be spliced into project texts.
const std::string Wall = R"({"guid": "6158E32F-7FD2-4CEF-93FD-D29DD78439C4", "type": "Wall", "id": "W-001"})";

// Puts elements into an otherwise valid project, so that a fault in them is the only one. The text
// is pasted in as it stands: the caller supplies the commas between elements. The result ends with
// the project's closing brace, which other tests cut off to add a member.
std::string ProjectWith(const std::string& elements)
{
    return R"({"name": "P", "untitled": false, "elements": [)" + elements + "]}";
}

// Appends members to a valid wall. They follow a comma, so the text must hold at least one member
// and must not end in a comma, or the result is no JSON and fails for the wrong reason.
std::string ElementWith(const std::string& members)
{
    return ProjectWith(R"({"guid": "6158E32F-7FD2-4CEF-93FD-D29DD78439C4", "type": "Wall", "id": "W-001", )" + members +
                       "}");
}

// A project with a member the reader ignores, holding `depth` arrays inside one another.
std::string NestedMember(int depth)
{
    // The brackets are balanced, so the text is valid JSON at any depth and can be refused only
    // for its nesting; depth 2 gives "extra": [[]].
    return R"({"name": "P", "untitled": false, "elements": [], "extra": )" + std::string(std::size_t(depth), '[') +
           std::string(std::size_t(depth), ']') + "}";
}

TEST(ProjectFile, RefusesFaultyTextsWithAMessageNamingTheFault)
{
    struct Case {
        const char* description;
        std::string text;
        std::string expectedError;  // a part of the message
    };
    // Elements are counted from 0, so the text after the valid wall is reported as element 1, and
    // a duplicate is reported where it occurs the second time. GUIDs are compared as values, which
    // makes the lower-case copy a duplicate. The range of a double ends near 1.8e308; -2e308
    // stands in a member the reader ignores, so numbers are checked there too.
    const Case cases[] = {
        {"not JSON", "{\"name\": ", "not JSON"},
        {"an array at the top", "[]", "project: must be an object"},
        {"no name", R"({"untitled": true, "elements": []})", "\"name\" is missing"},
        {"no untitled flag", R"({"name": "P", "elements": []})", "\"untitled\" is missing"},
        {"no element list", R"({"name": "P", "untitled": true})", "\"elements\" is missing"},
        {"a number as name", R"({"name": 3, "untitled": true, "elements": []})", "\"name\" must be a text, not number"},
        {"a text as untitled flag", R"({"name": "P", "untitled": "no", "elements": []})",
         "\"untitled\" must be true or false"},
        {"an object as element list", R"({"name": "P", "untitled": true, "elements": {}})",
         "\"elements\" must be an array"},
        {"an element that is a text", ProjectWith(Wall + R"(, "wall")"), "element 1: must be an object"},
        {"an element without guid", ProjectWith(R"({"type": "Wall", "id": ""})"),
         "element 0: member \"guid\" is missing"},
        {"an element without type", ProjectWith(R"({"guid": "6158E32F-7FD2-4CEF-93FD-D29DD78439C4", "id": ""})"),
         "element 0: member \"type\" is missing"},
        {"an element without id", ProjectWith(R"({"guid": "6158E32F-7FD2-4CEF-93FD-D29DD78439C4", "type": "Wall"})"),
         "element 0: member \"id\" is missing"},
        {"a GUID without hyphens",
         ProjectWith(R"({"guid": "6158E32F7FD24CEF93FDD29DD78439C4", "type": "Wall", "id": ""})"),
         "not an 8-4-4-4-12 GUID text"},
        {"a GUID with a letter that is no hex digit",
         ProjectWith(R"({"guid": "6158E32F-7FD2-4CEF-93FD-D29DD78439CG", "type": "Wall", "id": ""})"),
         "not an 8-4-4-4-12 GUID text"},
        {"a GUID in braces",
         ProjectWith(R"({"guid": "{6158E32F-7FD2-4CEF-93FD-D29DD78439C4}", "type": "Wall", "id": ""})"),
         "not an 8-4-4-4-12 GUID text"},
        {"the null GUID", ProjectWith(R"({"guid": "00000000-0000-0000-0000-000000000000", "type": "Wall", "id": ""})"),
         "null GUID"},
        {"an unknown type",
         ProjectWith(R"({"guid": "6158E32F-7FD2-4CEF-93FD-D29DD78439C4", "type": "Chimney", "id": ""})"),
         "unknown element type \"Chimney\""},
        {"a type in lower case",
         ProjectWith(R"({"guid": "6158E32F-7FD2-4CEF-93FD-D29DD78439C4", "type": "wall", "id": ""})"),
         "unknown element type \"wall\""},
        {"a number as id", ProjectWith(R"({"guid": "6158E32F-7FD2-4CEF-93FD-D29DD78439C4", "type": "Wall", "id": 1})"),
         "\"id\" must be a text"},
        {"an IFC GUID of 21 characters", ElementWith(R"("externalIfcGuid": "34aRU0nYBjKVNOvhZ1jn8")"),
         "\"externalIfcGuid\" is not a 22-character IFC GUID"},
        {"an IFC GUID starting above 3", ElementWith(R"("externalIfcGuid": "44aRU0nYBjKVNOvhZ1jn8d")"),
         "\"externalIfcGuid\" is not a 22-character IFC GUID"},
        {"a box of five numbers", ElementWith(R"("box": [0, 0, 0, 1, 1])"), "\"box\" must hold 6 numbers"},
        {"a box with a text", ElementWith(R"("box": [0, 0, 0, 1, "1", 1])"), "\"box\" item 4 must be a number"},
        {"a box turned inside out", ElementWith(R"("box": [0, 0, 2, 1, 1, 1])"), "minimum above its maximum"},
        {"a box that is an object", ElementWith(R"("box": {"xMin": 0})"), "\"box\" must be an array"},
        {"a number as shown-in-3D flag", ElementWith(R"("shownIn3D": 1)"), "\"shownIn3D\" must be true or false"},
        {"the same GUID twice", ProjectWith(Wall + ", " + Wall),
         "element 1: duplicate guid 6158E32F-7FD2-4CEF-93FD-D29DD78439C4"},
        {"the same GUID twice in different cases",
         ProjectWith(Wall + R"(, {"guid": "6158e32f-7fd2-4cef-93fd-d29dd78439c4", "type": "Slab", "id": ""})"),
         "duplicate guid"},
        {"a number beyond a double's range", ElementWith(R"("box": [0, 0, 0, 1, 1, 1e400])"),
         "a number is out of range"},
        {"a negative one too", R"({"name": "P", "untitled": false, "elements": [], "x": -2e308})",
         "a number is out of range"},
        // The top object is one level, so 100 arrays in a member make 101.
        {"nested one level too deep", NestedMember(100), "nested more than 100 levels deep"},
        {"nested far too deep", NestedMember(100000), "nested more than 100 levels deep"},
    };
    for (const Case& c : cases) {
        Emulator::Project project;
        // A mark that a refused text must leave alone: the parser may touch its output only when
        // the whole text is accepted.
        project.name = "unchanged";
        std::string error;
        EXPECT_FALSE(Emulator::ParseProjectText(c.text, &project, &error)) << c.description;
        EXPECT_NE(error.find(c.expectedError), std::string::npos)
            << c.description << ": the message is \"" << error << "\"";
        EXPECT_EQ(project.name, "unchanged") << c.description << ": a refused text changed the project";
    }
}

TEST(ProjectFile, ReadsEveryMemberAndTheDefaults)
{
    // The window gives the optional members box, externalIfcGuid and shownIn3D, and the zone none
    // of them, so one text shows both the values read and the defaults. The window's GUID is in
    // lower case to show that it is read as a value: it prints in upper case below.
    const std::string text = R"({"name": "Haus \u00e4", "untitled": false, "elements": [
        {"guid": "b5510a61-de08-41d1-af74-d8b37631301c", "type": "Window", "id": "WI-001",
         "externalIfcGuid": "34aRU0nYBjKVNOvhZ1jn8d", "box": [2, 0, 0.9, 3.2, 0.3, 2.3], "shownIn3D": false},
        {"guid": "38D956C8-4A38-4120-BE52-1BFB40D56534", "type": "Zone", "id": ""}]})";
    Emulator::Project project;
    std::string error;
    ASSERT_TRUE(Emulator::ParseProjectText(text, &project, &error)) << error;
    EXPECT_EQ(project.name.ToUtf8(), "Haus \xc3\xa4");
    EXPECT_FALSE(project.untitled);
    ASSERT_EQ(project.elements.size(), 2u);

    const Emulator::Element& window = project.elements[0];
    EXPECT_EQ(APIGuidToString(window.guid).ToUtf8(), "B5510A61-DE08-41D1-AF74-D8B37631301C");
    EXPECT_EQ(window.type, API_WindowID);
    EXPECT_EQ(window.typeName, "Window");
    EXPECT_EQ(window.id, "WI-001");
    // The external id is held as a GUID, not as the text of the file, so it is encoded again for
    // the comparison.
    EXPECT_EQ(Emulator::IfcGuidFromGuid(window.externalIfcId), "34aRU0nYBjKVNOvhZ1jn8d");
    // The text has no member for this flag; it follows from the box being given, as the zone shows
    // below.
    EXPECT_TRUE(window.has3D);
    EXPECT_DOUBLE_EQ(window.box.zMin, 0.9);
    EXPECT_DOUBLE_EQ(window.box.xMax, 3.2);
    EXPECT_FALSE(window.shownIn3D);

    const Emulator::Element& zone = project.elements[1];
    EXPECT_EQ(zone.type, API_ZoneID);
    EXPECT_EQ(zone.externalIfcId, APINULLGuid) << "no external IFC id unless given";
    EXPECT_FALSE(zone.has3D) << "no box, no 3D information";
    EXPECT_TRUE(zone.shownIn3D) << "shown in 3D unless told otherwise";
    // Compares addresses: Find hands out the element in the list itself, not a copy.
    EXPECT_EQ(project.Find(zone.guid), &zone);
}

// Every field of every element, compared.
void ExpectSameProject(const Emulator::Project& a, const Emulator::Project& b, const std::string& description)
{
    EXPECT_EQ(a.name, b.name) << description;
    EXPECT_EQ(a.untitled, b.untitled) << description;
    // A failed ASSERT leaves only this function, not the calling test. It is needed because the
    // loop indexes both lists by the size of the first.
    ASSERT_EQ(a.elements.size(), b.elements.size()) << description;
    for (std::size_t i = 0; i < a.elements.size(); ++i) {
        const Emulator::Element& x = a.elements[i];
        const Emulator::Element& y = b.elements[i];
        const std::string where = description + ", element " + std::to_string(i);
        EXPECT_EQ(x.guid, y.guid) << where;
        EXPECT_EQ(x.type, y.type) << where;
        EXPECT_EQ(x.typeName, y.typeName) << where;
        EXPECT_EQ(x.id, y.id) << where;
        EXPECT_EQ(x.externalIfcId, y.externalIfcId) << where;
        EXPECT_EQ(x.has3D, y.has3D) << where;
        EXPECT_EQ(x.shownIn3D, y.shownIn3D) << where;
        // An element without 3D information may still hold numbers in its box, as element 1 does
        // in the round-trip test, and these do not reach the file. The flags themselves are
        // compared above.
        if (x.has3D && y.has3D) {
            // Exact equality, without a tolerance: the writer has to give enough digits for each
            // double to come back as the same value.
            EXPECT_EQ(x.box.xMin, y.box.xMin) << where;
            EXPECT_EQ(x.box.yMin, y.box.yMin) << where;
            EXPECT_EQ(x.box.zMin, y.box.zMin) << where;
            EXPECT_EQ(x.box.xMax, y.box.xMax) << where;
            EXPECT_EQ(x.box.yMax, y.box.yMax) << where;
            EXPECT_EQ(x.box.zMax, y.box.zMax) << where;
        }
    }
}

TEST(ProjectFile, WrittenTextReadsBackAsTheSameProject)
{
    Emulator::Project project = Emulator::GenerateProject(300, 7);
    // A quote and a backslash must be escaped in JSON, and the letter takes two bytes in UTF-8.
    project.name = "Quotes \" and \\ and \xc3\xa4";
    project.untitled = true;
    // Values that lose digits when written carelessly, and an element without 3D information.
    project.elements[0].box = {0.1, 1.0 / 3.0, -1e-9, 1e15 + 0.5, 2.0 / 3.0, 123456.789012345};
    project.elements[1].has3D = false;
    // An empty id is valid and must stay empty, while the line break and the tab in the next id
    // are control characters that JSON allows in a text only as escapes.
    project.elements[2].id = "";
    project.elements[3].id = "line\nbreak\ttab";

    const std::string text = Emulator::WriteProjectText(project);
    Emulator::Project back;
    std::string error;
    ASSERT_TRUE(Emulator::ParseProjectText(text, &back, &error)) << error;
    ExpectSameProject(project, back, "generated project");
    // Loading a written project and saving it again gives the same text byte for byte, so an
    // unchanged project gives an unchanged file.
    EXPECT_EQ(Emulator::WriteProjectText(back), text) << "writing is stable";

    Emulator::Project empty;
    // The target still holds the 300 elements read before, so this also shows that parsing
    // replaces the old content instead of adding to it.
    ASSERT_TRUE(Emulator::ParseProjectText(Emulator::WriteProjectText(empty), &back, &error)) << error;
    ExpectSameProject(empty, back, "empty project");
}

TEST(ProjectFile, PropertyGroupsAreReadInOrderWrittenBackAndCheckedLikeElements)
{
    const std::string groups = R"(, "propertyGroups": [
        {"guid": "0E6A1D5B-8C2F-4F7A-9D3E-5B1C7A2E4F60", "name": "Built-in", "type": "static", "definitions": []},
        {"guid": "0E6A1D5B-8C2F-4F7A-9D3E-5B1C7A2E4F61", "name": "Dornavel", "type": "custom",
         "definitions": [{"guid": "3F2B6C1D-7A4E-4B8F-A1C5-9D7E2F3A6B10", "name": "Note"}]}]})";
    // The last character of the project text is its closing brace. It is cut off, and the added
    // text starts with a comma and ends with a new brace, which makes the groups one more member
    // of the same object.
    const std::string text = ProjectWith(Wall).substr(0, ProjectWith(Wall).size() - 1) + groups;
    Emulator::Project project;
    std::string error;
    ASSERT_TRUE(Emulator::ParseProjectText(text, &project, &error)) << error;
    ASSERT_EQ(project.propertyGroups.size(), 2u);
    // The order of the file is kept, so the group written as "static" comes first and the "custom"
    // one second.
    EXPECT_EQ(project.propertyGroups[0].type, API_PropertyStaticBuiltInGroupType);
    EXPECT_EQ(project.propertyGroups[1].type, API_PropertyCustomGroupType);
    ASSERT_EQ(project.propertyGroups[1].definitions.size(), 1u);
    EXPECT_EQ(project.propertyGroups[1].definitions[0].name.ToUtf8(), "Note");

    Emulator::Project back;
    ASSERT_TRUE(Emulator::ParseProjectText(Emulator::WriteProjectText(project), &back, &error)) << error;
    ASSERT_EQ(back.propertyGroups.size(), 2u);
    // Values of elements refer to definitions by GUID, so a definition has to keep its own through
    // writing and reading.
    EXPECT_EQ(back.propertyGroups[1].definitions[0].guid, project.propertyGroups[1].definitions[0].guid);

    struct Case {
        const char* description;
        std::string groups;
        std::string expectedError;
    };
    // One GUID serves both the group and its definition in the cases below. In the case without a
    // name the missing name is reported although the GUID is also a repeat, so members are checked
    // before duplicates. The last case shows that a definition may not share a GUID with its
    // group.
    const std::string guid = R"("guid": "0E6A1D5B-8C2F-4F7A-9D3E-5B1C7A2E4F60")";
    const Case cases[] = {
        {"not an array", R"({})", "\"propertyGroups\" must be an array"},
        {"an unknown type", "[{" + guid + R"(, "name": "G", "type": "user", "definitions": []}])",
         "property group 0: unknown group type"},
        {"no definitions", "[{" + guid + R"(, "name": "G", "type": "custom"}])", "\"definitions\" is missing"},
        {"a definition without name",
         "[{" + guid + R"(, "name": "G", "type": "custom", "definitions": [{)" + guid + "}]}]",
         "property group 0, definition 0: member \"name\" is missing"},
        {"a GUID used twice",
         "[{" + guid + R"(, "name": "G", "type": "custom", "definitions": [{)" + guid + R"(, "name": "D"}]}])",
         "duplicate guid"},
    };
    for (const Case& c : cases) {
        // The same splice as above: the project's closing brace is cut off and put back after the
        // faulty groups, so that the rest of the text stays valid.
        const std::string faulty =
            ProjectWith(Wall).substr(0, ProjectWith(Wall).size() - 1) + ", \"propertyGroups\": " + c.groups + "}";
        EXPECT_FALSE(Emulator::ParseProjectText(faulty, &project, &error)) << c.description;
        EXPECT_NE(error.find(c.expectedError), std::string::npos) << c.description << ": " << error;
    }
}

// A slab of a box and an outline, its value of the project's one property, and that property.
std::string SlabWith(const std::string& members, const std::string& groups = std::string())
{
    // The box gives the footprint x 0 to 6, y 0 to 4 that polygons are measured against. Without
    // groups the text defines one custom property, whose GUID the tests use as a key; passing "[]"
    // gives a project that has no property at all. The members follow a comma, so they must not be
    // empty.
    return R"({"name": "P", "untitled": false, "elements": [{"guid": "48D321DE-60E0-496D-9F86-A66EFE6FFFF1",
        "type": "Slab", "id": "SL", "box": [0, 0, -0.3, 6, 4, 0], )" +
           members + R"(}], "propertyGroups": )" +
           (groups.empty() ? std::string(R"([{"guid": "0E6A1D5B-8C2F-4F7A-9D3E-5B1C7A2E4F60", "name": "G",
        "type": "custom", "definitions": [{"guid": "3F2B6C1D-7A4E-4B8F-A1C5-9D7E2F3A6B10", "name": "Note"}]}])")
                           : groups) +
           "}";
}

TEST(ProjectFile, PolygonsAndPropertyValuesAreReadCheckedAndWrittenBack)
{
    // An L that touches all four sides of the box's footprint, as a polygon must. Item 3, checked
    // below, is the inner corner (2, 1.5), which a mere rectangle would not have.
    const std::string text = SlabWith(R"("polygon": [[0, 0], [6, 0], [6, 1.5], [2, 1.5], [2, 4], [0, 4]],
        "properties": {"3F2B6C1D-7A4E-4B8F-A1C5-9D7E2F3A6B10": 0.25})");
    Emulator::Project project;
    std::string error;
    ASSERT_TRUE(Emulator::ParseProjectText(text, &project, &error)) << error;
    const Emulator::Element& slab = project.elements[0];
    ASSERT_EQ(slab.polygon.size(), 6u);
    EXPECT_EQ(slab.polygon[3].x, 2);
    EXPECT_EQ(slab.polygon[3].y, 1.5);
    const API_Guid note = APIGuidFromString("3F2B6C1D-7A4E-4B8F-A1C5-9D7E2F3A6B10");
    ASSERT_EQ(slab.properties.count(note), 1u);
    // std::get throws when the value is held as another kind, so this line checks that 0.25 was
    // read as a real number as well as its value.
    EXPECT_EQ(std::get<double>(slab.properties.at(note)), 0.25);

    Emulator::Project again;
    ASSERT_TRUE(Emulator::ParseProjectText(Emulator::WriteProjectText(project), &again, &error)) << error;
    EXPECT_EQ(again.elements[0].polygon.size(), 6u);
    EXPECT_EQ(again.elements[0].properties, slab.properties);

    // Values keep their kind: text, whole number, real number, true or false.
    const char* const values[] = {R"("REI 90")", "3", "3.0", "true"};
    // The position in the list is also the expected index of the variant's alternative: text 0,
    // whole number 1, real number 2, true or false 3. Both have to change together. 3 and 3.0
    // differ only in how they are written, so the writer must keep a sign of the real number for
    // it to come back as one.
    for (std::size_t kind = 0; kind < 4; ++kind) {
        ASSERT_TRUE(Emulator::ParseProjectText(
            SlabWith(std::string(R"("properties": {"3F2B6C1D-7A4E-4B8F-A1C5-9D7E2F3A6B10": )") + values[kind] + "}"),
            &project, &error))
            << error;
        EXPECT_EQ(project.elements[0].properties.at(note).index(), kind) << values[kind];
        ASSERT_TRUE(Emulator::ParseProjectText(Emulator::WriteProjectText(project), &again, &error)) << error;
        // Comparing the maps compares the kind too, since two variants holding different
        // alternatives are unequal.
        EXPECT_EQ(again.elements[0].properties, project.elements[0].properties) << values[kind];
    }

    // Without one the polygon is the box's footprint, and is not written.
    ASSERT_TRUE(Emulator::ParseProjectText(SlabWith(R"("shownIn3D": true)"), &project, &error)) << error;
    // The element's own polygon stays empty and PolygonOf derives the four corners from the box.
    // That keeps a given outline apart from a derived one, which the writer relies on to leave the
    // member out.
    EXPECT_TRUE(project.elements[0].polygon.empty());
    EXPECT_EQ(Emulator::PolygonOf(project.elements[0]).size(), 4u);
    EXPECT_EQ(Emulator::WriteProjectText(project).find("polygon"), std::string::npos);

    struct Case {
        const char* description;
        std::string text;
        // The whole message here, not a part of it: the numbers, names and positions inside it are
        // what is being checked.
        const char* error;
    };
    // The points of the case without area, (0, 0), (3, 2) and (6, 4), lie on one line. The smaller
    // polygon stops at x = 5 while the box reaches 6, and the message gives both spans. The last
    // case has a valid key and value and fails only because its project defines no property.
    const Case cases[] = {
        {"a wall has no polygon", ElementWith(R"("box": [0, 0, 0, 1, 1, 1], "polygon": [[0, 0], [1, 0], [1, 1]])"),
         "element 0: \"polygon\" is given, but only slabs, roofs and zones have one, not a Wall"},
        {"no box for the heights",
         ProjectWith(R"({"guid": "48D321DE-60E0-496D-9F86-A66EFE6FFFF1", "type": "Zone", "id": "Z",
            "polygon": [[0, 0], [1, 0], [1, 1]]})"),
         "element 0: \"polygon\" needs \"box\", which gives the element's heights"},
        {"a point that is no pair", SlabWith(R"("polygon": [[0, 0], [6, 0, 1], [6, 4]])"),
         "element 0: \"polygon\" item 1 must be a pair of numbers [x, y], not [6,0,1]"},
        {"two points", SlabWith(R"("polygon": [[0, 0], [6, 4]])"),
         "element 0: \"polygon\" is no polygon: a polygon needs at least 3 points, not 2"},
        {"closed by repeating its first point", SlabWith(R"("polygon": [[0, 0], [6, 0], [6, 4], [0, 4], [0, 0]])"),
         "element 0: \"polygon\" is no polygon: the last point repeats the first: the outline closes by itself"},
        {"no area", SlabWith(R"("polygon": [[0, 0], [3, 2], [6, 4]])"),
         "element 0: \"polygon\" is no polygon: the points enclose no area"},
        {"smaller than the box's footprint", SlabWith(R"("polygon": [[0, 0], [5, 0], [5, 4], [0, 4]])"),
         "element 0: \"polygon\" must span the box's footprint (x 0 to 6, y 0 to 4), but spans x 0 to 5, y 0 "
         "to 4"},
        {"properties not an object", SlabWith(R"("properties": [1])"),
         "element 0: member \"properties\" must be an object, not array"},
        {"a key that is no GUID", SlabWith(R"("properties": {"Note": 1})"),
         "element 0: \"properties\": \"Note\" is not an 8-4-4-4-12 GUID text other than the null GUID"},
        {"a value that is null", SlabWith(R"("properties": {"3F2B6C1D-7A4E-4B8F-A1C5-9D7E2F3A6B10": null})"),
         "element 0: \"properties\": the value of 3F2B6C1D-7A4E-4B8F-A1C5-9D7E2F3A6B10 must be a text, a number or "
         "true or false, not null"},
        {"a property the project does not have",
         SlabWith(R"("properties": {"3F2B6C1D-7A4E-4B8F-A1C5-9D7E2F3A6B10": 1})", "[]"),
         "element 0: \"properties\": 3F2B6C1D-7A4E-4B8F-A1C5-9D7E2F3A6B10 is no property definition of the "
         "project's \"propertyGroups\""},
    };
    for (const Case& c : cases) {
        Emulator::Project unchanged;
        // A new project for each case, marked by its name, so that a change made by one refused
        // text cannot hide behind an earlier case.
        unchanged.name = "unchanged";
        EXPECT_FALSE(Emulator::ParseProjectText(c.text, &unchanged, &error)) << c.description;
        EXPECT_EQ(error, c.error) << c.description;
        EXPECT_EQ(unchanged.name, "unchanged") << c.description;
    }
}

TEST(ProjectFile, ReadsAFileAndNamesItInErrors)
{
    HostTesting::TemporaryFolder folder;
    const std::string path = folder / "house.json";
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before it is read.
    std::ofstream(path) << ProjectWith(Wall);
    Emulator::Project project;
    std::string error;
    ASSERT_TRUE(Emulator::ReadProjectFile(path, &project, &error)) << error;
    ASSERT_EQ(project.elements.size(), 1u);
    GS::UniString location;
    // Reading from a file also records where the project came from, and the location must turn
    // back into the very path that was given.
    ASSERT_EQ(project.location.ToPath(&location), NoError);
    EXPECT_EQ(location.ToUtf8(), path);

    EXPECT_FALSE(Emulator::ReadProjectFile(folder / "missing.json", &project, &error));
    EXPECT_NE(error.find("missing.json"), std::string::npos) << error;

    std::ofstream(folder / "bad.json") << ProjectWith(R"({"guid": "x", "type": "Wall", "id": ""})");
    EXPECT_FALSE(Emulator::ReadProjectFile(folder / "bad.json", &project, &error));
    // The file name is put in front of the parser's own message, so the user learns both which
    // file and which element is at fault.
    EXPECT_NE(error.find("bad.json: element 0"), std::string::npos) << error;
}

TEST(ProjectFile, TheDeepestNestingReads)
{
    Emulator::Project project;
    std::string error;
    // The top object counts as one level, so one array fewer than the limit reaches it exactly.
    // The refused case with 100 arrays in the earlier table is the other side of this edge.
    EXPECT_TRUE(Emulator::ParseProjectText(NestedMember(Emulator::MaxNestingDepth - 1), &project, &error)) << error;
}

TEST(ProjectFile, OnlyRegularFilesWithinTheLimitAreRead)
{
    HostTesting::TemporaryFolder folder;
    const std::string fifo = folder / "project.fifo";
    // Opening a FIFO for reading normally waits until someone opens it for writing, and nobody
    // does here. A reader that opened it that way before looking at its kind would hang this test
    // instead of failing it.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Larger than the limit, without taking the room: a file of holes.
    const std::string large = folder / "large.json";
    {
        // Creates an empty file and closes it at the end of the block, since truncate can only
        // resize a file that exists.
        std::ofstream create(large);
    }
    // One byte over the limit, 268435457 bytes, so the check is tested at its edge. The limit is
    // converted to off_t before the addition.
    ASSERT_EQ(truncate(large.c_str(), off_t(Emulator::MaxProjectFileBytes) + 1), 0);
    struct Case {
        const char* description;
        std::string path;
        std::string expectedError;
    };
    // 256 MB means 256 * 1024 * 1024 = 268435456 bytes. In the last row the message is joined to
    // the file name before the folder is put in front, which gives the same text as path and
    // message added together. The device has no end, so reading until its end would never finish.
    const Case cases[] = {
        {"a FIFO without a writer, which would block", fifo, fifo + ": is a FIFO, not a project file"},
        {"a device without end", "/dev/zero", "/dev/zero: is a device, not a project file"},
        {"a folder", folder.Path(), folder.Path() + ": is a folder, not a project file"},
        {"a file over the limit", large, large + ": is larger than 256 MB (268435456 bytes)"},
        {"no file at all", folder / "missing.json",
         folder / "missing.json: cannot be read (No such file or directory)"},
    };
    for (const Case& c : cases) {
        Emulator::Project project;
        project.name = "unchanged";
        std::string error;
        EXPECT_FALSE(Emulator::ReadProjectFile(c.path, &project, &error)) << c.description;
        // The whole message is compared, so it must start with the path as it was given and say
        // what was found there.
        EXPECT_EQ(error, c.expectedError) << c.description;
        EXPECT_EQ(project.name, "unchanged") << c.description;
    }
}

TEST(ProjectFile, TheSampleProjectHoldsWhatTheDemoShows)
{
    Emulator::Project project;
    std::string error;
    // The path starts at the source folder set when the test is built, so the sample is found from
    // whatever folder the test is run.
    ASSERT_TRUE(
        Emulator::ReadProjectFile(std::string(DORNAVEL_SOURCE_DIR) + "/Samples/SmallHouse.json", &project, &error))
        << error;
    std::size_t without3D = 0, hidden = 0, external = 0, unnamed = 0;
    std::set<API_ElemTypeID> types;
    for (const Emulator::Element& element : project.elements) {
        without3D += element.has3D ? 0 : 1;
        hidden += element.shownIn3D ? 0 : 1;
        external += element.externalIfcId == APINULLGuid ? 0 : 1;
        unnamed += element.id.IsEmpty() ? 1 : 0;
        types.insert(element.type);
    }
    // The number of elements may vary within a range, but the four special elements are counted
    // exactly: another hidden or unnamed one in the sample fails here even though the project
    // would still load.
    EXPECT_GE(project.elements.size(), 12u);
    EXPECT_LE(project.elements.size(), 20u);
    EXPECT_EQ(without3D, 1u);
    EXPECT_EQ(hidden, 1u);
    EXPECT_EQ(external, 2u);
    EXPECT_EQ(unnamed, 1u);
    // A set holds a type at most once, so a count of 1 says that the type occurs, not how often.
    for (API_ElemTypeID type : {API_WallID, API_SlabID, API_WindowID, API_DoorID, API_RoofID, API_ZoneID})
        EXPECT_EQ(types.count(type), 1u) << "type " << type;

    // Walls and slabs hold values of the property the export preset maps (the first custom one).
    const API_Guid mapped = project.propertyGroups.at(0).definitions.at(0).guid;
    std::set<API_ElemTypeID> valued;
    for (const Emulator::Element& element : project.elements) {
        if (element.properties.count(mapped) != 0)
            valued.insert(element.type);
    }
    // Equality of the sets works both ways: a wall and a slab must hold a value, and a door or any
    // other type with one fails the test.
    EXPECT_EQ(valued, (std::set<API_ElemTypeID>{API_WallID, API_SlabID}));
}

TEST(ProjectGenerator, IsDeterministicAndMixed)
{
    const Emulator::Project first = Emulator::GenerateProject(2000, 3);
    // Texts are compared because they take in the project's name and groups as well as its
    // elements. The same count and seed must give the same text; the next line shows that another
    // seed gives another one.
    EXPECT_EQ(Emulator::WriteProjectText(first), Emulator::WriteProjectText(Emulator::GenerateProject(2000, 3)));
    EXPECT_NE(Emulator::WriteProjectText(first), Emulator::WriteProjectText(Emulator::GenerateProject(2000, 4)));
    ASSERT_EQ(first.elements.size(), 2000u);

    std::set<API_Guid> guids;
    std::set<API_ElemTypeID> types;
    std::size_t hidden = 0, external = 0;
    for (const Emulator::Element& element : first.elements) {
        guids.insert(element.guid);
        types.insert(element.type);
        // Each line adds 0 or 1, so the sums count the elements that are hidden and those that
        // carry an external IFC id.
        hidden += element.shownIn3D ? 0 : 1;
        external += element.externalIfcId == APINULLGuid ? 0 : 1;
        EXPECT_TRUE(element.has3D);
        EXPECT_LT(element.box.xMin, element.box.xMax);
        EXPECT_LT(element.box.zMin, element.box.zMax);
    }
    // A set drops repeats, so it has as many entries as the list only if no GUID occurs twice. The
    // parser refuses duplicates, so a generated project could not be read back otherwise.
    EXPECT_EQ(guids.size(), first.elements.size()) << "GUIDs are distinct";
    EXPECT_GE(types.size(), 8u);
    // Of 2000 elements, 5 to 20 percent may be hidden and 5 to 25 percent may have an external id.
    // The bounds are wide, but the seed is fixed, so the counts are the same in each run and
    // cannot fail by chance.
    EXPECT_GT(hidden, 100u);
    EXPECT_LT(hidden, 400u);
    EXPECT_GT(external, 100u);
    EXPECT_LT(external, 500u);
}

TEST(ProjectFind, FindsElementsAlsoAfterTheListChanged)
{
    Emulator::Project project = Emulator::GenerateProject(50);
    const API_Guid tenth = project.elements[10].guid;
    ASSERT_EQ(project.Find(tenth), &project.elements[10]);
    // Moving elements around must not leave the lookup pointing at the old places.
    project.elements.erase(project.elements.begin());
    // With the first element gone, the one from index 10 stands at index 9. The lookup made before
    // the change must not be used again, as it would lead to the neighbour.
    EXPECT_EQ(project.Find(tenth), &project.elements[9]);
    Emulator::Element added;
    added.guid = HostTesting::TestGuid(77);
    project.elements.insert(project.elements.begin(), added);
    // The insertion at the front moves it back to index 10. The address is taken anew each time
    // because inserting may move the whole list to other memory.
    EXPECT_EQ(project.Find(tenth), &project.elements[10]);
    EXPECT_EQ(project.Find(added.guid), &project.elements[0]);
    const API_Guid removed = project.elements[5].guid;
    project.elements.erase(project.elements.begin() + 5);
    // A removed element gives null, not the one that took its place at index 5.
    EXPECT_EQ(project.Find(removed), nullptr);
    EXPECT_EQ(project.Find(APINULLGuid), nullptr);
}

TEST(ProjectFind, IfcIdentifiersFindTheirElementsInTheHostsOrderAfterEveryChange)
{
    Emulator::Project project;
    for (int n = 1; n <= 5; ++n) {
        Emulator::Element element;
        element.guid = HostTesting::TestGuid(n);
        // Elements 2 and 4, at indexes 1 and 3, start with the same external id; the odd ones have
        // none. Positions are counted from 0 and numbers from 1, so element n stands at index n -
        // 1.
        element.externalIfcId = n % 2 == 0 ? HostTesting::TestGuid(100) : APINULLGuid;
        project.elements.push_back(element);
    }
    project.elements[3].externalIfcId = HostTesting::TestGuid(2);  // element 4 carries element 2's id
    // Captures the project by reference, so each call looks at its current state, also after the
    // changes further down.
    const auto positions = [&project](int n) { return project.FindByIfcIdentifier(HostTesting::TestGuid(n)); };
    EXPECT_EQ(positions(100), (std::vector<std::size_t>{1})) << "element 4's external id was replaced";
    // An id matches an element's own GUID or its external one, and all matches come back in the
    // order of the list, not with the owner of the GUID first by rule.
    EXPECT_EQ(positions(2), (std::vector<std::size_t>{1, 3})) << "its own and another's external id";
    EXPECT_EQ(positions(5), (std::vector<std::size_t>{4}));
    EXPECT_TRUE(positions(9).empty());
    EXPECT_TRUE(project.FindByIfcIdentifier(APINULLGuid).empty()) << "no id at all names nothing";

    // Changes in place, through a found element or the list, are seen by the next lookup.
    project.Find(HostTesting::TestGuid(5))->externalIfcId = HostTesting::TestGuid(100);
    // Element 5, at index 4, was changed through the pointer Find returned. The list itself was
    // not touched by name, so handing out an element that can be changed has to count as a change.
    EXPECT_EQ(positions(100), (std::vector<std::size_t>{1, 4}));
    project.elements[0].guid = HostTesting::TestGuid(9);
    EXPECT_EQ(positions(9), (std::vector<std::size_t>{0}));
    // The old GUID must be gone from the lookup as well; finding only the new one would not show
    // that the old entry was dropped.
    EXPECT_EQ(project.Find(HostTesting::TestGuid(1)), nullptr);
    // A copy keeps its own lookups.
    Emulator::Project copy = project;
    copy.elements.clear();
    // The copy was emptied, yet the original still finds its element: neither the list nor the
    // lookups are shared between the two.
    EXPECT_EQ(positions(9), (std::vector<std::size_t>{0}));
    EXPECT_TRUE(copy.FindByIfcIdentifier(HostTesting::TestGuid(9)).empty());
    project = copy;
    // Assignment replaces the lookups along with the list, so nothing of the earlier elements can
    // be found any more.
    EXPECT_EQ(project.Find(HostTesting::TestGuid(9)), nullptr);
}

// The indexes are built once per state of the element list: reads, however many, build nothing
// more; a change builds them again at the next lookup, once; a change that keeps every identity
// keeps them.
TEST(ProjectFind, OnlyChangesOfTheElementListBuildTheIndexesAgain)
{
    Emulator::Project project = Emulator::GenerateProject(200);
    // Reading goes through a const reference on purpose. Access through the project itself can
    // hand out elements for changing, which counts as a change and would build the indexes again.
    const Emulator::Project& reader = project;
    const API_Guid first = reader.elements[0].guid;
    ASSERT_NE(reader.Find(first), nullptr);
    const std::uint64_t built = project.IndexBuilds();
    // Only Find has been called so far. The loop below also looks up IFC identifiers and the count
    // stays at 1, so one build serves both kinds of lookup.
    EXPECT_EQ(built, 1u) << "the first lookup builds them";
    for (const Emulator::Element& element : reader.elements) {
        EXPECT_EQ(reader.Find(element.guid), &element);
        EXPECT_FALSE(reader.FindByIfcIdentifier(element.guid).empty());
    }
    EXPECT_EQ(project.IndexBuilds(), built) << "reads build nothing";

    struct Case {
        const char* description;
        std::function<void(Emulator::Project&)> change;
        std::uint64_t builds;  // at the lookups that follow
    };
    // The cases run one after another on the same project, so each starts from what the one before
    // left: 200 elements become 201, then 200 again, and the last case works on the 10 of the
    // replaced list. Index 4 therefore needs the order of the cases to be kept.
    const Case cases[] = {
        {"an element added", [](Emulator::Project& p) { p.elements.push_back(Emulator::Element()); }, 1},
        {"an element removed", [](Emulator::Project& p) { p.elements.erase(p.elements.begin()); }, 1},
        {"an element handed out for changing", [](Emulator::Project& p) { p.Find(p.elements[3].guid)->id = "X"; }, 1},
        {"an element changed through the list", [](Emulator::Project& p) { p.elements[4].externalIfcId = {}; }, 1},
        {"the whole list replaced",
         [](Emulator::Project& p) { p.elements = Emulator::GenerateProject(10, 2).elements; }, 1},
        {"a change that keeps every identity",
         [](Emulator::Project& p) {
             // The callback gets the plain vector and the indexes are kept, so it must leave the
             // GUIDs, the external ids and the order of the elements as they are. A change to any
             // of these would leave the lookups with old entries.
             p.elements.ChangeKeepingIdentity([](std::vector<Emulator::Element>& elements) {
                 for (Emulator::Element& element : elements)
                     element.shownIn3D = !element.shownIn3D;
             });
         },
         0},
    };
    for (const Case& c : cases) {
        c.change(project);
        // Taken after the change, because a change may itself look something up, as the one that
        // calls Find does. Only builds caused by the lookups that follow are counted.
        const std::uint64_t before = project.IndexBuilds();
        for (const Emulator::Element& element : reader.elements) {
            EXPECT_EQ(reader.Find(element.guid)->guid, element.guid) << c.description;
            // The result does not matter here; the call is made to show that this lookup causes no
            // build beyond the one that Find may have caused.
            reader.FindByIfcIdentifier(element.externalIfcId);
        }
        // Exactly one build for a whole round of lookups, not one for each element, and none after
        // the change that keeps every identity.
        EXPECT_EQ(project.IndexBuilds() - before, c.builds) << c.description;
    }
}

}  // namespace
