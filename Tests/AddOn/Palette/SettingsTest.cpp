// The two settings that the embedding host may replace.
#include "AddOnFixture.hpp"
#include "Palette/Settings.hpp"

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
