// Injected faults stop a host call with their error before it changes anything; the call log
// records every call with its arguments.
#include "HostFixture.hpp"

#include <functional>

namespace {

using Emulator::LoggedCall;

// Arms faults in host.calls by operation name, makes ordinary host calls and checks three things:
// the error returned, the state left untouched and the entry in the call log. Faults come in three
// forms: on every call, on one counted call, or from a counted call onwards, and ClearFaults
// removes them. The log tests cover the order and text of the entries, the limits on their number
// and length, and the switch that lifts those limits. The last test checks that Reset returns the
// host to a clean start.
class FaultInjectionTest : public HostTest {};

struct FaultCase {
    const char* description;
    // The name under which the host knows the operation: the function's own name, or a four-letter
    // command code such as SA3D for calls made through a shared entry point.
    const char* operation;
    std::function<GSErrCode()> call;
    // True when the host state is exactly as before the call.
    std::function<bool(Emulator::Host&)> unchanged;
};

TEST_F(FaultInjectionTest, FaultStopsTheCallWithItsErrorAndChangesNothing)
{
    // The setup gives the cases something to disturb: one selected element to add to or deselect,
    // one hidden element to show, and a registered menu whose item could be checked.
    AddElements(3);
    host.model.SetSelection({HostTesting::TestGuid(1)});
    host.model.GetProject().elements[2].shownIn3D = false;
    ASSERT_EQ(ACAPI_Register_Menu(32500, 32510, MenuCode_UserDef, 0), NoError);
    const API_3DProjectionInfo projectionBefore = host.views.projection;

    const FaultCase cases[] = {
        {"select adds nothing", "ACAPI_Element_Select",
         [] {
             // If this got through, the selection would grow from one element to two, which the
             // size check would see.
             API_Neig neig;
             neig.guid = HostTesting::TestGuid(2);
             return ACAPI_Element_Select({neig}, true);
         },
         [](Emulator::Host& h) { return h.model.GetSelection().size() == 1; }},
        {"deselect keeps the selection", "ACAPI_Element_DeselectAll", [] { return ACAPI_Element_DeselectAll(); },
         [](Emulator::Host& h) { return h.model.GetSelection().size() == 1; }},
        {"show all keeps hidden elements hidden", "SA3D", [] { return ACAPI_Automate(APIDo_ShowAllIn3DID); },
         [](Emulator::Host& h) { return !h.model.GetProject().elements[2].shownIn3D; }},
        {"projection change keeps the camera", "CP3D",
         [] {
             API_3DProjectionInfo info;
             info.isPersp = false;
             return ACAPI_Environment(APIEnv_Change3DProjectionSetsID, &info);
         },
         [&](Emulator::Host& h) {
             return h.views.projection.isPersp == projectionBefore.isPersp &&
                    h.views.projection.u.persp.cameraZ == projectionBefore.u.persp.cameraZ;
         }},
        {"window change keeps the front window", "CHWD",
         [] {
             API_WindowInfo info;
             info.typeID = APIWind_3DModelID;
             return ACAPI_Automate(APIDo_ChangeWindowID, &info);
         },
         [](Emulator::Host& h) { return h.views.frontWindow == APIWind_FloorPlanID; }},
        {"menu flags stay clear", "SMIF",
         [] {
             API_MenuItemRef item{32500, 1};
             GSFlags flags = API_MenuItemChecked;
             return ACAPI_Interface(APIIo_SetMenuItemFlagsID, &item, &flags);
         },
         [](Emulator::Host& h) { return !h.registrations.IsMenuItemChecked(32500, 1); }},
        {"keep-in-memory is not counted", "ACAPI_KeepInMemory", [] { return ACAPI_KeepInMemory(true); },
         [](Emulator::Host& h) { return h.registrations.KeepInMemoryCount() == 0; }},
        {"hand-over posts nothing", "ACAPI_CallFromEventLoop",
         [] { return ACAPI_CallFromEventLoop([] { ADD_FAILURE() << "a refused hand-over ran"; }); },
         [](Emulator::Host&) { return Emulator::Host::Get().GetEventLoop().RunPending() == 0; }},
    };
    // The host is not reset between the cases, so a call that slipped through could also upset a
    // later check. The hand-over case tests itself twice: RunPending must find nothing, and the
    // posted function would report a failure if it ran.
    for (const FaultCase& c : cases) {
        // Removes the previous case's fault, so that only the operation under test is refused.
        host.calls.ClearFaults();
        host.calls.InjectFault(c.operation, APIERR_BADINDEX);
        EXPECT_EQ(c.call(), APIERR_BADINDEX) << c.description;
        EXPECT_TRUE(c.unchanged(host)) << c.description;
        // A refused call is logged too, so a test can tell a call that failed from one that was
        // never made.
        EXPECT_TRUE(host.calls.WasCalled(c.operation)) << c.description;
    }
}

TEST_F(FaultInjectionTest, FaultOfOneOperationLeavesTheOthersWorking)
{
    AddElements(1);
    // With no error code given, the injected fault answers APIERR_GENERAL.
    host.calls.InjectFault("GP3D");
    API_3DProjectionInfo projection;
    EXPECT_EQ(ACAPI_Environment(APIEnv_Get3DProjectionSetsID, &projection), APIERR_GENERAL);
    API_3DWindowInfo window;
    EXPECT_EQ(ACAPI_Environment(APIEnv_Get3DWindowSetsID, &window), NoError);
    EXPECT_EQ(window.hSize, host.views.windowSettings.hSize);

    host.calls.ClearFaults();
    EXPECT_EQ(ACAPI_Environment(APIEnv_Get3DProjectionSetsID, &projection), NoError);
}

TEST_F(FaultInjectionTest, CountedFaultStrikesOnlyTheChosenCall)
{
    // Calls are counted from this moment on, starting at 1 for the next one.
    host.calls.InjectFaultOnCall("ZOOM", 2, APIERR_BADINDEX);
    EXPECT_EQ(ACAPI_Automate(APIDo_ZoomID), NoError) << "the first call";
    EXPECT_EQ(ACAPI_Automate(APIDo_ZoomID), APIERR_BADINDEX) << "the second call";
    EXPECT_EQ(ACAPI_Automate(APIDo_ZoomID), NoError) << "the third call: the fault struck once";
    // Three calls were made and the second was refused before it zoomed, so the count is 2.
    EXPECT_EQ(host.views.zoomCount, 2);

    // A counted fault that has not struck yet is still pending, and ClearFaults has to remove that
    // kind as well.
    host.calls.InjectFaultOnCall("ZOOM", 1);
    host.calls.ClearFaults();
    EXPECT_EQ(ACAPI_Automate(APIDo_ZoomID), NoError) << "cleared before it struck";
}

TEST_F(FaultInjectionTest, StoppingFaultStrikesTheChosenCallOfAFamilyAndEveryOneAfterIt)
{
    const std::string folder = tempRoot->Path();
    const auto at = [&](const std::string& name) { return IO::Location(GS::UniString(folder + "/" + name)); };
    // The name is a prefix that covers a whole family, and its operations share one count:
    // creating "one" is call 1, creating "two" is call 2, and the deletion is already call 3.
    host.calls.InjectFaultFromCall("IO::", 2, APIERR_BADINDEX);
    EXPECT_EQ(IO::fileSystem.CreateFolder(at("one")), NoError) << "the first call of the family";
    EXPECT_EQ(IO::fileSystem.CreateFolder(at("two")), APIERR_BADINDEX) << "the second";
    EXPECT_EQ(IO::fileSystem.Delete(at("one")), APIERR_BADINDEX) << "every one after it, of any operation";
    EXPECT_EQ(ACAPI_Automate(APIDo_ZoomID), NoError) << "another family goes on";
    // The fault is still active, yet GetItemType answers, so the queries used here are not
    // stopped. "one" is still there because its deletion was refused, and "two" was never made.
    EXPECT_EQ(IO::fileSystem.GetItemType(at("one")), IO::FileSystem::Folder);
    EXPECT_EQ(IO::fileSystem.GetItemType(at("two")), IO::FileSystem::NotFound);

    host.calls.ClearFaults();
    EXPECT_EQ(IO::fileSystem.Delete(at("one")), NoError) << "cleared";
}

TEST_F(FaultInjectionTest, FaultOfABoolOperationAnswersFalse)
{
    AddElements(1);
    // The list really holds a first string, so the false and the empty text below come from the
    // fault and not from a missing entry. Both faults are active together.
    host.registrations.stringLists[32000] = {"first"};
    host.calls.InjectFault("ACAPI_Element_Filter");
    host.calls.InjectFault("RSGetIndString");
    EXPECT_FALSE(ACAPI_Element_Filter(HostTesting::TestGuid(1), APIFilt_In3D));
    GS::UniString text;
    EXPECT_FALSE(RSGetIndString(&text, 32000, 1, ACAPI_GetOwnResModule()));
    EXPECT_TRUE(text.IsEmpty());
}

TEST_F(FaultInjectionTest, LogRecordsCallsInOrderWithTheirArguments)
{
    AddElements(2);
    // Drops whatever the setup may have logged, so that the indexes below start at the first call
    // of interest.
    host.calls.Clear();
    API_Neig neig;
    neig.guid = HostTesting::TestGuid(2);
    ACAPI_Element_Select({neig}, true);
    API_WindowInfo window;
    window.typeID = APIWind_3DModelID;
    ACAPI_Automate(APIDo_ChangeWindowID, &window);
    API_3DProjectionInfo projection;
    bool kindOnly = true;
    ACAPI_Environment(APIEnv_Change3DProjectionSetsID, &projection, &kindOnly);

    const std::vector<LoggedCall> log = host.calls.GetLog();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].operation, "ACAPI_Element_Select");
    // The first entry is searched for its parts and not compared whole, so its exact layout may
    // change. The other two are compared as complete texts.
    EXPECT_NE(log[0].arguments.find(APIGuidToString(HostTesting::TestGuid(2)).ToUtf8()), std::string::npos)
        << log[0].arguments;
    EXPECT_NE(log[0].arguments.find("add"), std::string::npos) << log[0].arguments;
    EXPECT_EQ(log[1].operation, "CHWD");
    EXPECT_EQ(log[1].arguments, "4");
    EXPECT_EQ(log[2].operation, "CP3D");
    EXPECT_EQ(log[2].arguments, "parallel, kind only");
}

