// "Create2dPlan": each plan type saved by the host in its format with its parameters, in the
// host's temporary folder under the time of saving; the PDF page from the model's extent; no plan
// for other types, for a failed save or for a model without 3D information.
#include "PlanTestSupport.hpp"

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

using PlanTesting::FileName;
using PlanTesting::IsTimeStampedName;

// Adds nothing to PlanTest but a suite name of its own. The tests prepare the host, call
// CreatePlan with a type number and compare four traces of the result: the returned path, the
// palette's planFilePath, the alerts and the calls the host recorded.
class Create2dPlanTest : public PlanTesting::PlanTest {};

const char* const CannotCreate = "Can't create a 2D Plan.";

// Types 1 to 4 each have a format, while 0 and 5, just outside that range, must end in an alert.
TEST_F(Create2dPlanTest, EachPlanTypeSavesItsFormatOrNothing)
{
    // The three walls run from (1, 0) to (4, 1): the page is (4 - 0) x 2000 + 20 by 1 x 2000 + 20.
    const struct Case {
        int type;
        const char* extension;   // empty: no plan
        const char* operation;   // what saved it
        const char* parameters;  // the save's arguments after the file
    } cases[] = {
        {0, "", "", ""},
        {1, ".dwg", "ACAPI_Command_Call", ""},
        {2, ".png", "SAVE", ", depth 9, flags 0111"},
        {3, ".jpg", "SAVE", ", depth 8, flags 0111"},
        {4, ".pdf", "SAVE", ", margins 10 10 10 10, page 8020 x 2020"},
        {5, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("plan type " + std::to_string(c.type));
        // Calls and alerts pile up in the host, so both are emptied for each row; otherwise the
        // counts below would include earlier plans.
        host.calls.Clear();
        host.ui.alerts.clear();
        // A path left from before must not survive a failed attempt: for types 0 and 5 the
        // comparison below expects it to be empty afterwards.
        Palette().planFilePath = "/a plan made before";
        const std::string path = CreatePlan(c.type);
        EXPECT_EQ(Palette().planFilePath.ToUtf8(), path);
        if (std::string(c.extension).empty()) {
            EXPECT_EQ(path, "");
            EXPECT_EQ(AlertTexts(), std::vector<std::string>{CannotCreate});
            EXPECT_TRUE(HostCallsOf({"SAVE", "ACAPI_Command_Call"}).empty()) << "nothing is saved";
            continue;
        }
        // Joining the bare file name to the temporary folder gives the whole path again, which
        // proves the file lies directly in that folder.
        EXPECT_EQ(path, TemporaryPath(FileName(path)));
        EXPECT_TRUE(IsTimeStampedName(FileName(path), c.extension)) << path;
        EXPECT_TRUE(AlertTexts().empty());
        EXPECT_TRUE(IO::fileSystem.GetItemType(IO::Location(GS::UniString(path))) == IO::FileSystem::File);
        const std::vector<std::string> saves = ArgumentsOf(c.operation);
        // The DWG translator is called twice: its configuration, then the save.
        ASSERT_EQ(saves.size(), c.type == 1 ? 2u : 1u);
        if (std::string(c.operation) == "SAVE") {
            // Only types 2, 3 and 4 get here, since type 1 is saved through ACAPI_Command_Call;
            // the last branch therefore stands for type 4.
            const std::string fileType = c.type == 2 ? "22" : c.type == 3 ? "25" : "54";
            // The whole argument text is compared, so the save must also name the same file that
            // CreatePlan returned.
            EXPECT_EQ(saves[0], "type " + fileType + ", " + path + c.parameters);
        }
    }
}

TEST_F(Create2dPlanTest, TwoPlansOfOneSecondGetFilesOfTheirOwn)
{
    // Plans of this second and the next ones are there already: each plan takes a name of its
    // own, the earlier files are left alone, and renaming the later plan leaves the other.
    const GSTime now = TIGetTime();
    std::vector<std::string> earlier;
    // Twelve names are occupied, from one second before now to ten seconds after it. The clock may
    // move on before the plans are made, and they should still meet a name that is taken.
    for (int second = -1; second <= 10; ++second) {
        GS::UniString stamp = TIGetISO8601TimeString(now + second * 1000, false);
        // The colons are replaced as in the add-on's own file names; without this the earlier
        // files would not stand in the way.
        stamp.ReplaceAll(":", "_");
        earlier.push_back(stamp.ToUtf8() + ".pdf");
        std::ofstream(TemporaryPath(earlier.back())) << "earlier";
    }
    const std::string first = CreatePlan(4);
    const std::string second = CreatePlan(4);
    EXPECT_NE(first, second);
    for (const std::string& plan : {first, second}) {
        // As the plain stamp is taken, a number must follow the "Z": a name ending in "Z-2.pdf"
        // matches, one ending in "Z.pdf" does not.
        EXPECT_TRUE(std::regex_match(FileName(plan), std::regex(R"(.*Z-\d+\.pdf)"))) << plan;
        EXPECT_TRUE(IsTimeStampedName(FileName(plan), ".pdf")) << plan;
        EXPECT_NE(DrawingTesting::ReadFile(plan), "earlier") << plan;
    }
    for (const std::string& name : earlier)
        EXPECT_EQ(DrawingTesting::ReadFile(TemporaryPath(name)), "earlier") << name;

    // Renaming works on the plan made last, so the second file becomes North.pdf, with its
    // extension kept, and the first is not touched.
    EXPECT_FALSE(Palette().RenameFile("North").ToUtf8().empty());
    EXPECT_TRUE(std::filesystem::exists(first)) << "the first plan stays where it was";
    EXPECT_TRUE(std::filesystem::exists(TemporaryPath("North.pdf")));
}

// The page starts at the smaller of 0 and the model's minimum. For the first row that is 0, giving
// 12 x 2000 + 20 = 24020 by 8 x 2000 + 20 = 16020. The second starts at (-5, -1), giving 10 x 2000
// + 20 = 20020 by 5 x 2000 + 20 = 10020.
TEST_F(Create2dPlanTest, PdfPageIsTheModelsExtentFromTheOriginReadBackFromTheFile)
{
    const struct Case {
        const char* description;
        std::vector<API_Box3D> boxes;
        double width, height;
    } cases[] = {
        {"a model from (2, 3) to (12, 8): the page reaches the origin",
         {API_Box3D{2, 3, 0, 7, 5, 3}, API_Box3D{6, 4, -1, 12, 8, 1}},
         24020,
         16020},
        {"a model from (-5, -1) to (5, 4): the minimum side as it is", {API_Box3D{-5, -1, 0, 5, 4, 2.5}}, 20020, 10020},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        // The walls that are already in the project would widen the extent, so only the boxes of
        // this row may remain.
        host.model.GetProject().elements.clear();
        for (std::size_t i = 0; i < c.boxes.size(); ++i)
            AddElement(int(i) + 1, "E" + std::to_string(i + 1)).box = c.boxes[i];
        const API_Box page = DornavelPalette::GetPageSize();
        // The first box can stand for the whole model here because it holds the smallest x in both
        // rows.
        EXPECT_EQ(page.xMin, std::min(0.0, c.boxes[0].xMin));
        const std::string path = CreatePlan(4);
        ASSERT_FALSE(path.empty());
        double width = 0.0;
        double height = 0.0;
        std::string said;
        ASSERT_TRUE(DrawingTesting::ReadPdfPageSize(path, &width, &height, &said)) << said;
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
    }
}

TEST_F(Create2dPlanTest, ModelWithoutExtentGivesNoPdf)
{
    const struct Case {
        const char* description;
        bool withElements;        // the walls stay, without 3D information
        bool failingElementList;  // the host cannot list the elements
        // Tells at which point the plan is given up: before the host is asked to save, or by the
        // host's own refusal.
        bool saveTried;
    } cases[] = {
        {"elements without 3D information: no page size at all", true, false, false},
        {"no elements", false, false, false},
        {"an element list that fails: a page of margins only, which the host refuses", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        host.calls.ClearFaults();
        host.calls.Clear();
        host.ui.alerts.clear();
        // Has to come before the elements may be removed below; elements that stay are then listed
        // but contribute no extent.
        for (Emulator::Element& element : host.model.GetProject().elements)
            element.has3D = false;
        if (!c.withElements)
            host.model.GetProject().elements.clear();
        if (c.failingElementList)
            host.calls.InjectFault("ACAPI_Element_GetElemList");
        EXPECT_EQ(CreatePlan(4), "");
        EXPECT_EQ(Palette().planFilePath, GS::UniString());
        EXPECT_EQ(AlertTexts(), std::vector<std::string>{CannotCreate});
        // The alert and the empty path are the same in all rows, so this call is the only thing
        // that tells a missing page size from a refused page.
        EXPECT_EQ(host.calls.WasCalled("SAVE"), c.saveTried);
        EXPECT_TRUE(TemporaryFiles().empty());
    }
}

TEST_F(Create2dPlanTest, FailedSaveGivesNoPlan)
{
    // These are the types saved with "SAVE"; the DWG plan takes another way through the host and
    // does not meet this fault.
    for (int type : {2, 3, 4}) {
        SCOPED_TRACE("plan type " + std::to_string(type));
        host.calls.ClearFaults();
        host.calls.InjectFault("SAVE");
        EXPECT_EQ(CreatePlan(type), "");
        EXPECT_EQ(Palette().planFilePath, GS::UniString());
        host.calls.ClearFaults();
        // The second half fails earlier, when the folder is looked up. The record is emptied
        // afterwards because the first half has already called "SAVE", which would spoil the check
        // below.
        host.calls.InjectFault("GSPF");
        host.calls.Clear();
        EXPECT_EQ(CreatePlan(type), "") << "no temporary folder";
        EXPECT_FALSE(host.calls.WasCalled("SAVE"));
    }
    EXPECT_TRUE(TemporaryFiles().empty());
}

TEST_F(Create2dPlanTest, PicturesAndPdfAreRealFilesOfTheCurrentView)
{
    for (API_WindowTypeID window : {APIWind_FloorPlanID, APIWind_SectionID}) {
        SCOPED_TRACE(window == APIWind_FloorPlanID ? "floor plan" : "section");
        // The same plan types are made from two kinds of front window, and the picture size must
        // not depend on which one is in front.
        host.views.frontWindow = window;
        for (int type : {2, 3}) {
            const std::string path = CreatePlan(type);
            const DrawingTesting::Picture picture =
                type == 2 ? DrawingTesting::ReadPng(path) : DrawingTesting::ReadJpeg(path);
            ASSERT_TRUE(picture.error.empty()) << picture.error;
            EXPECT_EQ(picture.width, 500);
            EXPECT_EQ(picture.height, 400);
            // A blank picture could also be a readable file of the right size, so at least one
            // pixel has to differ from white.
            EXPECT_TRUE(picture.AnyNonWhite(0, 0, picture.width, picture.height)) << "the walls are drawn";
        }
        const std::string pdf = CreatePlan(4);
        // The PDF is turned into pixels first, so that it can be checked for drawn walls in the
        // same way as the pictures.
        const DrawingTesting::Picture page = DrawingTesting::RenderPdfPage(pdf, "-scale-to 400");
        ASSERT_TRUE(page.error.empty()) << page.error;
        EXPECT_TRUE(page.AnyNonWhite(0, 0, page.width, page.height)) << "the walls are drawn";
    }
}

}  // namespace
