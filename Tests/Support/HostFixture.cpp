// The shared host fixture and its helpers.
#include "HostFixture.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace HostTesting {

TemporaryFolder::TemporaryFolder(const std::string& prefix)
{
    std::error_code ignored;
    std::filesystem::path base = std::filesystem::temp_directory_path(ignored);
    // With an error code passed in, a failed lookup yields an empty path instead of an exception.
    if (base.empty())
        base = "/tmp";
    std::string pattern = (base / (prefix + "-XXXXXX")).string();
    // mkdtemp replaces the six X in the string's own buffer, so on success the pattern has become
    // the folder's real path.
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot create a temporary folder from " + pattern);
    path = pattern;
}

TemporaryFolder::~TemporaryFolder()
{
    std::error_code ignored;
    // The error code keeps a failed removal from throwing out of the destructor; whatever could
    // not be removed stays behind.
    std::filesystem::remove_all(path, ignored);
}

API_Guid TestGuid(int n)
{
    char text[40];
    // The last group is twelve hexadecimal digits: n = 26 gives 00000000001A and n = -1 gives
    // 0000FFFFFFFF. The 36 characters and their terminator fit the buffer of 40.
    std::snprintf(text, sizeof(text), "6F1C2A3B-0D4E-4F50-8A6B-%012X", unsigned(n));
    return APIGuidFromString(text);
}

std::size_t ExecutedCallBackMark()
{
    return Emulator::Host::Get().browsers.GetExecutedJS().size();
}

namespace {

// The filter behind both public lists. The mark is an index into all executed texts, reports
// included: with five texts and mark 2 it looks at indices 2 to 4, and a mark at or past the end
// gives an empty list.
std::vector<std::string> ExecutedSince(std::size_t mark, bool progress)
{
    const std::vector<GS::UniString> executed = Emulator::Host::Get().browsers.GetExecutedJS();
    std::vector<std::string> texts;
    for (std::size_t i = mark; i < executed.size(); ++i) {
        std::string text = executed[i].ToUtf8();
        if (IsProgressReport(text) == progress)
            texts.push_back(std::move(text));
    }
    return texts;
}

}  // namespace

bool IsProgressReport(const std::string& text)
{
    // Searching backwards from position 0 can match only at the start, so a text that merely
    // contains this call further on is not a report.
    return text.rfind("if (typeof DornavelProgress === \"function\") DornavelProgress(", 0) == 0;
}

std::vector<std::string> ExecutedCallBacksSince(std::size_t mark)
{
    return ExecutedSince(mark, false);
}

std::vector<std::string> ExecutedProgressSince(std::size_t mark)
{
    return ExecutedSince(mark, true);
}

ScopedAddOn::ScopedAddOn(const std::string& webAppURL, const std::string& serviceURL)
{
    module.Load(Emulator::DefaultAddOnPath(), &error, webAppURL, serviceURL);
}

ScopedAddOn::~ScopedAddOn()
{
    std::string report;
    // A module that did not load, or that the test already unloaded, is skipped. ADD_FAILURE
    // records the failure without throwing from the destructor.
    if (module.IsLoaded() && !module.Unload(&report))
        ADD_FAILURE() << report;
}

}  // namespace HostTesting

namespace {

// The project file's name of an element type.
std::string TypeName(API_ElemTypeID type)
{
    switch (type) {
    case API_WallID:
        return "Wall";
    case API_ColumnID:
        return "Column";
    case API_BeamID:
        return "Beam";
    case API_WindowID:
        return "Window";
    case API_DoorID:
        return "Door";
    case API_ObjectID:
        return "Object";
    case API_SlabID:
        return "Slab";
    case API_RoofID:
        return "Roof";
    case API_ZoneID:
        return "Zone";
    case API_StairID:
        return "Stair";
    default:
        return "Wall";
    }
}

}  // namespace

void HostTest::SetUp()
{
    host.Reset();
    host.GetEventLoop().AdoptCurrentThread();
    host.browsers.SetBrowserEngineFactory(nullptr);
    dataRoot = std::make_unique<HostTesting::TemporaryFolder>("dornavel-data");
    tempRoot = std::make_unique<HostTesting::TemporaryFolder>("dornavel-temp");
    host.environment.SetDataRoot(dataRoot->Path());
    host.environment.SetTempRoot(tempRoot->Path());
    // The resources are optional here so that tests of the bare host run without them.
    std::error_code ignored;
    if (std::filesystem::is_directory(Emulator::DefaultResourcesFolder(), ignored)) {
        std::string error;
        EXPECT_TRUE(host.registrations.LoadResources(Emulator::DefaultResourcesFolder(), &error)) << error;
    }
    // Counted last, so that handles still held after loading the resources belong to the baseline
    // and not to the test.
    handlesAtStart = Emulator::LiveHandleCount();
}

void HostTest::TearDown()
{
    // Work posted by the test must not run in the next one.
    host.GetEventLoop().RunPending();
    // Checked after the pending work, so that a rule broken by that work counts against this test,
    // and before the folders go.
    CheckHostRules();
    tempRoot.reset();
    dataRoot.reset();
}

void HostTest::CheckHostRules()
{
    // Taking the records also empties them, so a check made in mid-test is not reported again by
    // TearDown.
    for (const Emulator::ThreadViolation& violation : host.calls.TakeThreadViolations())
        ADD_FAILURE() << "the host's thread rule was broken: " << violation.operation << " (" << violation.arguments
                      << ") was called on thread \"" << violation.thread << "\"";
    for (const Emulator::Misuse& misuse : host.calls.TakeMisuses())
        ADD_FAILURE() << "the host refused " << misuse.operation << ": " << misuse.reason;
}

Emulator::Element& HostTest::AddElement(int n, const std::string& id, API_ElemTypeID type)
{
    Emulator::Element element;
    element.guid = HostTesting::TestGuid(n);
    element.type = type;
    element.typeName = TypeName(type);
    element.id = GS::UniString(id);
    element.box = API_Box3D{double(n), 0.0, 0.0, double(n) + 1.0, 1.0, 1.0};
    host.model.GetProject().elements.push_back(element);
    // The reference points into the project's own vector, so a later AddElement may invalidate it;
    // finish changing one element before adding the next.
    return host.model.GetProject().elements.back();
}

void HostTest::AddElements(int count)
{
    for (int n = 1; n <= count; ++n)
        AddElement(n, "E" + std::to_string(n));
}
