// The plan tests' fixture.
#include "PlanTestSupport.hpp"

#include <algorithm>
#include <filesystem>
#include <regex>

namespace PlanTesting {

// Prepares the host for plan calls, makes those calls as the page does, and reads their traces
// from the host's call log and temporary folder. The base set-up must come first, since the host's
// state is filled in after it. The helpers only observe, so a test can combine them in any order
// after its calls.
void PlanTest::SetUp()
{
    AddOnTest::SetUp();
    AddElements(3);
    host.views.frontWindow = APIWind_FloorPlanID;
    host.views.planWindowWidth = 500;
    host.views.planWindowHeight = 400;
    Palette();
    // Comes last, so that ArgumentsOf() sees the test's own calls and not those of the set-up.
    host.calls.Clear();
}

std::string PlanTest::CreatePlan(int planType)
{
    const AddOnTesting::CallResult result = CallApi("Create2dPlan", AddOnTesting::Js(std::to_string(planType)));
    EXPECT_TRUE(result.ok) << result.error;
    return StringOf(result);
}

std::vector<std::string> PlanTest::ArgumentsOf(const std::string& operation) const
{
    std::vector<std::string> arguments;
    for (const Emulator::LoggedCall& call : host.calls.GetLog()) {
        if (call.operation == operation)
            arguments.push_back(call.arguments);
    }
    return arguments;
}

std::vector<std::string> PlanTest::TemporaryFiles() const
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(tempRoot->Path())) {
        if (entry.is_regular_file())
            names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool IsTimeStampedName(const std::string& name, const std::string& extension)
{
    static const std::regex TimeStamp(R"(\d{4}-\d\d-\d\dT\d\d_\d\d_\d\dZ(-\d+)?)");
    // The length is checked first because the unsigned subtraction would wrap for a shorter name.
    // "2024-05-01T10_20_30Z-2.pdf" is cut to "2024-05-01T10_20_30Z-2", which matches.
    return name.size() > extension.size() &&
           name.compare(name.size() - extension.size(), extension.size(), extension) == 0 &&
           std::regex_match(name.substr(0, name.size() - extension.size()), TimeStamp);
}

std::string FileName(const std::string& path)
{
    return std::filesystem::path(path).filename().string();
}

}  // namespace PlanTesting
