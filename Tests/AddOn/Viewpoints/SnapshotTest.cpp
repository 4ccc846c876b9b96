// The snapshot of a viewpoint: taken only from the 3D window in perspective, with the user told
// why not in English or German; the picture saved, uploaded on the thread "exportSnapshot", and
// the service's answer becoming the image id of the next viewpoints.
#include "AddOnFixture.hpp"
#include "HostThreads.hpp"
#include "Palette/Settings.hpp"
#include "ServiceStandIn.hpp"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

namespace {

using namespace AddOnTesting;
using ServiceTesting::ServiceFault;
namespace fs = std::filesystem;

// Follows a snapshot from the page's call to the image id in later viewpoints. The fixture starts
// a service, puts the 3D window in front and sends requests through Snapshot; pictures land in the
// temporary folder and uploads run on host threads. Tests that look at a running upload first
// delay the service's answer, wait for the request, inspect, then release the service and wait for
// the threads. Only after that wait are call-backs, stored uploads and image ids compared, since
// the threads produce them.
const char* const NotPerspectiveEnglish =
    "Current view is not perspective view.\n Please add a viewpoint in perspective view.";
const char* const NotPerspectiveGerman =
    "Die aktuelle Ansicht ist keine perspektive Ansicht.\n Bitte fügen Sie einen Viewpoint in der perspektiven "
    "Ansicht.";
const char* const AxonometryEnglish =
    "You are now in 3D-display mode Axonometry.\n Please change to perspective mode (Alt+Shift+3).";
const char* const AxonometryGerman = "Sie befinden sich im 3D-Darstellungsmodus Axonometrie. \n bitte wechseln sie in "
                                     "den Modus Perspektive (Alt+Umsch.+3).";

// Binary mode keeps the bytes unchanged on Windows too, where text mode would translate line ends.
// A file that cannot be opened gives an empty string.
std::string FileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Width and height from a PNG file's header; zeros when it is no PNG.
std::pair<int, int> PngSize(const std::string& path)
{
    const std::string bytes = FileBytes(path);
    // A PNG starts with an 8-byte signature, then the 4-byte length and the type "IHDR" of the
    // first chunk, then width at byte 16 and height at byte 20. Both numbers need 24 bytes, so
    // shorter files are turned away before any byte is read.
    if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || bytes.compare(12, 4, "IHDR") != 0)
        return {0, 0};
    // PNG numbers are big-endian. The cast to unsigned char comes first because a signed char
    // above 0x7F would spread its sign over the higher bytes. Width 720 is stored as 00 00 02 D0,
    // which gives 2 * 256 + 208.
    auto number = [&](std::size_t at) {
        return int((unsigned char)bytes[at]) << 24 | int((unsigned char)bytes[at + 1]) << 16 |
               int((unsigned char)bytes[at + 2]) << 8 | int((unsigned char)bytes[at + 3]);
    };
    return {number(16), number(20)};
}

class SnapshotTest : public AddOnTest {
protected:
    void SetUp() override
    {
        AddOnTest::SetUp();
        // A fatal assertion inside a called function ends only that function, so this wrapper is
        // what stops SetUp when the service does not start.
        ASSERT_NO_FATAL_FAILURE(StartService());
        AddElements(4);
        host.views.frontWindow = APIWind_3DModelID;
        Palette();
    }
    void TearDown() override
    {
        // Delayed answers are let go first, because an upload thread waiting for one could not
        // end. The base class is torn down only after the wait, so no upload still runs while the
        // fixture goes away.
        service->Release();
        EXPECT_TRUE(HostTesting::WaitForHostThreads());
        AddOnTest::TearDown();
    }

    // Takes bare members without the braces, so a test can leave one out or give it a wrong type.
    std::string Request(const std::string& members) const { return "{" + members + "}"; }
    std::string Access() const { return R"("token":")" + service->Token() + R"(","projectId":"p-1")"; }

    // The request travels as JSON text inside a JSON string: dump() adds the quotes and escapes.
    // That way even text that is no JSON, such as token=t, arrives as one valid string argument.
    CallResult Snapshot(const std::string& text) { return CallApi("ExportSnapshot", Js(nlohmann::json(text).dump())); }

