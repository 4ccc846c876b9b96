// Storeys in project files: read, checked, written back; the storey each element belongs to; the
// generator's storeys.
#include "Project/Project.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

// Both arguments are raw JSON: `elements` goes between the array's brackets, `members` after the
// array. The comma is added only when there are members, since a trailing comma before the closing
// brace would make the text invalid JSON and hide the fault a case is about.
std::string ProjectWith(const std::string& members, const std::string& elements = "")
{
    return R"({"name": "P", "untitled": false, "elements": [)" + elements + "]" +
           (members.empty() ? std::string() : ", " + members) + "}";
}

// The object is left open so that a test can append a member such as "storey". Whoever uses it has
// to supply the closing brace, if only with Wall + "}".
const std::string Wall = R"({"guid": "6158E32F-7FD2-4CEF-93FD-D29DD78439C4", "type": "Wall", "id": "W", )"
                         R"("box": [0, 0, 0, 1, 1, 3])";
// Storeys are referred to by their index in this array, so 0 and 1 are valid here and 2 is the
// first that names no storey.
const std::string TwoStoreys = R"("storeys": [{"name": "Ground", "level": 0}, {"name": "First", "level": 3}])";

// Each text carries a single fault, so the message can be pinned to it. The level case uses 3 and
// 3 to show that equal levels are refused too, not just falling ones. The messages count storeys
// and elements from 0.
TEST(ProjectStoreys, FaultyStoreysSectionsAndElementStoreysAreRefusedWithTheirFault)
{
    // The expected error is only a fragment of the message, which leaves the wording around it
    // free to change.
    const struct Case {
        const char* why;
        std::string text;
        std::string expectedError;
    } cases[] = {
        {"storeys that are no array", ProjectWith(R"("storeys": {})"), "\"storeys\" must be an array"},
        {"a storey without a level", ProjectWith(R"("storeys": [{"name": "G"}])"), "storey 0: member \"level\""},
        {"a storey whose name is a number", ProjectWith(R"("storeys": [{"name": 1, "level": 0}])"),
         "\"name\" must be a text"},
        {"levels that do not rise", ProjectWith(R"("storeys": [{"name": "A", "level": 3}, {"name": "B", "level": 3}])"),
         "storey 1: \"level\" must be above"},
        {"a current storey the project does not have", ProjectWith(TwoStoreys + R"(, "currentStorey": 2)"),
         "\"currentStorey\" 2 names no storey"},
        {"a current storey that is no whole number", ProjectWith(TwoStoreys + R"(, "currentStorey": 0.5)"),
         "\"currentStorey\" must be a whole number"},
        {"a negative current storey", ProjectWith(R"("currentStorey": -1)"), "\"currentStorey\" must be a whole"},
        {"an element on a storey the project does not have", ProjectWith(TwoStoreys, Wall + R"(, "storey": 2})"),
         "element 0: \"storey\" 2 names no storey"},
        // Without storeys the project has the host's one storey, 0.
        {"an element on storey 1 of a project with one", ProjectWith("", Wall + R"(, "storey": 1})"),
         "names no storey (the project has 1)"},
        {"an element's storey as a text", ProjectWith(TwoStoreys, Wall + R"(, "storey": "First"})"),
         "\"storey\" must be a number"},
        {"a section of one point", ProjectWith(R"("section": {"start": [1, 1], "end": [1, 1]})"), "one point"},
        {"a section without its end", ProjectWith(R"("section": {"start": [1, 1]})"), "member \"end\" is missing"},
        {"a section point of three numbers", ProjectWith(R"("section": {"start": [1, 1, 1], "end": [2, 2]})"),
         "\"start\" must hold 2 numbers"},
    };
    for (const Case& c : cases) {
        // The trace names the case in the output of both expectations below, and since neither of
        // them ends the test, one failing case does not keep the rest from running.
        SCOPED_TRACE(c.why);
        Emulator::Project project;
        std::string error;
        EXPECT_FALSE(Emulator::ParseProjectText(c.text, &project, &error));
        EXPECT_NE(error.find(c.expectedError), std::string::npos) << "the message is \"" << error << "\"";
    }
}

