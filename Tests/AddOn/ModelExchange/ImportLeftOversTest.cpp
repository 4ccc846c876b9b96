// The temporary model files that a stopped process left in the resource folder go when the
// palette next starts; those of a process still running (which may still be writing them) stay.
#include "AddOnFixture.hpp"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace AddOnTesting;

// A child process that waits until it is killed; killed and reaped with this object.
class RunningProcess {
public:
    RunningProcess() : pid(::fork())
    {
        if (pid == 0) {
            for (;;)
                ::pause();
        }
    }
    ~RunningProcess()
    {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
    RunningProcess(const RunningProcess&) = delete;
    RunningProcess& operator=(const RunningProcess&) = delete;

    const pid_t pid;
};

// The id of a process that has ended and been reaped: no process has it now.
pid_t EndedProcess()
{
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(0);
    if (pid > 0)
        ::waitpid(pid, nullptr, 0);
    return pid;
}

std::vector<std::string> Entries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class ImportLeftOversTest : public AddOnTest {};

TEST_F(ImportLeftOversTest, TheLeftOversOfEndedProcessesGoWhenThePaletteStarts)
{
    const RunningProcess running;
    ASSERT_GT(running.pid, 0);
    const pid_t ended = EndedProcess();
    ASSERT_GT(ended, 0);
    const std::string dead = std::to_string(ended);
    const std::string live = std::to_string(running.pid);
    const std::string self = std::to_string(::getpid());

    const std::string resources = dataRoot->Path() + "/Dornavel/ArchiCAD/resources";
    std::filesystem::create_directories(resources);
    const std::vector<std::string> kept = {
        "House-V3.ifc",
        "TempIfcFile-" + live + "-1.part",  // of a process still running
        "TempIfcFile-" + self + "-9.part",  // of this process
        "TempIfcFile.ifc",                  // not of the form: not known to be a leftover
        "TempIfcFile-" + dead + ".part",    // no serial number: not of the form
        "note-" + dead + "-1.part",         // another prefix
    };
    const std::vector<std::string> leftOvers = {
        "TempIfcFile-" + dead + "-1.part",
        "TempIfcFile-" + dead + "-27.part",
    };
    for (const std::string& name : kept)
        std::ofstream(resources + "/" + name) << "kept";
    for (const std::string& name : leftOvers)
        std::ofstream(resources + "/" + name) << "cut off";
    // A folder of the form is no temporary file.
    std::filesystem::create_directories(resources + "/TempIfcFile-" + dead + "-2.part");

    Palette();
    std::vector<std::string> expected = kept;
    expected.push_back("TempIfcFile-" + dead + "-2.part");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Entries(resources), expected);
}

TEST_F(ImportLeftOversTest, APaletteStartsAlsoWithoutADataFolderToClean)
{
    host.calls.InjectFault("GSPF");
    Palette();
    EXPECT_TRUE(DornavelPalette::HasInstance());
    EXPECT_FALSE(std::filesystem::exists(dataRoot->Path() + "/Dornavel"));
}

}  // namespace