    std::vector<std::string> Pictures() const
    {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(tempRoot->Path())) {
            if (entry.path().extension() == ".png")
                names.push_back(entry.path().filename().string());
        }
        // A directory iterator has no fixed order, so the names are sorted to make them
        // comparable.
        std::sort(names.begin(), names.end());
        return names;
    }

    std::vector<std::string> CallBacks() const { return CallBacksSince(0); }
};

TEST_F(SnapshotTest, OutsideThePerspective3DWindowTheUserIsToldWhyInTheirLanguage)
{
    struct Case {
        const char* why;
        API_WindowTypeID window;
        bool perspective;
        const char* language;
        const char* message;
    };
    // The floor plan and section cases have a perspective projection set, so the window kind alone
    // leads to the refusal. The axonometry cases have the right window and fail on the projection.
    const Case cases[] = {
        {"floor plan", APIWind_FloorPlanID, true, "ENG", NotPerspectiveEnglish},
        {"floor plan, German host", APIWind_FloorPlanID, true, "GER", NotPerspectiveGerman},
        {"section", APIWind_SectionID, true, "ENG", NotPerspectiveEnglish},
        {"3D window in axonometry", APIWind_3DModelID, false, "ENG", AxonometryEnglish},
        {"3D window in axonometry, German host", APIWind_3DModelID, false, "GER", AxonometryGerman},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        host.ui.alerts.clear();
        host.views.frontWindow = c.window;
        host.views.projection.isPersp = c.perspective;
        host.environment.SetLanguage(c.language);
        // The page's call answers true even though no picture is taken; the reason reaches the
        // user only through the alert.
        EXPECT_EQ(Describe(Snapshot(Request(Access()))), "bool:true");
        EXPECT_EQ(AlertTexts(), std::vector<std::string>{c.message});
        ASSERT_EQ(host.ui.alerts.size(), 1u);
        EXPECT_EQ(host.ui.alerts[0].buttons.GetSize(), 1u);
        EXPECT_TRUE(Pictures().empty()) << "no picture is taken";
        EXPECT_TRUE(Emulator::RunningHostThreads().empty()) << "no upload starts";
    }
    EXPECT_TRUE(service->Requests().empty());
}

TEST_F(SnapshotTest, APictureOfTheWindowIsUploadedAndItsIdIsTheNextViewpointsImage)
{
    EXPECT_EQ(StringOf(CallApi("AddViewpoint")), "") << "no viewpoint before a snapshot";
    // Width and height differ, so swapped sides would be noticed.
    host.views.SetWindowPixelSize(720, 480);
    // The long delay keeps the upload thread alive while the test looks at it; Release below ends
    // the delay early.
    ASSERT_TRUE(service->SetFault("/v1/resource", ServiceFault::Delay(std::chrono::minutes(10))));
    EXPECT_EQ(Describe(Snapshot(Request(Access()))), "bool:true");

    // Once the request has arrived, the picture has been saved and the upload thread is running,
    // so the checks below do not race with either.
    ASSERT_TRUE(service->WaitForRequests(1));
    EXPECT_EQ(Emulator::RunningHostThreads(), std::vector<std::string>{"exportSnapshot"}) << "one upload thread";
    EXPECT_TRUE(AlertTexts().empty());
    const std::vector<std::string> pictures = Pictures();
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_TRUE(std::regex_match(pictures[0], std::regex(R"(\d{4}-\d\d-\d\dT\d\d_\d\d_\d\dZ\.png)"))) << pictures[0];
    const std::string picture = *tempRoot / pictures[0];
    EXPECT_EQ(PngSize(picture), std::make_pair(720, 480));

    ASSERT_TRUE(service->Release());
    ASSERT_TRUE(HostTesting::WaitForHostThreads());
    EXPECT_EQ(CallBacks(), std::vector<std::string>{"InsertViewpoint()"});
    const std::vector<ServiceTesting::ReceivedRequest> requests = service->Requests();
    ASSERT_EQ(requests.size(), 1u);
    ASSERT_EQ(requests[0].parts.size(), 1u);
    EXPECT_EQ(requests[0].parts[0].fileName, pictures[0]);
    EXPECT_EQ(FileBytes(requests[0].storedPath), FileBytes(picture)) << "the upload carried the picture";

    // The service answers the new resource's id; every viewpoint from now on carries it.
    for (int capture = 1; capture <= 2; ++capture) {
        // The second capture shows that the first one does not use up the image id.
        const nlohmann::json viewpoint = nlohmann::json::parse(StringOf(CallApi("AddViewpoint")));
        EXPECT_EQ(viewpoint["imageId"], requests[0].storedId) << "capture " << capture;
    }
}