TEST_F(FaultInjectionTest, LogKeepsTheRecentCallsWithShortArgumentsUnlessAskedForEverything)
{
    const std::string longText(10000, 'x');
    const std::size_t kept = Emulator::CallLog::MaxKeptCalls;
    // Five calls more than the log keeps push out Call0 to Call4, so Call5 becomes the oldest.
    // Only the last call carries the long text, which keeps the check on shortening to one entry.
    for (std::size_t i = 0; i < kept + 5; ++i)
        host.calls.Log("Call" + std::to_string(i), i + 1 == kept + 5 ? longText : "short");
    std::vector<LoggedCall> log = host.calls.GetLog();
    ASSERT_EQ(log.size(), kept) << "the oldest calls went";
    EXPECT_EQ(log.front().operation, "Call5");
    EXPECT_EQ(log.back().operation, "Call" + std::to_string(kept + 4));
    // The note about the full length is added after the cut, so a shortened entry is somewhat
    // longer than MaxArgumentChars.
    EXPECT_EQ(log.back().arguments, longText.substr(0, Emulator::CallLog::MaxArgumentChars) + "... (10000 characters)");
    EXPECT_FALSE(host.calls.WasCalled("Call0"));

    host.calls.Clear();
    // Lifts both limits at once: the number of calls kept and the length of their arguments.
    host.calls.KeepEverything(true);
    for (std::size_t i = 0; i < kept + 5; ++i)
        host.calls.Log("Call", longText);
    log = host.calls.GetLog();
    EXPECT_EQ(log.size(), kept + 5);
    EXPECT_EQ(log.back().arguments, longText);

    // A selection of many elements is logged by its first elements and its count.
    host.calls.Clear();
    // The limits have to be back in force, because the selection below is expected to fit within
    // MaxArgumentChars.
    host.calls.KeepEverything(false);
    GS::Array<API_Neig> neigs;
    for (int n = 1; n <= 1000; ++n) {
        API_Neig neig;
        neig.guid = HostTesting::TestGuid(n);
        neigs.Push(neig);
    }
    ACAPI_Element_Select(neigs, true);
    log = host.calls.GetLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].arguments.find("(1000 in all)"), std::string::npos) << log[0].arguments;
    // Staying within the limit with the count still readable shows that the list was summed up on
    // purpose, not written out in full and then cut.
    EXPECT_LE(log[0].arguments.size(), Emulator::CallLog::MaxArgumentChars);
}

