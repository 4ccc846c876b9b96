// The module and a transfer still running: the host unloads the module only after the upload has
// ended and its answer has been handed to the palette, never while the job's code may still run.
#include "HostThreads.hpp"
#include "ModuleFixture.hpp"
#include "TestService.hpp"

#include <atomic>
#include <thread>

namespace {

using namespace ModuleTesting;
using ServiceTesting::ServiceFault;

class TransferUnloadTest : public ModuleTest {};

TEST_F(TransferUnloadTest, TheModuleIsUnloadedOnlyAfterARunningUploadHasEnded)
{
    ServiceTesting::TestService service;
    ASSERT_NO_FATAL_FAILURE(service.Start());
    addOn = std::make_unique<HostTesting::ScopedAddOn>(TestWebAppURL, service->BaseURL());
    ASSERT_TRUE(addOn->IsLoaded()) << addOn->GetError();
    OpenProject({BoxElement(1, API_Box3D{0, 0, 0, 4, 3, 2.5})});
    host.views.frontWindow = APIWind_3DModelID;
    ChooseMenu();

    // The service holds the upload until the unload has begun.
    ASSERT_TRUE(service->SetFault("/v1/resource", ServiceFault::Delay(std::chrono::minutes(10))));
    const auto taken = CallApi("ExportSnapshot", Emulator::JSValueFromJSON(R"("{\"token\":\")" + service->Token() +
                                                                           R"(\",\"projectId\":\"p\"}")"));
    ASSERT_TRUE(taken.ok) << taken.error;
    ASSERT_TRUE(service->WaitForRequests(1));
    EXPECT_EQ(Emulator::RunningHostThreads(), std::vector<std::string>{"exportSnapshot"});
    EXPECT_EQ(host.registrations.KeepInMemoryCount(), 2) << "the palette's request and the job's";

    // FreeData ends the palette's request; the job's holds the module until the upload ends.
    std::atomic<bool> released{false};
    std::thread releaser([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (host.registrations.KeepInMemoryCount() != 1 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        released = host.registrations.KeepInMemoryCount() == 1 && service->Release();
    });
    std::string report;
    const bool unloaded = addOn->GetModule().Unload(&report);
    releaser.join();
    EXPECT_TRUE(released) << "the unload did not wait with the job's request held";
    EXPECT_TRUE(unloaded) << report;
    EXPECT_FALSE(addOn->GetModule().IsLoaded());
    EXPECT_EQ(host.registrations.KeepInMemoryCount(), 0);
    EXPECT_TRUE(Emulator::RunningHostThreads().empty());
    const std::vector<ServiceTesting::ReceivedRequest> requests = service->AnsweredRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].done);
    EXPECT_EQ(ExecutedJS().back(), "InsertViewpoint()") << "the answer reached the palette before the unload";
}

}  // namespace