TEST_F(SnapshotTest, TheRequestIsReadAfterThePictureIsTaken)
{
    struct Case {
        const char* why;
        std::string text;
        const char* answer;  // what the page's call answers
    };
    // A missing member or a text that is no JSON ends quietly with true and no upload. A member of
    // the wrong type, or a list in place of the object, comes back to the page as an error.
    const Case cases[] = {
        {"no project id: nothing to upload", Request(R"("token":"t")"), "bool:true"},
        {"no token", Request(R"("projectId":"p-1")"), "bool:true"},
        {"not JSON", "token=t", "bool:true"},
        {"a token that is a number", Request(R"("token":7,"projectId":"p-1")"), "error:Bad cast."},
        {"a null project id", Request(R"("token":"t","projectId":null)"), "error:Bad cast."},
        {"a list, not an object", R"(["t","p-1"])", "error:Bad cast."},
    };
    std::size_t pictures = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(Describe(Snapshot(c.text)), c.answer);
        // The expected count grows by one in each case, from 1 to 6. Even a request that ends in
        // an error leaves its picture behind, and no picture replaces an earlier one.
        EXPECT_EQ(Pictures().size(), ++pictures) << "the picture was saved first";
        EXPECT_TRUE(Emulator::RunningHostThreads().empty());
    }
    EXPECT_TRUE(HostTesting::WaitForHostThreads());
    EXPECT_TRUE(service->Requests().empty());
    EXPECT_TRUE(CallBacks().empty());
}

TEST_F(SnapshotTest, TwoSnapshotsOfOneSecondGetPicturesOfTheirOwn)
{
    // Pictures of this second and the next ones are there already: each snapshot takes a new name.
    const GSTime now = TIGetTime();
    std::vector<std::string> earlier;
    // Twelve names are taken, from one second before now to ten seconds after it, so both
    // snapshots meet an existing name even if the clock moves on during the test.
    for (int second = -1; second <= 10; ++second) {
        GS::UniString stamp = TIGetISO8601TimeString(now + second * 1000, false);
        // Colons are not allowed in Windows file names. The stamp must match the names the
        // snapshot builds, or there would be no clash to test.
        stamp.ReplaceAll(":", "_");
        earlier.push_back(stamp.ToUtf8() + ".png");
        std::ofstream(*tempRoot / earlier.back()) << "earlier";
    }
    // Holding back the answers keeps the first upload unfinished while the second snapshot is
    // taken, so the two overlap.
    ASSERT_TRUE(service->SetFault("/v1/resource", ServiceFault::Delay(std::chrono::minutes(10))));
    Snapshot(Request(Access()));
    Snapshot(Request(Access()));
    ASSERT_TRUE(service->WaitForRequests(2));
    ASSERT_TRUE(service->Release());
    ASSERT_TRUE(HostTesting::WaitForHostThreads());

    std::vector<std::string> taken;
    for (const std::string& name : Pictures()) {
        if (std::find(earlier.begin(), earlier.end(), name) == earlier.end())
            taken.push_back(name);
        else
            EXPECT_EQ(FileBytes(*tempRoot / name), "earlier") << name << " was left alone";
    }
    ASSERT_EQ(taken.size(), 2u);
    // The clash is resolved by a hyphen and a number after the time stamp's Z.
    for (const std::string& name : taken)
        EXPECT_TRUE(std::regex_match(name, std::regex(R"(.*Z-\d+\.png)"))) << name;
    std::vector<std::string> uploaded;
    for (const ServiceTesting::ReceivedRequest& request : service->Requests()) {
        ASSERT_EQ(request.parts.size(), 1u);
        uploaded.push_back(request.parts[0].fileName);
        EXPECT_EQ(FileBytes(request.storedPath), FileBytes(*tempRoot / request.parts[0].fileName));
    }
    // The two uploads run on separate threads and may arrive in either order. The names in taken
    // are already sorted because they come from Pictures().
    std::sort(uploaded.begin(), uploaded.end());
    EXPECT_EQ(uploaded, taken);
    EXPECT_EQ(CallBacks(), (std::vector<std::string>{"InsertViewpoint()", "InsertViewpoint()"}));
}

}  // namespace
