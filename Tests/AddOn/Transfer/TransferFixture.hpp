// The add-on with its palette and a running service stand-in for the transfer tests: jobs made as
// the add-on's operations make them, run on their own named threads, and their hand-overs to the
// palette received on the main thread; libcurl's resources counted and checked after every test.
#pragma once

#include "AddOnFixture.hpp"
#include "CurlRecorder.hpp"
#include "HostThreads.hpp"
#include "ServiceStandIn.hpp"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace TransferTesting {

using ServiceTesting::ServiceFault;
using ServiceTesting::ServiceStandIn;

constexpr const char* ProjectId = "project-7";

class TransferTest : public AddOnTesting::AddOnTest {
protected:
    // The add-on's fixture; a fresh service whose address the add-on takes; the palette made.
    void SetUp() override;
    // Waits for every job, releasing what the service holds; fails when a libcurl handle, header
    // list or form is still alive.
    void TearDown() override;

    ServiceStandIn& Service() { return *service; }
    const std::string& Token() const { return service->Token(); }

    // A file of `bytes` bytes (a repeating pattern) in the test's temporary folder; its path.
    std::string MakeFile(const std::string& name, std::size_t bytes);

    // Starts `job` on a host thread named `threadName`, as the add-on's operations do.
    static void Start(GS::Runnable* job, const char* threadName = "transferJob");
    // Start, then run the host until the job and its hand-over have ended.
    void RunToEnd(GS::Runnable* job, const char* threadName = "transferJob");
    void WaitForJobs();

    // The page call-backs executed since the last call of this (or since SetUp), without the
    // progress reports.
    std::vector<std::string> TakeCallBacks();

private:
    std::size_t callBacksSeen = 0;
};

}  // namespace TransferTesting
