// Renaming the plan to the page's name before its upload: in its folder with its extension,
// replacing only a file of that name, never twice, and never losing the plan.
#include "PlanTestSupport.hpp"

#include <filesystem>
#include <string>

namespace {

using PlanTesting::FileName;

// Calls the palette's RenameFile directly, without an upload, and checks the result on disk.
// CreatePlan makes the file and sets planFilePath; RenameFile takes the plan from that path and
// returns the new one, or an empty string when it refuses. Since planFilePath is not updated, each
// successful rename to another name needs a new plan before the next.
class RenameFileTest : public PlanTesting::PlanTest {
protected:
    bool Exists(const std::string& path) const { return std::filesystem::exists(path); }
};

TEST_F(RenameFileTest, PlanTakesThePagesNameInItsFolderWithItsExtension)
{
    const std::string plan = CreatePlan(4);
    ASSERT_FALSE(plan.empty());
    const std::string renamed = Palette().RenameFile("Ground floor").ToUtf8();
    EXPECT_EQ(renamed, TemporaryPath("Ground floor.pdf"));
    EXPECT_TRUE(Exists(renamed));
    EXPECT_FALSE(Exists(plan));
    EXPECT_EQ(Palette().planFilePath.ToUtf8(), plan) << "the field still names the plan as it was made";
}

TEST_F(RenameFileTest, FileOfTheNewNameIsReplacedAndASlashStaysInTheFolder)
{
    // Plans of type 2 are PNG files, so this is exactly the name the rename will produce.
    DrawingTesting::WriteFile(TemporaryPath("Ground floor.png"), "an earlier plan");
    const std::string plan = CreatePlan(2);
    const std::string content = DrawingTesting::ReadFile(plan);
    EXPECT_EQ(Palette().RenameFile("Ground floor").ToUtf8(), TemporaryPath("Ground floor.png"));
    EXPECT_EQ(DrawingTesting::ReadFile(TemporaryPath("Ground floor.png")), content);

    CreatePlan(2);
    // Each "/" becomes "_", so "../Level 1/West" turns into the plain file name ".._Level 1_West"
    // and cannot lead out of the folder.
    EXPECT_EQ(Palette().RenameFile("../Level 1/West").ToUtf8(), TemporaryPath(".._Level 1_West.png"));
    EXPECT_TRUE(Exists(TemporaryPath(".._Level 1_West.png")));
}

TEST_F(RenameFileTest, SecondRenameOfTheSamePlanFailsAndKeepsTheFirst)
{
    CreatePlan(3);
    const std::string first = Palette().RenameFile("North").ToUtf8();
    ASSERT_EQ(first, TemporaryPath("North.jpg"));
    EXPECT_EQ(Palette().RenameFile("South"), GS::UniString());
    EXPECT_TRUE(Exists(first));
    EXPECT_FALSE(Exists(TemporaryPath("South.jpg")));
}

TEST_F(RenameFileTest, UnusableRenamesKeepThePlanAndEverythingElse)
{
    const std::string plan = CreatePlan(4);
    // Cuts off the four characters of ".pdf", because RenameFile adds the extension itself.
    const std::string ownName = FileName(plan).substr(0, FileName(plan).size() - 4);
    EXPECT_EQ(Palette().RenameFile(GS::UniString(ownName)).ToUtf8(), plan) << "the name it already has";
    EXPECT_TRUE(Exists(plan));

    std::filesystem::create_directory(TemporaryPath("Sheets.pdf"));
    // Puts a file in the folder, so that replacing the folder would visibly destroy something.
    DrawingTesting::WriteFile(TemporaryPath("Sheets.pdf") + "/kept.txt", "the user's");
    EXPECT_EQ(Palette().RenameFile("Sheets"), GS::UniString()) << "a folder of that name";
    EXPECT_TRUE(Exists(TemporaryPath("Sheets.pdf") + "/kept.txt"));
    EXPECT_TRUE(Exists(plan));

    // The length of 7 is given because a plain literal would end at the zero: four letters, the
    // zero, "/" and "x".
    EXPECT_EQ(Palette().RenameFile(GS::UniString(std::string("Plan\0/x", 7))), GS::UniString()) << "a zero character";
    EXPECT_TRUE(Exists(plan));

    Palette().planFilePath = GS::UniString();
    EXPECT_EQ(Palette().RenameFile("Plan"), GS::UniString()) << "no plan made";
}

}  // namespace