TEST_F(FaultInjectionTest, ResetClearsLogFaultsAndRegistrations)
{
    // Each call from here to the fault leaves one trace in the host, and each has its own check
    // after the Reset.
    ACAPI_Register_Menu(32500, 32510, MenuCode_UserDef, 0);
    ACAPI_RegisterModelessWindow(
        1, [](Int32, API_PaletteMessageID, GS::IntPtr) { return NoError; }, 0, HostTesting::TestGuid(1));
    ACAPI_Notify_CatchSelectionChange([](const API_Neig*) { return NoError; });
    ACAPI_Notify_CatchProjectEvent(APINotify_Open, [](API_NotifyEventID, Int32) { return NoError; });
    ACAPI_KeepInMemory(true);
    // This kind of fault strikes every call until it is removed, so the zoom that succeeds at the
    // end proves that Reset removed it.
    host.calls.InjectFault("ZOOM");
    host.Reset();
    // Checked before the zoom below, which adds an entry of its own to the log.
    EXPECT_TRUE(host.calls.GetLog().empty());
    EXPECT_TRUE(host.registrations.menus.empty());
    EXPECT_TRUE(host.registrations.palettes.empty());
    EXPECT_EQ(host.registrations.selectionHandler, nullptr);
    EXPECT_EQ(host.registrations.projectHandler, nullptr);
    EXPECT_EQ(host.registrations.projectEventMask, 0u);
    EXPECT_EQ(host.registrations.KeepInMemoryCount(), 0);
    EXPECT_EQ(ACAPI_Automate(APIDo_ZoomID), NoError);
    EXPECT_EQ(host.views.zoomCount, 1);
}

}  // namespace
