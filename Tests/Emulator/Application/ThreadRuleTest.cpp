// The host's thread rule: its add-on interface and dialog framework serve the main thread; a call
// from another thread is refused, changes nothing, and is recorded for tests, standard error and
// the console; the operations offered to any thread work from every thread.
#include "HostFixture.hpp"

#include <functional>
#include <thread>

namespace {

// Each test drives the inherited host from a worker or from the main thread, then reads the host's
// records back on the main thread. OnWorker returns only after its thread has ended, so those
// reads need no lock.
class ThreadRuleTest : public HostTest {
protected:
    // Runs `call` on a new thread named `name` and waits for it.
    static void OnWorker(const std::function<void()>& call, const char* name = "worker")
    {
        std::thread worker([&] {
            // The thread names itself before the call, so a violation recorded during the call
            // already carries the name. Linux takes at most 15 characters here; "jobThread" has 9.
            pthread_setname_np(pthread_self(), name);
            call();
        });
        // The join also keeps the captured references valid, since `call` and `name` outlive the
        // thread.
        worker.join();
    }
};

TEST_F(ThreadRuleTest, MainThreadOperationsFromAWorkerAreRefusedRecordedAndChangeNothing)
{
    AddElements(2);
    ASSERT_EQ(ACAPI_Register_Menu(32500, 32510, MenuCode_UserDef, 0), NoError);
    const GS::Guid paletteGuid("1D5C3A2B-4E6F-4A7B-8C9D-0E1F2A3B4C5D");
    DG::Palette palette(1, 32500, 1, paletteGuid);
    // Drops what the setup calls above left in the log, so that the checks below see the workers'
    // attempts only.
    host.calls.Clear();

    struct Case {
        const char* operation;  // as recorded
        // Answers true when the call gave its own form of refusal: an error code, false, a module
        // number of 0, or button 1 for the alert.
        std::function<bool()> refused;
    };
    const Case cases[] = {
        {"APPL",
         [] {
             API_ServerApplicationInfo info;
             return ACAPI_Environment(APIEnv_ApplicationID, &info) != NoError;
         }},
        {"CHWD",
         [] {
             API_WindowInfo window;
             window.typeID = APIWind_3DModelID;
             return ACAPI_Automate(APIDo_ChangeWindowID, &window) != NoError;
         }},
        {"SMIF",
         [] {
             API_MenuItemRef item{32500, 1};
             GSFlags flags = API_MenuItemChecked;
             return ACAPI_Interface(APIIo_SetMenuItemFlagsID, &item, &flags) != NoError;
         }},
        {"ACAPI_Element_Select",
         [] {
             API_Neig neig;
             neig.guid = HostTesting::TestGuid(1);
             return ACAPI_Element_Select({neig}, true) != NoError;
         }},
        {"ACAPI_Element_Filter", [] { return !ACAPI_Element_Filter(HostTesting::TestGuid(1), APIFilt_In3D); }},
        {"ACAPI_GetOwnResModule", [] { return ACAPI_GetOwnResModule() == 0; }},
        {"DG::Palette::Hide",
         [&] {
             // Hide gives no result to judge by, so the case answers true and the recorded
             // violation alone shows the refusal.
             palette.Hide();
             return true;
         }},
        {"DG::InformationAlert", [] { return DG::InformationAlert("From a worker", "", "OK") == 1; }},
    };
    for (const Case& c : cases) {
        bool refused = false;
        OnWorker([&] { refused = c.refused(); }, "jobThread");
        EXPECT_TRUE(refused) << c.operation;
        // Taking must also empty the list: with a plain read, the second case would find two
        // violations instead of one.
        const std::vector<Emulator::ThreadViolation> violations = host.calls.TakeThreadViolations();
        ASSERT_EQ(violations.size(), 1u) << c.operation;
        EXPECT_EQ(violations[0].operation, c.operation);
        EXPECT_EQ(violations[0].thread, "jobThread");
        EXPECT_TRUE(host.calls.WasCalled(c.operation)) << c.operation << ": the log shows the attempt";
    }
    // The attempts aimed at visible changes: selecting element 1, bringing the 3D window to the
    // front, checking menu item 1 and showing an alert. None may have left a trace.
    EXPECT_TRUE(host.model.GetSelection().empty());
    EXPECT_EQ(host.views.frontWindow, APIWind_FloorPlanID);
    EXPECT_FALSE(host.registrations.IsMenuItemChecked(32500, 1));
    EXPECT_TRUE(host.ui.alerts.empty());
}

TEST_F(ThreadRuleTest, TheMainThreadItselfBreaksNoRule)
{
    API_ServerApplicationInfo info;
    // This is the same request as the "APPL" case above, so only the calling thread can make the
    // difference.
    EXPECT_EQ(ACAPI_Environment(APIEnv_ApplicationID, &info), NoError);
    EXPECT_TRUE(host.calls.GetThreadViolations().empty());
}

TEST_F(ThreadRuleTest, AnyThreadMayHandOverKeepTheModuleAndUseFilesTextsAndThreads)
{
    bool ran = false;
    OnWorker([&] {
        EXPECT_FALSE(ACAPI_IsMainThread());
        EXPECT_EQ(ACAPI_KeepInMemory(true), NoError);
        // The worker only queues this function. `ran` becomes true only if it later runs on the
        // main thread; it stays false if it never runs or runs on the worker.
        EXPECT_EQ(ACAPI_CallFromEventLoop([&] { ran = ACAPI_IsMainThread(); }), NoError);
        IO::Location folder(GS::UniString(*tempRoot / "made-by-a-worker"));
        EXPECT_EQ(IO::fileSystem.CreateFolderTree(folder), NoError);
        EXPECT_EQ(ACAPI_KeepInMemory(false), NoError);
    });
    // The worker has already ended, so the queued function runs here, on the main thread.
    host.GetEventLoop().RunPending();
    EXPECT_TRUE(ran);
    EXPECT_EQ(host.registrations.KeepInMemoryCount(), 0);
    EXPECT_EQ(host.environment.GetCreatedFolders(), std::vector<std::string>{*tempRoot / "made-by-a-worker"});
    EXPECT_TRUE(host.calls.GetThreadViolations().empty());
}

TEST_F(ThreadRuleTest, KeepInMemoryRequestsAreCountedAndAReleaseWithoutOneIsRefused)
{
    EXPECT_EQ(ACAPI_KeepInMemory(true), NoError);
    EXPECT_EQ(ACAPI_KeepInMemory(true), NoError);
    EXPECT_EQ(host.registrations.KeepInMemoryCount(), 2);
    EXPECT_EQ(ACAPI_KeepInMemory(false), NoError);
    EXPECT_EQ(ACAPI_KeepInMemory(false), NoError);
    // The count goes 2, 1, 0 above; a third release must fail and leave it at 0 rather than at -1.
    EXPECT_NE(ACAPI_KeepInMemory(false), NoError) << "no request is left to release";
    EXPECT_EQ(host.registrations.KeepInMemoryCount(), 0);
}

TEST_F(ThreadRuleTest, TheExceptionsAreTheHandOverKeepInMemoryThreadsFilesTextsAndJSON)
{
    for (const char* operation :
         {"ACAPI_CallFromEventLoop", "ACAPI_KeepInMemory", "ACAPI_IsMainThread", "GS::Thread::Start",
          "IO::FileSystem::CreateFolder", "GS::UniString::ToUtf8", "JSON::Parser::Parse"})
        EXPECT_TRUE(Emulator::IsAnyThreadOperation(operation)) << operation;
    // The bare "IO" and the empty name must not pass merely because they begin a permitted name
    // such as "IO::FileSystem::CreateFolder".
    for (const char* operation : {"APPL", "CP3D", "ACAPI_Element_Select", "ACAPI_RegisterModelessWindow",
                                  "DG::Browser::ExecuteJS", "DG::Palette::Show", "RSGetIndString", "IO", ""})
        EXPECT_FALSE(Emulator::IsAnyThreadOperation(operation)) << operation;
}

}  // namespace
