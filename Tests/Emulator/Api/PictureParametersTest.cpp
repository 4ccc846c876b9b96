// The picture saves' parameters: what the host refuses for each file type and window, and what the
// parameters it takes change in the picture and in what the host notes of the save.
#include "DrawingTestSupport.hpp"
#include "HostFixture.hpp"

#include <string>

namespace {

// Saves the front window as a picture through ACAPI_Automate and checks which parameters the host
// turns down and what the accepted ones change. SetUp provides a selected wall, an unselected slab
// and two window sizes. The tests take a parameter set from AddOns, alter it and pass it to Save
// with a file type and path. A refused save must leave neither a file nor an entry in
// savedDrawings; an accepted one is read back from disk and compared with the newest entry. The
// front window has to be set before each save, because the accepted view2D value depends on it.
class PictureParametersTest : public HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        // A wall the floor plan cuts, a slab below its cut.
        AddElement(1, "W-1").box = API_Box3D{0.0, 0.0, 0.0, 10.0, 0.3, 3.0};
        AddElement(2, "SL-1", API_SlabID).box = API_Box3D{0.0, 0.0, -0.3, 10.0, 2.0, 0.0};
        // The plan window and the 3D window get different sizes, so the width and height of a
        // saved picture also tell which of the two it was made from.
        host.views.planWindowWidth = 640;
        host.views.planWindowHeight = 480;
        host.views.SetWindowPixelSize(320, 240);
        // Only the wall is selected. The slab stays outside the selection so that a highlight
        // spreading to other elements would be noticed.
        host.model.SetSelection({HostTesting::TestGuid(1)});
    }

    std::string Target(const std::string& name) const { return tempRoot->Path() + "/" + name; }

    GSErrCode Save(API_FTypeID type, const std::string& path, API_SavePars_Picture* picture)
    {
        // The save parameters hold only the address of this local location, so it has to stay
        // alive until ACAPI_Automate has returned.
        IO::Location file{GS::UniString(path)};
        API_FileSavePars pars;
        pars.fileTypeID = type;
        pars.file = &file;
        return ACAPI_Automate(APIDo_SaveID, &pars, picture);
    }

    // What the add-on passes: not dithered, the 2D-view flag for a 2D window, cropped, the
    // selection kept highlighted.
    static API_SavePars_Picture AddOns(API_ColorDepthID depth, bool view2D)
    {
        API_SavePars_Picture picture;
        picture.colorDepth = depth;
        picture.dithered = false;
        picture.view2D = view2D;
        picture.crop = true;
        picture.keepSelectionHighlight = true;
        return picture;
    }
};

// The colour type in a PNG file's header: 2 RGB, 6 RGB with alpha.
int PngColourType(const std::string& path)
{
    const std::string bytes = DrawingTesting::ReadFile(path);
    // The colour type is byte 25 of a PNG: 8 bytes of signature, 4 of chunk length, 4 of chunk
    // name, 4 each for width and height, and 1 for the bit depth come before it. A shorter or
    // unreadable file gives -1, which matches no colour type. The cast keeps a byte above 127 from
    // turning negative.
    return bytes.size() > 25 ? static_cast<unsigned char>(bytes[25]) : -1;
}

