// A running dornavel-service and a folder of files for each test, with short request helpers.
#pragma once

#include "ServiceClient.hpp"
#include "ServiceStandIn.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

class ServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        service = std::make_unique<ServiceTesting::ServiceStandIn>(Options());
        ASSERT_TRUE(service->IsRunning()) << service->Error();
    }

    virtual ServiceTesting::ServiceStandInOptions Options() { return ServiceTesting::ServiceStandInOptions(); }

    // PATH is below the base URL, e.g. "/resource".
    ServiceTesting::ClientRequest Request(const std::string& method, const std::string& path) const
    {
        ServiceTesting::ClientRequest request;
        request.method = method;
        request.url = service->BaseURL() + path;
        request.headers = ServiceTesting::ServiceHeaders(service->Token());
        return request;
    }

    ServiceTesting::ClientResult Upload(const std::string& path, const std::string& file) const
    {
        ServiceTesting::ClientRequest request = Request("POST", path);
        request.filePath = file;
        return ServiceTesting::Perform(request);
    }

    ServiceTesting::ClientResult Download(const std::string& id) const
    {
        return ServiceTesting::Perform(Request("GET", "/resource/" + id));
    }

    // A test file of SIZE bytes in the test's folder.
    std::string MakeFile(const std::string& name, std::uint64_t size, unsigned seed = 1) const
    {
        const std::string path = files / name;
        ServiceTesting::WriteTestFile(path, size, seed);
        return path;
    }

    ServiceTesting::ScratchFolder files;
    std::unique_ptr<ServiceTesting::ServiceStandIn> service;
};
