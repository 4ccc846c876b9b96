// A freshly reset emulated host for one test: own data and temporary folders, the add-on's
// resources, and short helpers to fill the project and to load the built add-on module.
#pragma once

#include "Emulator.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace HostTesting {

// A new, empty folder below the system's temporary folder, removed with everything in it.
class TemporaryFolder {
public:
    explicit TemporaryFolder(const std::string& prefix = "dornavel-test");
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::string& Path() const { return path; }
    // PATH/name
    std::string operator/(const std::string& name) const { return path + "/" + name; }

private:
    std::string path;
};

// A fixed element GUID whose last group is `n` (distinct for distinct n).
API_Guid TestGuid(int n);

// Where the page's call-backs stand now: a mark for ExecutedCallBacksSince and
// ExecutedProgressSince.
std::size_t ExecutedCallBackMark();
// The call-back texts the add-on executed in its palette's page since `mark`, in order (0: since
// the host was reset or they were last cleared), without its transfers' progress reports.
std::vector<std::string> ExecutedCallBacksSince(std::size_t mark);
// The add-on's progress reports since `mark`, in order: the texts that call the page's
// DornavelProgress when it has one.
std::vector<std::string> ExecutedProgressSince(std::size_t mark);
// Whether an executed text is a progress report.
bool IsProgressReport(const std::string& text);

// Loads DefaultAddOnPath() for the scope; unloads it (FreeData, the wait, dlclose) at the end,
// and fails the test when the add-on would not let go of its module.
class ScopedAddOn {
public:
    explicit ScopedAddOn(const std::string& webAppURL = std::string(), const std::string& serviceURL = std::string());
    ~ScopedAddOn();
    ScopedAddOn(const ScopedAddOn&) = delete;
    ScopedAddOn& operator=(const ScopedAddOn&) = delete;

    bool IsLoaded() const { return module.IsLoaded(); }
    const std::string& GetError() const { return error; }
    Emulator::AddOnModule& GetModule() { return module; }

private:
    Emulator::AddOnModule module;
    std::string error;
};

}  // namespace HostTesting

// Every test starts with a host as freshly started: reset state, the test thread as main thread,
// the default (in-process) browser engine, data root and temporary root in fresh folders that are
// removed afterwards, and the add-on's resources when they exist. Every test fails when a host
// rule was broken meanwhile: a main-thread operation called on another thread, or a call the
// host refused as a misuse. A test that breaks one on purpose takes the record
// (host.calls.TakeThreadViolations(), TakeMisuses()).
class HostTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Fails the test for every thread violation and misuse recorded so far, and forgets them.
    void CheckHostRules();

    // Appends element `n` (GUID HostTesting::TestGuid(n)) to the project; box (n, 0, 0)-(n+1, 1, 1).
    Emulator::Element& AddElement(int n, const std::string& id = std::string(), API_ElemTypeID type = API_WallID);
    // Elements 1..count with IDs "E1".."E<count>".
    void AddElements(int count);

    Emulator::Host& host = Emulator::Host::Get();
    std::unique_ptr<HostTesting::TemporaryFolder> dataRoot;
    std::unique_ptr<HostTesting::TemporaryFolder> tempRoot;
    Int32 handlesAtStart = 0;  // LiveHandleCount() when the test began
};
