// 'SAVE' of the front 2D window: real PNG and JPEG pictures of the 2D windows' pixel size and real
// PDF pages of the size asked for, read back by independent readers; what the host refuses.
#include "DrawingTestSupport.hpp"
#include "HostFixture.hpp"

#include <limits>
#include <string>

namespace {

using DrawingTesting::Picture;

// Saves the front 2D window as PNG, JPEG or PDF and checks the result from two sides: the file as
// separate readers decode it, and the arguments the host logged for the call. SetUp supplies a row
// of elements and the plan window's pixel size. PictureParameters and PdfParameters build the
// format block that Save passes on together with type and path. Tests that look at the log clear
// it before each save. Failing saves, whether refused or stopped by an injected fault, must not
// touch the target file.
class PlanWindowSaveTest : public HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        // Walls in a row and one element without 3D information, which no drawing shows.
        AddElements(3);
        AddElement(9, "NO-3D").has3D = false;
        host.views.planWindowWidth = 640;
        host.views.planWindowHeight = 480;
    }

    std::string Target(const std::string& name) const { return tempRoot->Path() + "/" + name; }

    // The format block is an untyped pointer because its real type depends on the file type:
    // picture parameters for PNG and JPEG, PDF parameters for PDF. A null pointer is passed on as
    // it is, which the refusal cases rely on.
    GSErrCode Save(API_FTypeID type, const std::string& path, void* formatPars)
    {
        IO::Location file{GS::UniString(path)};
        API_FileSavePars pars;
        pars.fileTypeID = type;
        pars.file = &file;
        return ACAPI_Automate(APIDo_SaveID, &pars, formatPars);
    }

    // The dithered field is not set here, so it keeps its default. The leading 0 in the logged
    // flags 0111 depends on that.
    static API_SavePars_Picture PictureParameters(API_ColorDepthID depth)
    {
        API_SavePars_Picture picture;
        picture.colorDepth = depth;
        picture.view2D = true;
        picture.crop = true;
        picture.keepSelectionHighlight = true;
        return picture;
    }

    // The page size includes the margins. With the default margin of 10 on each side, a width of
    // 24020 leaves 24000 for the drawing, and a width of 20 leaves nothing.
    static API_SavePars_Pdf PdfParameters(float width, float height, float margin = 10.0f)
    {
        API_SavePars_Pdf pdf;
        pdf.leftMargin = pdf.topMargin = pdf.rightMargin = pdf.bottomMargin = margin;
        pdf.sizeX = width;
        pdf.sizeY = height;
        return pdf;
    }

    // Returns the first SAVE met while walking the log, so a test has to clear the log before its
    // save for the answer to belong to that call. Without such an entry it returns a text that no
    // expected value equals, which makes the failure message readable.
    std::string LastSaveArguments() const
    {
        for (const Emulator::LoggedCall& call : host.calls.GetLog()) {
            if (call.operation == "SAVE")
                return call.arguments;
        }
        return "no SAVE";
    }
};

