// IO framework: locations, files, folders, file-system operations and the tree enumerator, on
// real files in a temporary folder.
#include "InputOutput.hpp"

#include "Emulator.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Gives each test a folder of its own on the real disk and removes it afterwards. The aliases
// further down reuse this one class under other names, so that each group of tests gets its own
// suite name.
class TemporaryFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp needs the six X at the end and overwrites them in place with the name it made,
        // hence the writable string; root is taken from it only after the call.
        std::string pattern = (fs::temp_directory_path() / "frameworks-io-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
    }
    void TearDown() override
    {
        std::error_code error;
        // With an error code the removal reports instead of throwing, so a failed clean-up does
        // not break the test run.
        fs::remove_all(root, error);
    }

    IO::Location At(const std::string& relative = "") const
    {
        // The empty name is handled apart because root / "" would add a trailing separator to the
        // path.
        return IO::Location(GS::UniString((relative.empty() ? root : root / relative).string()));
    }
    void WriteFile(const std::string& relative, const std::string& content = "x") const
    {
        // Parent folders are made on the way, so a test can build "a/inner/deep.txt" in one call.
        fs::create_directories((root / relative).parent_path());
        // The unnamed stream is closed at the end of the statement, so the content is in the file
        // before the next step reads it.
        std::ofstream(root / relative) << content;
    }

    fs::path root;
};

// A location without a path records a failure and gives an empty string, so the comparison in the
// caller still runs.
std::string PathOf(const IO::Location& location)
{
    GS::UniString path;
    EXPECT_EQ(location.ToPath(&path), NoError);
    return path.ToUtf8();
}

TEST(Location, AppendsOnlyPlainNames)
{
    const struct {
        const char* description;
        const char* name;
        bool accepted;
    } cases[] = {
        {"plain name", "file.txt", true},    {"non-ASCII name", "M\xC3\xBCller.ifc", true},
        {"name with a space", "a b", true},  {"empty name", "", false},
        {"name with a slash", "a/b", false}, {"current folder", ".", false},
        {"parent folder", "..", false},
    };
    for (const auto& c : cases) {
        IO::Location location(GS::UniString("/tmp/base"));
        EXPECT_EQ(location.AppendToLocal(IO::Name(c.name)) == NoError, c.accepted) << c.description;
        // A refused name must leave the location as it was: "a/b" or ".." cannot lead it out of
        // /tmp/base or deeper than one level.
        EXPECT_EQ(PathOf(location), c.accepted ? std::string("/tmp/base/") + c.name : "/tmp/base") << c.description;
    }
    IO::Location empty;
    // Appending to an empty location fails rather than making the relative path "a", and an empty
    // location has no path to give.
    EXPECT_NE(empty.AppendToLocal(IO::Name("a")), NoError);
    GS::UniString path("unchanged");
    EXPECT_NE(empty.ToPath(&path), NoError);
    EXPECT_TRUE(empty.IsEmpty());
}

TEST(Location, KeepsNoTrailingSeparatorExceptTheRoot)
{
    EXPECT_EQ(PathOf(IO::Location(GS::UniString("/tmp/a/"))), "/tmp/a");
    EXPECT_EQ(PathOf(IO::Location(GS::UniString("/"))), "/");
    IO::Location root(GS::UniString("/"));
    // The root already ends in its separator, so appending must not add a second: "/" and "tmp"
    // give "/tmp", not "//tmp".
    ASSERT_EQ(root.AppendToLocal(IO::Name("tmp")), NoError);
    EXPECT_EQ(PathOf(root), "/tmp");
}

TEST(Location, NavigatesToLastNameAndParent)
{
    IO::Location location(GS::UniString("/tmp/a/report.pdf"));
    IO::Name name;
    ASSERT_EQ(location.GetLastLocalName(&name), NoError);
    EXPECT_EQ(name.ToString(), GS::UniString("report.pdf"));
    GS::UniString extension;
    ASSERT_EQ(name.GetExtension(&extension), NoError);
    EXPECT_EQ(extension, GS::UniString("pdf"));
    // GetParent answers with a new location and leaves this one alone, while DeleteLastLocalName
    // below shortens it in place. Had GetParent changed it, the result there would be "/tmp"
    // instead of "/tmp/a".
    EXPECT_EQ(PathOf(location.GetParent()), "/tmp/a");
    EXPECT_EQ(PathOf(IO::Location(GS::UniString("/tmp")).GetParent()), "/");
    ASSERT_EQ(location.DeleteLastLocalName(), NoError);
    EXPECT_EQ(PathOf(location), "/tmp/a");
    // The root's parent is the empty location, not the root again, so a walk upwards comes to an
    // end.
    EXPECT_TRUE(IO::Location(GS::UniString("/")).GetParent().IsEmpty());
}

