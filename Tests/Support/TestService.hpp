// The service stand-in of one test that needs the service: started in the test's SetUp, released
// and stopped when the test ends. The add-on's fixture (AddOnTest::StartService) and the end-to-end
// fixture (EndToEndTest::StartService) point the add-on at it.
#pragma once

#include "ServiceStandIn.hpp"

#include <memory>

namespace ServiceTesting {

class TestService {
public:
    TestService() = default;
    ~TestService() { Stop(); }
    TestService(const TestService&) = delete;
    TestService& operator=(const TestService&) = delete;

    // Starts a fresh stand-in; a fatal failure of the test, naming why, when it does not start.
    void Start(ServiceStandInOptions options = ServiceStandInOptions());
    // Ends the delays and stalls it holds, so that transfers waiting on it end, then stops it.
    void Stop();

    bool IsStarted() const { return service != nullptr; }
    ServiceStandIn* operator->() const { return service.get(); }
    ServiceStandIn& operator*() const { return *service; }

private:
    std::unique_ptr<ServiceStandIn> service;
};

}  // namespace ServiceTesting