TEST_F(PlanWindowSaveTest, PicturesOfTheFloorPlanAndSectionHaveTheWindowsSizeAndShowTheElements)
{
    // Both 2D windows are covered in both formats, but only the plan PNG uses 32 bits. The JPEG
    // rows need 24 bits, since the host refuses a JPEG with an alpha channel.
    const struct Case {
        const char* description;
        API_WindowTypeID window;
        API_FTypeID type;
        API_ColorDepthID depth;
        const char* name;
        const char* logged;
    } cases[] = {
        {"PNG of the floor plan", APIWind_FloorPlanID, APIFType_PNGFile, APIColorDepth_TC32, "plan.png",
         ", depth 9, flags 0111"},
        {"PNG of a section, true colour", APIWind_SectionID, APIFType_PNGFile, APIColorDepth_TC24, "section.png",
         ", depth 8, flags 0111"},
        {"JPEG of the floor plan", APIWind_FloorPlanID, APIFType_JPEGFile, APIColorDepth_TC24, "plan.jpg",
         ", depth 8, flags 0111"},
        {"JPEG of a section", APIWind_SectionID, APIFType_JPEGFile, APIColorDepth_TC24, "section.jpg",
         ", depth 8, flags 0111"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        host.calls.Clear();
        host.views.frontWindow = c.window;
        API_SavePars_Picture picture = PictureParameters(c.depth);
        ASSERT_EQ(Save(c.type, Target(c.name), &picture), NoError);
        // The logged text is put together from the numeric type, the full path and the ending in
        // the table. Together they show that the parameters reached the host unchanged.
        EXPECT_EQ(LastSaveArguments(), "type " + std::to_string(int(c.type)) + ", " + Target(c.name) + c.logged);

        const Picture read = c.type == APIFType_PNGFile ? DrawingTesting::ReadPng(Target(c.name))
                                                        : DrawingTesting::ReadJpeg(Target(c.name));
        // If decoding failed, the size and pixels below would mean nothing, so the test stops here
        // and prints the reader's own error.
        ASSERT_TRUE(read.error.empty()) << read.error;
        EXPECT_EQ(read.width, 640);
        EXPECT_EQ(read.height, 480);
        // The corner pixel must stay blank while some pixel elsewhere is not. Together the two
        // checks rule out both an empty picture and one filled with a single dark colour.
        EXPECT_TRUE(read.IsWhite(0, 0)) << "white paper around the drawing";
        EXPECT_TRUE(read.AnyNonWhite(0, 0, read.width, read.height)) << "the elements are drawn";
    }
}

TEST_F(PlanWindowSaveTest, PdfPagesHaveTheSizeAskedForAndShowThePlanInsideTheMargins)
{
    const struct Case {
        const char* description;
        API_WindowTypeID window;
        float width, height;
    } cases[] = {
        {"floor plan on the page of the box (2, 3)-(12, 8)", APIWind_FloorPlanID, 24020.0f, 16020.0f},
        {"section on the page of the box (-5, -1)-(5, 4)", APIWind_SectionID, 20020.0f, 10020.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        host.calls.Clear();
        host.views.frontWindow = c.window;
        API_SavePars_Pdf pdf = PdfParameters(c.width, c.height);
        const std::string path = Target("plan.pdf");
        ASSERT_EQ(Save(APIFType_PdfFile, path, &pdf), NoError);
        // The sizes are cast to int because std::to_string of a float adds decimals: 24020.0f
        // would read 24020.000000 and not match the log.
        EXPECT_EQ(LastSaveArguments(), "type 54, " + path + ", margins 10 10 10 10, page " +
                                           std::to_string(int(c.width)) + " x " + std::to_string(int(c.height)));

        double width = 0.0;
        double height = 0.0;
        std::string said;
        ASSERT_TRUE(DrawingTesting::ReadPdfPageSize(path, &width, &height, &said)) << said;
        // Exact comparison works here because the sizes are whole numbers small enough for a float
        // to hold without rounding.
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        // A page of 24020 by 16020 units would make a huge image at full size. The check only asks
        // whether anything is drawn, so a scaled-down rendering is enough.
        const Picture page = DrawingTesting::RenderPdfPage(path, "-scale-to 600");
        ASSERT_TRUE(page.error.empty()) << page.error;
        EXPECT_TRUE(page.AnyNonWhite(0, 0, page.width, page.height)) << "the plan is drawn";
    }
}

TEST_F(PlanWindowSaveTest, UnusableSavesAreRefusedAndKeepAnEarlierFile)
{
    const std::string path = Target("earlier.png");
    // The target already holds known text, so a save that empties, replaces or deletes the file
    // before failing shows up in the comparison after each case.
    DrawingTesting::WriteFile(path, "earlier");
    API_SavePars_Picture png = PictureParameters(APIColorDepth_TC32);
    API_SavePars_Picture noDepth = PictureParameters(API_ColorDepthID(0));
    API_SavePars_Picture jpeg = PictureParameters(APIColorDepth_TC24);
    API_SavePars_Picture deepJpeg = PictureParameters(APIColorDepth_TC32);
    API_SavePars_Pdf page = PdfParameters(24020.0f, 16020.0f);
    // Infinity passes through float arithmetic without an error, so the host itself has to turn
    // such a size down.
    API_SavePars_Pdf infinitePage = PdfParameters(-std::numeric_limits<float>::infinity(), 16020.0f);
    // Margins of 10 on both sides use up the whole 20 in each direction, leaving a drawing area of
    // zero.
    API_SavePars_Pdf onlyMargins = PdfParameters(20.0f, 20.0f);

    // The error code tells the reasons apart. Missing or unfit parameters give APIERR_BADPARS.
    // Parameters that suit the type but meet a window that cannot be saved that way give
    // APIERR_REFUSEDCMD. A plan with nothing to draw gives APIERR_GENERAL.
    const struct Case {
        const char* description;
        API_WindowTypeID window;
        API_FTypeID type;
        void* formatPars;
        GSErrCode expected;
        bool withoutElements;
    } cases[] = {
        {"a picture without picture parameters", APIWind_FloorPlanID, APIFType_PNGFile, nullptr, APIERR_BADPARS, false},
        {"a colour depth the host does not know", APIWind_FloorPlanID, APIFType_PNGFile, &noDepth, APIERR_BADPARS,
         false},
        {"a JPEG with an alpha channel", APIWind_FloorPlanID, APIFType_JPEGFile, &deepJpeg, APIERR_BADPARS, false},
        {"a PDF without PDF parameters", APIWind_FloorPlanID, APIFType_PdfFile, nullptr, APIERR_BADPARS, false},
        {"a page of infinite width (a model without extent)", APIWind_FloorPlanID, APIFType_PdfFile, &infinitePage,
         APIERR_BADPARS, false},
        {"a page that is all margins", APIWind_FloorPlanID, APIFType_PdfFile, &onlyMargins, APIERR_BADPARS, false},
        {"the JPEG of the 3D window", APIWind_3DModelID, APIFType_JPEGFile, &jpeg, APIERR_REFUSEDCMD, false},
        {"the PDF of the 3D window", APIWind_3DModelID, APIFType_PdfFile, &page, APIERR_REFUSEDCMD, false},
        {"a detail window", APIWind_DetailID, APIFType_PNGFile, &png, APIERR_REFUSEDCMD, false},
        {"a floor plan that shows nothing", APIWind_FloorPlanID, APIFType_PNGFile, &png, APIERR_GENERAL, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        host.views.frontWindow = c.window;
        // Clearing lasts for the rest of the test, so the case that asks for it stands last; any
        // case after it would run on an empty project.
        if (c.withoutElements)
            host.model.GetProject().elements.clear();
        EXPECT_EQ(Save(c.type, path, c.formatPars), c.expected);
        EXPECT_EQ(DrawingTesting::ReadFile(path), "earlier");
    }
    host.views.frontWindow = APIWind_FloorPlanID;
    // The last case emptied the project, so an element is added again. Otherwise the save could
    // fail for an empty plan, which gives the same error code as the missing folder.
    AddElements(1);
    EXPECT_EQ(Save(APIFType_PNGFile, Target("no such folder/plan.png"), &png), APIERR_GENERAL);
}

TEST_F(PlanWindowSaveTest, InjectedFaultStopsTheSaveBeforeAnythingIsWritten)
{
    host.calls.InjectFault("SAVE", APIERR_MEMFULL);
    // The page is a size that succeeds in the PDF test above, which leaves the injected fault as
    // the only reason for the save to fail.
    API_SavePars_Pdf pdf = PdfParameters(24020.0f, 16020.0f);
    EXPECT_EQ(Save(APIFType_PdfFile, Target("plan.pdf"), &pdf), APIERR_MEMFULL);
    EXPECT_FALSE(IO::fileSystem.Contains(IO::Location(GS::UniString(Target("plan.pdf")))));
}

}  // namespace
