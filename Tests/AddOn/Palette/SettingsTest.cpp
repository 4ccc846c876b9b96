// The settings that the embedding host may replace: the two addresses and the named limits.
#include "AddOnFixture.hpp"
#include "Palette/Limits.hpp"
#include "Palette/Settings.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace {

using namespace AddOnTesting;

TEST_F(AddOnTest, ConfigureKeepsWhatItIsNotGivenAndDropsTrailingSlashes)
{
    struct Case {
        const char* description;
        const char* webApp;
        const char* service;
        const char* expectedWebApp;
        const char* expectedService;
    };
    const Case cases[] = {
        {"null keeps both", nullptr, nullptr, TestWebAppURL, TestServiceBaseURL},
        {"empty keeps both", "", "", TestWebAppURL, TestServiceBaseURL},
        {"service without slash", nullptr, "https://other.example/v2", TestWebAppURL, "https://other.example/v2"},
        {"service with slashes", "https://app.example/", "https://other.example/v3//", "https://app.example/",
         "https://other.example/v3"},
    };
    for (const Case& c : cases) {
        DornavelConfigure(c.webApp, c.service);
        EXPECT_EQ(GetWebApplicationURL().ToUtf8(), c.expectedWebApp) << c.description;
        EXPECT_EQ(GetServiceAPIBaseURL().ToUtf8(), c.expectedService) << c.description;
    }
    // The palette of this program keeps the settings it was made with.
    DornavelConfigure(TestWebAppURL, TestServiceURL);
}

}  // namespace

namespace {

TEST(Limits, AreFoundByNameSetByTheHostAndDescribed)
{
    // Constructing the object is enough to make it known by name: FindLimit answers the address of
    // this very object, not of a copy.
    Limit limit("testLimitBytes", 4096, "bytes a test may keep");
    EXPECT_EQ(FindLimit("testLimitBytes"), &limit);
    EXPECT_EQ(limit.Get(), 4096u);

    struct Case {
        const char* description;
        const char* name;
        UInt64 value;
        bool taken;
        UInt64 expected;
    };
    // The rows build on each other: the 10 accepted by the first is what the three refused ones
    // must leave in place.
    const Case cases[] = {
        {"a new value", "testLimitBytes", 10, true, 10},
        {"0 would be no bound: refused, the value stays", "testLimitBytes", 0, false, 10},
        {"a name no limit has", "testLimitByte", 20, false, 10},
        {"no name", nullptr, 20, false, 10},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DornavelConfigureLimit(c.name, c.value), c.taken) << c.description;
        EXPECT_EQ(limit.Get(), c.expected) << c.description;
    }

    const nlohmann::json described = nlohmann::json::parse(DornavelDescribeLimits());
    const auto entry = std::find_if(described.begin(), described.end(),
                                    [](const nlohmann::json& e) { return e["name"] == "testLimitBytes"; });
    // The search must have found an entry before the next statement may dereference it.
    ASSERT_NE(entry, described.end()) << described.dump();
    EXPECT_EQ(*entry, nlohmann::json::parse(
                          R"({"name":"testLimitBytes","value":10,"default":4096,"meaning":"bytes a test may keep"})"));
    // Reset returns to the default given at construction, so 10 becomes 4096 again.
    limit.Reset();
    EXPECT_EQ(limit.Get(), 4096u);
}

}  // namespace