TEST(Location, IsLegalAsAnAbsolutePathAndBecomesAFileURL)
{
    // In the URL the separators stay and other characters are escaped by their UTF-8 bytes: a
    // space is %20, # is %23, % is %25, the dash is %E2%80%93 and Ä is %C3%84. The zero character
    // case passes the length 8, as a plain C string would end at "/tmp/a".
    const struct Case {
        const char* description;
        GS::UniString path;
        bool legal;
        const char* url;
    } cases[] = {
        {"a plain path", "/tmp/plans/plan.dwg", true, "file:///tmp/plans/plan.dwg"},
        {"spaces, reserved and non-ASCII characters", "/tmp/Plan 1 #2%–Ä.dwg", true,
         "file:///tmp/Plan%201%20%232%25%E2%80%93%C3%84.dwg"},
        {"the root", "/", true, "file:///"},
        {"a relative path", "plans/plan.dwg", false, ""},
        {"another system's path", "C:\\Translators\\Default.xml", false, ""},
        {"the empty location", "", false, ""},
        {"a zero character", GS::UniString(std::string("/tmp/a\0b", 8)), false, ""},
    };
    for (const Case& c : cases) {
        const IO::Location location(c.path);
        // One flag covers both calls: a location with a bad status must not turn into a URL
        // either.
        EXPECT_EQ(location.GetStatus() == NoError, c.legal) << c.description;
        GS::UniString url;
        EXPECT_EQ(location.ToURL(&url) == NoError, c.legal) << c.description;
        if (c.legal) {
            EXPECT_EQ(url.ToUtf8(), c.url) << c.description;
        }
    }
}

using FileTest = TemporaryFolder;

TEST_F(FileTest, WritesAndReadsWholeFiles)
{
    IO::Location location = At("notes.txt");
    IO::File missing(location);
    EXPECT_NE(missing.GetStatus(), NoError) << "Fail on a missing file";

    std::string content("line 1\nW\xC3\xA4nde\n");
    // The zero is pushed on its own because appending a literal stops at the first zero. The whole
    // content is 7 + 7 + 1 + 10 = 25 bytes, with ä counting as two, and the length below is in
    // bytes.
    content.push_back('\0');
    content += "after zero";
    {
        // Create lets the object stand for a file that is not there yet. The inner block ends its
        // life before the file is opened again for reading.
        IO::File file(location, IO::File::Create);
        ASSERT_EQ(file.GetStatus(), NoError);
        // WriteAll and ReadAll work without a call to Open, unlike the reads and writes in pieces
        // of the next test.
        ASSERT_EQ(file.WriteAll(content), NoError);
    }
    IO::File file(location);
    ASSERT_EQ(file.GetStatus(), NoError);
    UInt64 length = 0;
    ASSERT_EQ(file.GetDataLength(&length), NoError);
    EXPECT_EQ(length, content.size());
    std::string read;
    ASSERT_EQ(file.ReadAll(&read), NoError);
    EXPECT_EQ(read, content);
}

TEST_F(FileTest, ReadsAndAppendsInPieces)
{
    IO::File file(At("data.bin"), IO::File::Create);
    ASSERT_EQ(file.Open(IO::File::WriteEmptyMode), NoError);
    ASSERT_EQ(file.WriteBin("abc", 3), NoError);
    ASSERT_EQ(file.Close(), NoError);
    // AppendMode keeps the three bytes already there, so the file holds "abcde"; WriteEmptyMode
    // would leave only "de".
    ASSERT_EQ(file.Open(IO::File::AppendMode), NoError);
    ASSERT_EQ(file.WriteBin("de", 2), NoError);
    ASSERT_EQ(file.Close(), NoError);

    ASSERT_EQ(file.Open(IO::File::ReadMode), NoError);
    char buffer[8] = {};
    USize read = 0;
    ASSERT_EQ(file.ReadBin(buffer, 4, &read), NoError);
    EXPECT_EQ(std::string(buffer, read), "abcd");
    // One byte is left of the five. Asking for four is still a success here, because the count
    // tells the caller how many arrived; without a count, as in the last read, too few bytes are
    // an error.
    ASSERT_EQ(file.ReadBin(buffer, 4, &read), NoError);
    EXPECT_EQ(std::string(buffer, read), "e") << "short read at the end";
    EXPECT_NE(file.ReadBin(buffer, 4), NoError) << "short read with nowhere to report it";
    EXPECT_EQ(file.Close(), NoError);
}

