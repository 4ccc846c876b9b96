// The histories' files (export history ".his", publish history ".phs") are replaced whole on any
// host: whether its move replaces an existing target or refuses it, and whichever file-system
// step of a save fails or is the last one before the process stops, a reader afterwards finds the
// old history or the new one, never none; the next save puts its history in place and leaves
// nothing beside it.
#include "AddOnFixture.hpp"

#include <algorithm>
#include <filesystem>
#include <functional>

namespace {

using namespace AddOnTesting;
using nlohmann::json;
namespace fs = std::filesystem;

constexpr const char* ProjectId = "project-7";

// How a save is interrupted at its n-th file-system operation.
enum class Interruption {
    Failure,  // only that operation fails; the save goes on as it can
    Stop      // that operation and every one after it fail: the process was killed there
};

struct HistoryKind {
    const char* name;
    const char* folder;  // below the data folder
    const char* file;
    // Saves `text` as the page does; the file-system operations of the save happen inside.
    std::function<void(const std::string& text)> save;
    // Loads the history as a new session does; the empty text when there is none.
    std::function<std::string()> read;
};

struct HostCase {
    const char* why;
    bool moveReplaces;  // the emulated host's file system replaces an existing target
    Interruption interruption;
};

class HistoryReplacementTest : public AddOnTest {
protected:
    void SetUp() override
    {
        AddOnTest::SetUp();
        Palette();
    }

    std::string DataFolder() const { return dataRoot->Path() + "/Dornavel/ArchiCAD"; }

    std::vector<HistoryKind> Kinds()
    {
        const auto exportSave = [](const std::string& text) {
            const json request = {{"projectId", ProjectId}, {"data", text}, {"isModel", true}};
            EXPECT_TRUE(BoolOf(CallApi("SaveExportHistoryData", Js(json(request.dump()).dump()))));
        };
        const auto exportRead = [] {
            const json request = {{"projectId", ProjectId}, {"model", true}};
            return StringOf(CallApi("GetExportHistory", Js(json(request.dump()).dump())));
        };
        const auto publishSave = [](const std::string& text) {
            const json request = {{"projectId", ProjectId}, {"publishSet", text}, {"publishItems", "[]"}};
            EXPECT_TRUE(BoolOf(CallApi("SetPublishHistory", Js(json(request.dump()).dump()))));
            EXPECT_TRUE(BoolOf(CallApi("SavePublishHistory")));
        };
        const auto publishRead = [] {
            // A new session: nothing in memory, the file loaded.
            Palette().ClearPublishHistory();
            EXPECT_TRUE(BoolOf(CallApi("GetPublishHistory", Js(json(ProjectId).dump()))));
            const json answer = json::parse(StringOf(CallApi("GetPublishItems", Js(json(ProjectId).dump()))));
            return answer.is_object() ? answer["publishSet"].get<std::string>() : std::string();
        };
        return {
            {"export history", "Export Model History", "project-7.his", exportSave, exportRead},
            {"publish history", "Publish History", "project-7.phs", publishSave, publishRead},
        };
    }

