// 'SAVE' of the 3D window as a PNG picture: the elements shown in 3D through the current camera,
// at the window's pixel size; what it refuses; what the call log shows.
#include "HostFixture.hpp"

#include <cairo.h>

#include <filesystem>

namespace {

// Saves the 3D window through the SAVE command and judges the PNG file by its size and by how many
// pixels differ from white. The fixture prepares three elements, puts the 3D window in front and
// fills in both parameter records; Save sends them and ReadPng loads the result with cairo. Tests
// compare pixel counts between two saves instead of exact images. Both saves go to the same path,
// so the first count must be read before the second save.
struct Picture {
    int width = 0;
    int height = 0;
    long nonWhite = 0;  // pixels that are not paper white
    bool read = false;
};

Picture ReadPng(const std::string& path)
{
    Picture picture;
    // cairo returns a surface even on failure, with the error in its status. The destroy call at
    // the end therefore suits both outcomes, and read stays false for a file that could not be
    // loaded.
    cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
        picture.read = true;
        picture.width = cairo_image_surface_get_width(surface);
        picture.height = cairo_image_surface_get_height(surface);
        // Cairo asks for a flush before the pixel memory is accessed directly.
        cairo_surface_flush(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        for (int y = 0; y < picture.height; ++y) {
            // The stride is the length of a row in bytes and may exceed the width times four, so
            // the row start is found on the byte pointer before the cast to 32-bit pixels.
            const auto* row = reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * stride);
            // The mask drops the top byte, which is alpha or unused, so only colour counts:
            // 0xFFFFFFFF and 0x00FFFFFF are both white and add 0.
            for (int x = 0; x < picture.width; ++x)
                picture.nonWhite += (row[x] & 0xFFFFFF) != 0xFFFFFF ? 1 : 0;
        }
    }
    cairo_surface_destroy(surface);
    return picture;
}

class Window3DPictureTest : public HostTest {
protected:
    // RefusesWhatItCannotSave calls this again before each case, so it has to restore every field
    // that a case may change.
    void SetUp() override
    {
        HostTest::SetUp();
        AddElements(3);
        host.views.frontWindow = APIWind_3DModelID;
        path = *tempRoot / "view.png";
        location = IO::Location(GS::UniString(path));
        save.fileTypeID = APIFType_PNGFile;
        // The record points at the member, so a test that assigns a new value to location
        // redirects the next save without touching save.
        save.file = &location;
        picture.colorDepth = APIColorDepth_TC32;
        picture.crop = true;
        picture.keepSelectionHighlight = true;
    }

    GSErrCode Save() { return ACAPI_Automate(APIDo_SaveID, &save, &picture); }

    std::string path;
    IO::Location location;
    API_FileSavePars save;
    API_SavePars_Picture picture;
};

TEST_F(Window3DPictureTest, IsAPngOfTheWindowsPixelSizeShowingTheModel)
{
    host.views.SetWindowPixelSize(640, 360);
    ASSERT_EQ(Save(), NoError);
    const Picture png = ReadPng(path);
    ASSERT_TRUE(png.read);
    EXPECT_EQ(png.width, 640);
    EXPECT_EQ(png.height, 360);
    // Of the 230400 pixels in a 640 x 360 picture, 500 are about 0.2 percent: enough to rule out
    // an empty picture without fixing how the boxes are drawn.
    EXPECT_GT(png.nonWhite, 500) << "the three boxes are drawn";
}

TEST_F(Window3DPictureTest, ShowsOnlyWhatThe3DWindowShows)
{
    for (Emulator::Element& element : host.model.GetProject().elements)
        element.shownIn3D = false;
    // This has to come before the first successful save, which would leave a file at the same path
    // and spoil the check that none exists.
    EXPECT_EQ(Save(), APIERR_GENERAL) << "a window showing nothing gives no picture";
    EXPECT_FALSE(std::filesystem::exists(path));

    host.model.GetProject().elements[0].shownIn3D = true;
    ASSERT_EQ(Save(), NoError);
    const long one = ReadPng(path).nonWhite;
    for (Emulator::Element& element : host.model.GetProject().elements)
        element.shownIn3D = true;
    ASSERT_EQ(Save(), NoError);
    EXPECT_GT(ReadPng(path).nonWhite, one) << "three boxes cover more than one";
}

TEST_F(Window3DPictureTest, FollowsTheCamera)
{
    ASSERT_EQ(Save(), NoError);
    const long fromSouthWest = ReadPng(path).nonWhite;
    // Far away, the same boxes cover less of the picture.
    API_3DProjectionInfo far = host.views.projection;
    // The record starts as a copy of the current projection, so the view cone and the target stay
    // as they were. The new camera stands about 320 units from the origin: the root of 200² + 200²
    // + 150².
    far.isPersp = true;
    far.u.persp.pos = API_Coord{-200, -200};
    far.u.persp.cameraZ = 150;
    ASSERT_EQ(ACAPI_Environment(APIEnv_Change3DProjectionSetsID, &far), NoError);
    ASSERT_EQ(Save(), NoError);
    EXPECT_LT(ReadPng(path).nonWhite, fromSouthWest);
}

TEST_F(Window3DPictureTest, RefusesWhatItCannotSave)
{
    struct Case {
        const char* why;
        std::function<void()> arrange;
        GSErrCode expected;
    };
    // The lambdas hold references to the fixture's members and run only after SetUp has restored
    // them, so each case starts from a request that would succeed.
    const Case cases[] = {
        {"a detail window in front: this host draws no picture of it",
         [&] { host.views.frontWindow = APIWind_DetailID; }, APIERR_REFUSEDCMD},
        {"no picture parameters", [&] { picture.colorDepth = API_ColorDepthID(3); }, APIERR_BADPARS},
        {"a folder that does not exist",
         [&] { location = IO::Location(GS::UniString(*tempRoot / "missing/view.png")); }, APIERR_GENERAL},
    };
    for (const Case& c : cases) {
        SetUp();
        c.arrange();
        EXPECT_EQ(Save(), c.expected) << c.why;
        EXPECT_FALSE(std::filesystem::exists(path)) << c.why;
    }
    // The location still points into the missing folder of the last case. Getting APIERR_BADPARS
    // rather than APIERR_GENERAL shows that the parameters are checked before the file is written.
    EXPECT_EQ(ACAPI_Automate(APIDo_SaveID, &save, nullptr), APIERR_BADPARS) << "no picture parameters at all";
}

TEST_F(Window3DPictureTest, TheCallLogShowsTheTargetAndThePictureParameters)
{
    ASSERT_EQ(Save(), NoError);
    const std::vector<Emulator::LoggedCall> log = host.calls.GetLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().operation, "SAVE");
    // The whole text is compared, so the picture settings in SetUp and this string have to change
    // together.
    EXPECT_EQ(log.back().arguments, "type 22, " + path + ", depth 9, flags 0011");
}

}  // namespace