TEST_F(PictureParametersTest, PicturesWithParametersTheTypeOrWindowDoesNotTakeAreRefused)
{
    // Takes the picture by value, so each case changes its own copy and the shared plan and
    // snapshot sets stay as they are for the next one.
    const auto with = [](API_SavePars_Picture picture, auto change) {
        change(picture);
        return picture;
    };
    const API_SavePars_Picture plan = AddOns(APIColorDepth_TC32, true);
    const API_SavePars_Picture snapshot = AddOns(APIColorDepth_TC32, false);
    // Apart from the JPEG row, each case alters one field of a set that suits its window and type,
    // so the refusal can be put down to that field. The section row starts from 24 bits because a
    // JPEG at 32 bits would already be refused for its depth. The JPEG row uses the plan set
    // unchanged, as there the depth itself is the fault being tested.
    const struct Case {
        const char* why;
        API_WindowTypeID window;
        API_FTypeID type;
        API_SavePars_Picture picture;
    } cases[] = {
        {"a colour depth the host does not know", APIWind_FloorPlanID, APIFType_PNGFile,
         with(plan, [](auto& p) { p.colorDepth = API_ColorDepthID(0); })},
        {"a colour depth of another kind (7) for PNG", APIWind_FloorPlanID, APIFType_PNGFile,
         with(plan, [](auto& p) { p.colorDepth = API_ColorDepthID(7); })},
        {"a JPEG holds no alpha channel", APIWind_FloorPlanID, APIFType_JPEGFile, plan},
        {"dithering a true-colour plan", APIWind_FloorPlanID, APIFType_PNGFile,
         with(plan, [](auto& p) { p.dithered = true; })},
        {"dithering a true-colour snapshot", APIWind_3DModelID, APIFType_PNGFile,
         with(snapshot, [](auto& p) { p.dithered = true; })},
        {"the floor plan saved as a 3D view", APIWind_FloorPlanID, APIFType_PNGFile,
         with(plan, [](auto& p) { p.view2D = false; })},
        {"a section saved as a 3D view", APIWind_SectionID, APIFType_JPEGFile,
         with(AddOns(APIColorDepth_TC24, true), [](auto& p) { p.view2D = false; })},
        {"the 3D window saved as a 2D view", APIWind_3DModelID, APIFType_PNGFile,
         with(snapshot, [](auto& p) { p.view2D = true; })},
        {"the 3D window at a depth of another kind", APIWind_3DModelID, APIFType_PNGFile,
         with(snapshot, [](auto& p) { p.colorDepth = API_ColorDepthID(3); })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        host.views.frontWindow = c.window;
        // Save takes a pointer to a picture that is not const, while the table is const, so the
        // case is copied first.
        API_SavePars_Picture picture = c.picture;
        EXPECT_EQ(Save(c.type, Target("refused"), &picture), APIERR_BADPARS);
        // The same target name serves all cases. That works because no case may create it, and a
        // file left by one would make this check fail at once.
        EXPECT_FALSE(IO::fileSystem.Contains(IO::Location(GS::UniString(Target("refused")))));
    }
    // Checked once after the loop: a refused save must not be noted by the host either, whichever
    // case it came from.
    EXPECT_TRUE(host.views.savedDrawings.empty());
}

TEST_F(PictureParametersTest, TheParametersTakenShowInThePictureAndInWhatTheHostNotes)
{
    // In the expected text the four flags stand in the order dithered, view2D, crop,
    // keepSelectionHighlight. The plan without cropping therefore gives 0101, the plan without
    // highlight 0110, and the cropped, highlighted 3D snapshot 0011. Depth reads 9 for 32 bits and
    // 8 for 24 bits.
    const struct Case {
        const char* description;
        API_WindowTypeID window;
        API_FTypeID type;
        API_ColorDepthID depth;
        bool crop;
        bool keepSelectionHighlight;
        int colourType;  // PNG: 2 RGB, 6 with alpha; JPEG: none
        // A height of 0 stands for "not known exactly" and switches the check below from equality
        // to an upper limit.
        int width, height;
        const char* parameters;
    } cases[] = {
        {"the add-on's plan PNG", APIWind_FloorPlanID, APIFType_PNGFile, APIColorDepth_TC32, true, true, 6, 640, 480,
         "depth 9, flags 0111"},
        {"a 24-bit plan PNG", APIWind_FloorPlanID, APIFType_PNGFile, APIColorDepth_TC24, true, true, 2, 640, 480,
         "depth 8, flags 0111"},
        {"the add-on's plan JPEG", APIWind_FloorPlanID, APIFType_JPEGFile, APIColorDepth_TC24, true, true, -1, 640, 480,
         "depth 8, flags 0111"},
        {"a plan not cropped: the whole drawing, no empty paper", APIWind_FloorPlanID, APIFType_PNGFile,
         APIColorDepth_TC32, false, true, 6, 640, 0, "depth 9, flags 0101"},
        {"a plan without the selection's highlight", APIWind_FloorPlanID, APIFType_PNGFile, APIColorDepth_TC32, true,
         false, 6, 640, 480, "depth 9, flags 0110"},
        {"the add-on's snapshot", APIWind_3DModelID, APIFType_PNGFile, APIColorDepth_TC32, true, true, 6, 320, 240,
         "depth 9, flags 0011"},
        {"a 24-bit snapshot", APIWind_3DModelID, APIFType_PNGFile, APIColorDepth_TC24, true, true, 2, 320, 240,
         "depth 8, flags 0011"},
        {"a snapshot not cropped: the 3D window's picture all the same", APIWind_3DModelID, APIFType_PNGFile,
         APIColorDepth_TC32, false, false, 6, 320, 240, "depth 9, flags 0000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        host.views.frontWindow = c.window;
        // The 2D flag is derived from the window because a mismatch is refused, as the test above
        // shows, and the save would then never reach the checks here.
        const bool window2D = c.window != APIWind_3DModelID;
        API_SavePars_Picture picture = AddOns(c.depth, window2D);
        picture.crop = c.crop;
        picture.keepSelectionHighlight = c.keepSelectionHighlight;
        const std::string path = Target(c.type == APIFType_PNGFile ? "picture.png" : "picture.jpg");
        // A failed save ends the test here, since the checks that follow need both the file and
        // the host's entry for it.
        ASSERT_EQ(Save(c.type, path, &picture), NoError);

        if (c.colourType >= 0) {
            EXPECT_EQ(PngColourType(path), c.colourType);
        }
        const DrawingTesting::Picture read =
            c.type == APIFType_PNGFile ? DrawingTesting::ReadPng(path) : DrawingTesting::ReadJpeg(path);
        ASSERT_EQ(read.error, "");
        EXPECT_EQ(read.width, c.width);
        if (c.height > 0) {
            EXPECT_EQ(read.height, c.height);
        } else {
            // The wall and slab together measure 10 by 2, which at 640 pixels wide makes a drawing
            // about 128 high. The limit of 300 leaves room for what surrounds it and still lies
            // well below the window's 480.
            EXPECT_LT(read.height, 300) << "a wide drawing in a picture only as high as it is";
        }

        // back() needs at least one entry, so an empty list has to stop the test before the next
        // line.
        ASSERT_FALSE(host.views.savedDrawings.empty());
        const Emulator::SavedDrawing& saved = host.views.savedDrawings.back();
        EXPECT_EQ(saved.file, path);
        EXPECT_EQ(saved.window, c.window);
        EXPECT_EQ(saved.parameters, c.parameters);
        // The noted size is compared with the decoded file rather than with the table, so it is
        // checked even where the table gives no exact height.
        EXPECT_EQ(saved.width, read.width);
        EXPECT_EQ(saved.height, read.height);
        bool wallHighlighted = false;
        // Each drawn shape holds an index into saved.elements, which leads back to the element's
        // GUID. An element may have several shapes, so one highlighted shape is enough for the
        // wall, whereas each shape of another element must be plain.
        for (const Drawing::DrawnShape& shape : saved.drawn.shapes) {
            if (saved.elements.at(shape.shape) == HostTesting::TestGuid(1))
                wallHighlighted = wallHighlighted || shape.highlighted;
            else
                EXPECT_FALSE(shape.highlighted) << "only the selection";
        }
        EXPECT_EQ(wallHighlighted, c.keepSelectionHighlight) << "the selected wall";
    }
}

}  // namespace