using FolderTest = TemporaryFolder;

TEST_F(FolderTest, OpensExistingOrCreatesOnRequest)
{
    // Without Create a folder has to exist already; the status is the only sign that it does not.
    EXPECT_NE(IO::Folder(At("missing")).GetStatus(), NoError);
    EXPECT_NE(IO::Folder(IO::Location()).GetStatus(), NoError);
    // Create makes the missing "new" on the way to "new/deeper" too.
    IO::Folder created(At("new/deeper"), IO::Folder::Create);
    ASSERT_EQ(created.GetStatus(), NoError);
    EXPECT_TRUE(fs::is_directory(root / "new/deeper"));
    WriteFile("plain");
    EXPECT_NE(IO::Folder(At("plain"), IO::Folder::Create).GetStatus(), NoError) << "a file is not a folder";
}

TEST_F(FolderTest, EnumeratesNamesSorted)
{
    // Written out of order, so the sorting must come from Enumerate. Files and folders share one
    // list, and c/inner.txt is absent from it because only the folder's own items are named.
    WriteFile("b.txt");
    WriteFile("a.txt");
    WriteFile("c/inner.txt");
    IO::Folder folder(At());
    GS::Array<IO::Name> names;
    ASSERT_EQ(folder.Enumerate(&names), NoError);
    ASSERT_EQ(names.GetSize(), 3u);
    EXPECT_EQ(names[0].ToString(), GS::UniString("a.txt"));
    EXPECT_EQ(names[1].ToString(), GS::UniString("b.txt"));
    EXPECT_EQ(names[2].ToString(), GS::UniString("c"));
}

using FileSystemTest = TemporaryFolder;

TEST_F(FileSystemTest, CreatesAndDeletesFolderTrees)
{
    IO::Location deep = At("one/two/three");
    ASSERT_EQ(IO::fileSystem.CreateFolderTree(deep), NoError);
    EXPECT_EQ(IO::fileSystem.GetItemType(deep), IO::FileSystem::Folder);
    // CreateFolderTree asks for the folder to be there and accepts one that is; CreateFolder asks
    // for a new one and fails on the same path.
    EXPECT_EQ(IO::fileSystem.CreateFolderTree(deep), NoError) << "existing tree";
    EXPECT_NE(IO::fileSystem.CreateFolder(deep), NoError) << "existing folder";
    WriteFile("one/two/file.txt");
    EXPECT_EQ(IO::fileSystem.GetItemType(At("one/two/file.txt")), IO::FileSystem::File);
    // "file.txt" is a file, so it cannot hold the folder "x".
    EXPECT_NE(IO::fileSystem.CreateFolderTree(At("one/two/file.txt/x")), NoError) << "below a file";

    // Deletes the folder together with what is in it, and treats an item that is already gone as
    // done. Only a location that names nothing is an error.
    ASSERT_EQ(IO::fileSystem.Delete(At("one")), NoError);
    EXPECT_EQ(IO::fileSystem.GetItemType(At("one")), IO::FileSystem::NotFound);
    EXPECT_FALSE(IO::fileSystem.Contains(At("one")));
    EXPECT_EQ(IO::fileSystem.Delete(At("one")), NoError) << "deleting a missing item";
    EXPECT_NE(IO::fileSystem.Delete(IO::Location()), NoError) << "empty location";
}

