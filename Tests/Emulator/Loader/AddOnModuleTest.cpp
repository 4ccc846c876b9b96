// The module loader: its own failures (the real add-on is loaded by the add-on's tests), and the
// wait before unloading.
#include "HostFixture.hpp"

namespace {

class AddOnModuleTest : public HostTest {};

// Hands a piece of work to the main thread, then releases one keep-in-memory request.
class ReleasingTask : public GS::Runnable {
public:
    explicit ReleasingTask(bool* handedOver) : handedOver(handedOver) {}
    void Run() override
    {
        bool* flag = handedOver;
        ACAPI_CallFromEventLoop([flag] { *flag = ACAPI_IsMainThread(); });
        ACAPI_KeepInMemory(false);
    }

private:
    bool* handedOver;
};

TEST_F(AddOnModuleTest, LoadingAMissingFileReportsWhy)
{
    Emulator::AddOnModule module;
    std::string error;
    EXPECT_FALSE(module.Load(*tempRoot / "NoSuchAddOn.so", &error));
    EXPECT_FALSE(module.IsLoaded());
    EXPECT_NE(error.find("NoSuchAddOn.so"), std::string::npos) << error;
    API_Coord3D center;
    EXPECT_FALSE(module.ReadCenter(&center));
}

TEST_F(AddOnModuleTest, LoadingALibraryWithoutEntryPointsNamesTheMissingOne)
{
    // The host library itself is a loadable module without add-on entry points.
    Emulator::AddOnModule module;
    std::string error;
    EXPECT_FALSE(module.Load("libDornavelHost.so", &error));
    EXPECT_FALSE(module.IsLoaded());
    EXPECT_NE(error.find("CheckEnvironment"), std::string::npos) << error;
}

TEST_F(AddOnModuleTest, UnloadWaitsForKeepInMemoryRequestsAndGivesUpPastItsLimit)
{
    HostTesting::ScopedAddOn addOn;
    ASSERT_TRUE(addOn.IsLoaded()) << addOn.GetError();
    Emulator::AddOnModule& module = addOn.GetModule();
    // A request that nothing releases: the module stays, and the report says what holds it.
    ASSERT_EQ(ACAPI_KeepInMemory(true), NoError);
    module.SetUnloadWaitLimit(std::chrono::milliseconds(50));
    std::string report;
    EXPECT_FALSE(module.Unload(&report));
    EXPECT_TRUE(module.IsLoaded());
    EXPECT_NE(report.find("1 keep-in-memory request"), std::string::npos) << report;

    // Released on a worker thread while the main thread waits, with work handed over first.
    bool handedOver = false;
    GS::Thread releaser(GS::RunnableTask(new ReleasingTask(&handedOver)), "releaser");
    module.SetUnloadWaitLimit(std::chrono::seconds(30));
    releaser.Start();
    EXPECT_TRUE(module.Unload(&report)) << report;
    EXPECT_FALSE(module.IsLoaded());
    EXPECT_TRUE(handedOver) << "the hand-over ran before the module went";
    EXPECT_EQ(module.freeDataResult, NoError) << "FreeData once, before the first wait";
}

}  // namespace