TEST(ProjectStoreys, StoreysCurrentStoreySectionAndElementStoreysReadAndWriteBack)
{
    Emulator::Project project;
    std::string error;
    // The values differ from what a missing member would leave: the storeys are the second ones,
    // index 1, and the section's end has the fraction 4.5, so a reader that skipped a member or
    // cut numbers to whole ones would be noticed.
    const std::string text =
        ProjectWith(TwoStoreys + R"(, "currentStorey": 1, "section": {"start": [0, 4], "end": [10, 4.5]})",
                    Wall + R"(, "storey": 1})");
    ASSERT_TRUE(Emulator::ParseProjectText(text, &project, &error)) << error;
    ASSERT_EQ(project.storeys.size(), 2u);
    EXPECT_EQ(project.storeys[1].name, "First");
    EXPECT_EQ(project.storeys[1].level, 3.0);
    EXPECT_EQ(project.currentStorey, 1);
    ASSERT_TRUE(project.section.has_value());
    EXPECT_EQ(project.section->end.y, 4.5);
    EXPECT_EQ(project.elements[0].storey, 1);

    Emulator::Project again;
    ASSERT_TRUE(Emulator::ParseProjectText(Emulator::WriteProjectText(project), &again, &error)) << error;
    // Comparing the two written texts shows that nothing changes on a second trip. A member the
    // writer left out would be absent from both texts and go unnoticed here, which is why the
    // element's storey and the section's start are also checked directly.
    EXPECT_EQ(Emulator::WriteProjectText(again), Emulator::WriteProjectText(project));
    EXPECT_EQ(again.elements[0].storey, 1);
    EXPECT_EQ(again.section->start.y, 4.0);

    // Files without storeys read as before and keep none.
    Emulator::Project plain;
    ASSERT_TRUE(Emulator::ParseProjectText(ProjectWith("", Wall + "}"), &plain, &error)) << error;
    EXPECT_TRUE(plain.storeys.empty());
    // The one storey comes from StoreysOf and is not stored in the project, so project.storeys
    // stays empty and the writer below puts no "storeys" or "storey" into a file that had none.
    EXPECT_EQ(Emulator::StoreysOf(plain).size(), 1u) << "the host's one storey";
    EXPECT_EQ(Emulator::WriteProjectText(plain).find("storey"), std::string::npos);
}

// The expected numbers are indices into `storeys`: 0 for -3, 1 for 0, 2 for 3. A valid storey of
// the element's own wins over its height; index 7 does not exist, so that wall is placed by height
// and lands on 1. Otherwise it is the highest storey whose level is not above the element, and the
// lowest storey for anything beneath them all, as with the foundation at -5.
TEST(ProjectStoreys, AnElementBelongsToItsOwnStoreyOrTheOneItsHeightPutsItOn)
{
    const std::vector<Emulator::Storey> storeys = {
        {GS::UniString("Basement"), -3.0}, {GS::UniString("Ground"), 0.0}, {GS::UniString("First"), 3.0}};
    // The slab rows set the type apart: a slab from 2.75 to 3 belongs to storey 2 because its top
    // reaches level 3, whereas the beam from 2.5 to 3 goes by its underside and stays on storey 1.
    const struct Case {
        const char* what;
        API_ElemTypeID type;
        double zMin, zMax;
        std::optional<Int32> own;
        Int32 expected;
    } cases[] = {
        {"a wall on the ground floor", API_WallID, 0.0, 3.0, std::nullopt, 1},
        {"a wall in the basement", API_WallID, -3.0, 0.0, std::nullopt, 0},
        {"a beam under the first floor", API_BeamID, 2.5, 3.0, std::nullopt, 1},
        {"a floor slab under its storey's level, by its top", API_SlabID, 2.75, 3.0, std::nullopt, 2},
        {"the ground slab", API_SlabID, -0.3, 0.0, std::nullopt, 1},
        {"a foundation below the lowest storey", API_WallID, -5.0, -3.0, std::nullopt, 0},
        {"a roof above the top storey", API_RoofID, 6.0, 8.0, std::nullopt, 2},
        {"an element naming its storey", API_WallID, 0.0, 3.0, 2, 2},
        {"an element naming a storey the project lacks", API_WallID, 0.0, 3.0, 7, 1},
    };
    for (const Case& c : cases) {
        Emulator::Element element;
        element.type = c.type;
        element.box = API_Box3D{0, 0, c.zMin, 1, 1, c.zMax};
        element.storey = c.own;
        EXPECT_EQ(Emulator::HomeStorey(storeys, element), c.expected) << c.what;
    }
}

TEST(ProjectStoreys, GeneratedProjectsStandOnFourStoreys)
{
    const Emulator::Project project = Emulator::GenerateProject(400, 2);
    ASSERT_EQ(project.storeys.size(), 4u);
    // One counter per storey, indexed by the element's storey, which relies on the size check
    // above. The 400 elements have to spread evenly, 100 to each of the four.
    std::vector<int> count(4, 0);
    for (const Emulator::Element& element : project.elements) {
        ASSERT_TRUE(element.storey.has_value());
        ++count[std::size_t(*element.storey)];
        const double level = project.storeys[std::size_t(*element.storey)].level;
        // An element may start up to 0.25 below its storey's level: for a level of 3, a zMin of
        // 2.75 still passes and 2.7 does not. Nothing here limits how far above the level it may
        // start.
        EXPECT_LE(level - 0.25, element.box.zMin) << "an element lies on its storey";
    }
    for (int n : count)
        EXPECT_EQ(n, 100);
}

}  // namespace