    // The files of the history's folder, sorted.
    std::vector<std::string> FilesOf(const HistoryKind& kind) const
    {
        std::vector<std::string> names;
        std::error_code error;
        for (const fs::directory_entry& entry : fs::directory_iterator(DataFolder() + "/" + kind.folder, error))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    void Clean(const HistoryKind& kind)
    {
        std::error_code error;
        fs::remove_all(DataFolder() + "/" + kind.folder, error);
        host.calls.ClearFaults();
    }

    // The file-system operations of a save of `text`, in order.
    std::vector<std::string> OperationsOfSave(const HistoryKind& kind, const std::string& text)
    {
        host.calls.Clear();
        kind.save(text);
        std::vector<std::string> operations;
        for (const std::string& operation : host.calls.GetOperations()) {
            if (operation.rfind("IO::", 0) == 0)
                operations.push_back(operation);
        }
        return operations;
    }

    // Interrupts the next save at its step-th file-system operation (from 1), as in `operations`.
    void Interrupt(Interruption interruption, const std::vector<std::string>& operations, std::size_t step)
    {
        if (interruption == Interruption::Stop) {
            host.calls.InjectFaultFromCall("IO::", int(step));
            return;
        }
        const std::string& operation = operations[step - 1];
        const long earlier = std::count(operations.begin(), operations.begin() + long(step), operation);
        host.calls.InjectFaultOnCall(operation, int(earlier));
    }

    // An uninterrupted save after whatever the interrupted ones left: its history is read, and the
    // folder holds the history's file alone.
    void ExpectCleanSaveAfter(const HistoryKind& kind, const std::string& description)
    {
        host.calls.ClearFaults();
        kind.save("last");
        EXPECT_EQ(kind.read(), "last") << description;
        EXPECT_EQ(FilesOf(kind), std::vector<std::string>{kind.file}) << description << ": nothing left beside it";
    }
};

TEST_F(HistoryReplacementTest, EveryInterruptedSaveLeavesTheOldOrTheNewHistoryReadable)
{
    const HostCase hosts[] = {
        {"a host whose move refuses an existing target, one step failing", false, Interruption::Failure},
        {"a host whose move refuses an existing target, stopped at a step", false, Interruption::Stop},
        {"a host whose move replaces an existing target, one step failing", true, Interruption::Failure},
        {"a host whose move replaces an existing target, stopped at a step", true, Interruption::Stop},
    };
    for (const HistoryKind& kind : Kinds()) {
        for (const HostCase& hostCase : hosts) {
            const std::string row = std::string(kind.name) + " on " + hostCase.why;
            host.environment.SetFileSystemReplacesFiles(hostCase.moveReplaces);
            Clean(kind);
            kind.save("old");
            const std::vector<std::string> operations = OperationsOfSave(kind, "new");
            ASSERT_FALSE(operations.empty()) << row;
            ASSERT_EQ(kind.read(), "new") << row;

            bool newSeen = false;
            for (std::size_t step = 1; step <= operations.size(); ++step) {
                const std::string description =
                    row + ", step " + std::to_string(step) + " (" + operations[step - 1] + ")";
                Clean(kind);
                kind.save("old");
                Interrupt(hostCase.interruption, operations, step);
                kind.save("new");
                host.calls.ClearFaults();
                const std::string read = kind.read();
                EXPECT_TRUE(read == "old" || read == "new") << description << ": read \"" << read << "\"";
                EXPECT_FALSE(newSeen && read == "old") << description << ": a later step brought the old one back";
                newSeen = newSeen || read == "new";
                if (step == 1) {
                    EXPECT_EQ(read, "old") << description << ": nothing was done yet";
                }

                // A save stopped over the residue of a stopped save: the history before it, or its own.
                if (hostCase.interruption == Interruption::Stop) {
                    for (std::size_t second = 1; second <= operations.size(); ++second) {
                        const std::string twice = description + ", then stopped at step " + std::to_string(second);
                        Clean(kind);
                        kind.save("old");
                        Interrupt(Interruption::Stop, operations, step);
                        kind.save("new");
                        host.calls.ClearFaults();
                        Interrupt(Interruption::Stop, operations, second);
                        kind.save("newer");
                        host.calls.ClearFaults();
                        const std::string readTwice = kind.read();
                        EXPECT_TRUE(readTwice == read || readTwice == "newer")
                            << twice << ": read \"" << readTwice << "\", before it \"" << read << "\"";
                        ExpectCleanSaveAfter(kind, twice);
                    }
                }
                Clean(kind);
                kind.save("old");
                Interrupt(hostCase.interruption, operations, step);
                kind.save("new");
                ExpectCleanSaveAfter(kind, description);
            }
            EXPECT_TRUE(newSeen) << row << ": the new history arrives before the save's last step";
        }
    }
    host.environment.SetFileSystemReplacesFiles(false);
}

}  // namespace