TEST_F(FileSystemTest, CopiesMovesAndRenames)
{
    WriteFile("source.txt", "content");
    // One file passes through all three operations, source.txt to copy.txt to renamed.txt to
    // sub/moved.txt, and the checks after them show that just the original and the last name
    // remain.
    ASSERT_EQ(IO::fileSystem.Copy(At("source.txt"), At("copy.txt")), NoError);
    ASSERT_EQ(IO::fileSystem.Rename(At("copy.txt"), IO::Name("renamed.txt")), NoError);
    ASSERT_EQ(IO::fileSystem.CreateFolder(At("sub")), NoError);
    ASSERT_EQ(IO::fileSystem.Move(At("renamed.txt"), At("sub/moved.txt")), NoError);
    EXPECT_TRUE(fs::exists(root / "source.txt"));
    EXPECT_FALSE(fs::exists(root / "copy.txt"));
    EXPECT_FALSE(fs::exists(root / "renamed.txt"));
    std::string read;
    ASSERT_EQ(IO::File(At("sub/moved.txt")).ReadAll(&read), NoError);
    EXPECT_EQ(read, "content");
    EXPECT_NE(IO::fileSystem.Move(At("missing"), At("elsewhere")), NoError);
    EXPECT_NE(IO::fileSystem.Copy(At("missing"), At("elsewhere")), NoError);
    // Rename takes a name and stays in the same folder; a name with a slash would make it a move
    // and is refused.
    EXPECT_NE(IO::fileSystem.Rename(At("source.txt"), IO::Name("a/b")), NoError);

    ASSERT_EQ(IO::fileSystem.Copy(At("sub"), At("sub copy")), NoError) << "a folder with everything in it";
    ASSERT_EQ(IO::File(At("sub copy/moved.txt")).ReadAll(&read), NoError);
    EXPECT_EQ(read, "content");
}

enum class Operation { Move, Rename, Copy };
enum class Existing { Nothing, File, Folder };

const char* NameOf(Operation operation)
{
    return operation == Operation::Move ? "move" : operation == Operation::Rename ? "rename" : "copy";
}

// One operation onto one kind of target. The rows must name the outcome for both the error code
// and the files, since the test derives what should be on disk from it.
struct OntoCase {
    const char* why;
    Operation operation;
    bool folderSource;   // a folder holding "inner.txt" instead of a file
    Existing existing;   // what is at the target before
    bool replacingHost;  // the environment's switch for a file system that replaces files
    GSErrCode expected;
};

