// The service stand-in of one test.
#include "TestService.hpp"

#include <gtest/gtest.h>

namespace ServiceTesting {

void TestService::Start(ServiceStandInOptions options)
{
    Stop();
    service = std::make_unique<ServiceStandIn>(std::move(options));
    ASSERT_TRUE(service->IsRunning()) << service->Error();
}

void TestService::Stop()
{
    if (service == nullptr)
        return;
    service->Release();
    service.reset();
}

}  // namespace ServiceTesting