// Reads a file of the folder; "(none)" when it is not there.
std::string ContentAt(const fs::path& path)
{
    // A missing file and an empty one get different answers: "(none)" and "". The fault test
    // further down depends on that.
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return "(none)";
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TEST_F(FileSystemTest, MoveRenameAndCopyRefuseAnExistingTargetUnlessTheHostReplacesFiles)
{
    const GSErrCode Exists = IO::FileSystem::TargetExists;
    const OntoCase cases[] = {
        {"onto nothing", Operation::Move, false, Existing::Nothing, false, NoError},
        {"onto nothing", Operation::Rename, false, Existing::Nothing, false, NoError},
        {"onto nothing", Operation::Copy, false, Existing::Nothing, false, NoError},
        {"a folder onto nothing", Operation::Move, true, Existing::Nothing, false, NoError},
        {"a folder onto nothing", Operation::Copy, true, Existing::Nothing, false, NoError},
        // The host's own file system: nothing is ever replaced.
        {"onto a file", Operation::Move, false, Existing::File, false, Exists},
        {"onto a file", Operation::Rename, false, Existing::File, false, Exists},
        {"onto a file", Operation::Copy, false, Existing::File, false, Exists},
        {"onto a folder", Operation::Move, false, Existing::Folder, false, Exists},
        {"onto a folder", Operation::Rename, false, Existing::Folder, false, Exists},
        // Not copied into the folder, as a shell's copy would.
        {"onto a folder", Operation::Copy, false, Existing::Folder, false, Exists},
        {"a folder onto a folder", Operation::Move, true, Existing::Folder, false, Exists},
        {"a folder onto a file", Operation::Copy, true, Existing::File, false, Exists},
        // A file system that replaces files replaces a file with a file, and nothing else.
        {"replacing: onto a file", Operation::Move, false, Existing::File, true, NoError},
        {"replacing: onto a file", Operation::Rename, false, Existing::File, true, NoError},
        {"replacing: onto a file", Operation::Copy, false, Existing::File, true, NoError},
        {"replacing: onto a folder", Operation::Move, false, Existing::Folder, true, Exists},
        {"replacing: onto a folder", Operation::Copy, false, Existing::Folder, true, Exists},
        {"replacing: a folder onto a file", Operation::Move, true, Existing::File, true, Exists},
        {"replacing: a folder onto a folder", Operation::Rename, true, Existing::Folder, true, Exists},
    };
    // The host is shared by the tests in this program, so the switch outlives a case unless it is
    // set back.
    Emulator::EnvironmentState& environment = Emulator::Host::Get().environment;
    for (const OntoCase& c : cases) {
        const std::string description = std::string(NameOf(c.operation)) + " " + c.why;
        // The case before leaves its files behind, and a leftover target would turn "onto nothing"
        // into "onto a file".
        fs::remove_all(root / "case");
        const fs::path folder = root / "case";
        fs::create_directories(folder);
        const fs::path source = folder / "source";
        const fs::path target = folder / "target";
        // The file whose content is followed: source itself, or source/inner.txt when a folder is
        // moved or copied.
        const fs::path sourceFile = c.folderSource ? source / "inner.txt" : source;
        if (c.folderSource)
            fs::create_directory(source);
        std::ofstream(sourceFile) << "new";
        if (c.existing == Existing::File)
            std::ofstream(target) << "old";
        if (c.existing == Existing::Folder) {
            fs::create_directory(target);
            std::ofstream(target / "kept.txt") << "old";
        }
        environment.SetFileSystemReplacesFiles(c.replacingHost);

        const IO::Location from(GS::UniString(source.string()));
        const IO::Location to(GS::UniString(target.string()));
        // Starts as a failure, so a case that reached no operation could not pass for a success.
        GSErrCode result = Error;
        switch (c.operation) {
        case Operation::Move:
            result = IO::fileSystem.Move(from, to);
            break;
        case Operation::Rename:
            // Only the new name is given. Source and target lie in the same folder, so this
            // reaches the same path as the other two operations.
            result = IO::fileSystem.Rename(from, IO::Name("target"));
            break;
        case Operation::Copy:
            result = IO::fileSystem.Copy(from, to);
            break;
        }
        // Set back before the checks, so neither later cases nor other tests run with files being
        // replaced.
        environment.SetFileSystemReplacesFiles(false);

        EXPECT_EQ(result, c.expected) << description;
        // A folder takes the target's name itself: its file is expected at target/inner.txt, not
        // at target/source/inner.txt.
        const fs::path targetFile = c.folderSource ? target / "inner.txt" : target;
        if (result == NoError) {
            EXPECT_EQ(ContentAt(targetFile), "new") << description;
            // After a copy the source still reads "new"; after a move or rename it must be gone.
            EXPECT_EQ(ContentAt(sourceFile), c.operation == Operation::Copy ? "new" : "(none)") << description;
        } else {
            EXPECT_EQ(ContentAt(sourceFile), "new") << description << ": the source stays";
            if (c.existing == Existing::File) {
                EXPECT_EQ(ContentAt(target), "old") << description << ": the target stays";
            }
            if (c.existing == Existing::Folder) {
                EXPECT_EQ(ContentAt(target / "kept.txt"), "old") << description;
                // Rules out both ways of merging into an existing folder: the source placed inside
                // it, or its content mixed with kept.txt.
                EXPECT_FALSE(fs::exists(target / "source")) << description << ": nothing went into the folder";
                EXPECT_FALSE(fs::exists(target / "inner.txt")) << description;
            }
        }
        // The listing also catches temporary or backup files left beside the target. It is sorted
        // because a directory iterator gives no fixed order.
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        // The refused cases here all have a target in the way, so a refusal leaves both names; so
        // does a copy. A successful move or rename leaves "target" alone.
        const bool sourceLeft = result != NoError || c.operation == Operation::Copy;
        EXPECT_EQ(names,
                  sourceLeft ? (std::vector<std::string>{"source", "target"}) : std::vector<std::string>{"target"})
            << description << ": nothing else made";
    }
}

TEST_F(FileSystemTest, OperationsThatChangeFilesPassTheHostsEntrance)
{
    Emulator::Host& host = Emulator::Host::Get();
    WriteFile("a.txt", "a");
    // Drops what earlier tests recorded. WriteFile uses the standard streams, so a.txt itself adds
    // nothing to the record.
    host.calls.Clear();
    // The fault stands in for the operation: the given code comes back and the file is not
    // touched.
    host.calls.InjectFault("IO::FileSystem::Move", APIERR_BADINDEX);
    EXPECT_EQ(IO::fileSystem.Move(At("a.txt"), At("b.txt")), APIERR_BADINDEX);
    EXPECT_TRUE(fs::exists(root / "a.txt")) << "an injected fault changes nothing";
    // Clears the faults but not the record, which is why the failed Move is still first in the
    // list below.
    host.calls.ClearFaults();

    // Opening, writing and closing a file are steps of their own, as a save stopped between them
    // needs.
    host.calls.InjectFaultOnCall("IO::File::WriteBin", 1);
    {
        IO::File file(At("c.txt"), IO::File::Create);
        ASSERT_EQ(file.Open(IO::File::WriteEmptyMode), NoError);
        EXPECT_NE(file.WriteBin("c", 1), NoError);
        EXPECT_EQ(file.Close(), NoError);
    }
    // Open had already made the file before the write failed, so it is there and empty, not
    // "(none)".
    EXPECT_EQ(ContentAt(root / "c.txt"), "");
    host.calls.ClearFaults();

    const std::vector<std::string> operations = host.calls.GetOperations();
    // Failed calls are recorded like the others, in order. Making the IO::File and asking for its
    // status add no step.
    EXPECT_EQ(operations, (std::vector<std::string>{"IO::FileSystem::Move", "IO::File::Open", "IO::File::WriteBin",
                                                    "IO::File::Close"}));
    // Leaves the shared host without this test's calls, so a later test does not count them.
    host.calls.Clear();
}

// Records every report as "parent-relative-path|name" and stops at a folder named "stop".
class RecordingEnumerator : public IO::TreeEnumerator {
public:
    explicit RecordingEnumerator(std::string root) : root(std::move(root)) {}
    std::vector<std::string> reports;

protected:
    bool FileFound(const IO::Name& name) override
    {
        // The parent comes from GetCurrentParent, which the walk keeps up to date, as the
        // call-back gets only a name.
        reports.push_back("file " + Parent() + "|" + name.ToString().ToUtf8());
        return true;
    }
    bool FolderFound(const IO::Name& name) override
    {
        reports.push_back("folder " + Parent() + "|" + name.ToString().ToUtf8());
        // The folder is reported before the answer, so the refused one is still the last entry.
        return name.ToString() != GS::UniString("stop");
    }

private:
    std::string Parent() const
    {
        std::string parent = PathOf(GetCurrentParent());
        // Cuts the root and the slash after it: with root "/tmp/x", "/tmp/x/a/inner" becomes
        // "a/inner". The root itself has no slash to skip and is written ".".
        return parent == root ? "." : parent.substr(root.size() + 1);
    }
    std::string root;
};

using TreeEnumeratorTest = TemporaryFolder;

TEST_F(TreeEnumeratorTest, WalksDepthFirstInNameOrderUntilACallBackAnswersFalse)
{
    WriteFile("b.txt");
    WriteFile("a/z.txt");
    WriteFile("a/inner/deep.txt");
    WriteFile("c.txt");
    WriteFile("stop/hidden.txt");
    WriteFile("x.txt");
    // Must be the same path that DoIt gets, since Parent compares with it and cuts by its length.
    RecordingEnumerator enumerator(root.string());
    EXPECT_EQ(enumerator.DoIt(At()), NoError) << "a call-back that stops the walk is no error";
    // A folder is entered straight after its report: "a" is finished, with "inner" before "z.txt",
    // before b.txt has its turn. Refusing "stop" ends the whole walk and does not just skip that
    // folder: x.txt, which follows it by name, is missing as well as hidden.txt.
    const std::vector<std::string> expected = {
        "folder .|a",   "folder a|inner", "file a/inner|deep.txt", "file a|z.txt",
        "file .|b.txt", "file .|c.txt",   "folder .|stop",
    };
    EXPECT_EQ(enumerator.reports, expected) << "nothing after the refused folder is reported";
}

TEST_F(TreeEnumeratorTest, FailsWhenTheRootIsNotAFolder)
{
    WriteFile("file.txt");
    RecordingEnumerator enumerator(root.string());
    EXPECT_NE(enumerator.DoIt(At("file.txt")), NoError);
    EXPECT_NE(enumerator.DoIt(At("missing")), NoError);
    EXPECT_NE(enumerator.DoIt(IO::Location()), NoError);
    // The root is checked before the walk, so no call-back runs for a file, a missing item or an
    // empty location.
    EXPECT_TRUE(enumerator.reports.empty());
}

// A default enumerator enters every folder.
class FileCounter : public IO::TreeEnumerator {
public:
    int files = 0;

protected:
    bool FileFound(const IO::Name&) override
    {
        // FolderFound is left as inherited, so the count depends on the base class entering
        // folders: 1.txt three levels down, 2.txt one level down and 3.txt in the root make three.
        ++files;
        return true;
    }
};

TEST_F(TreeEnumeratorTest, EntersEveryFolderByDefault)
{
    WriteFile("a/b/c/1.txt");
    WriteFile("a/2.txt");
    WriteFile("3.txt");
    FileCounter counter;
    ASSERT_EQ(counter.DoIt(At()), NoError);
    EXPECT_EQ(counter.files, 3);
}

}  // namespace
