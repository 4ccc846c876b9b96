// Where the add-on keeps its files: the data folder beside the host's folder, its named
// sub-folders, the working folders in the temporary folder and the lister of file names.
#include "AddOnFixture.hpp"
#include "Palette/StorageLayout.hpp"

#include <filesystem>
#include <fstream>
#include <memory>

namespace {

namespace fs = std::filesystem;
using AddOnTesting::AddOnTest;

// Expected paths are built here with std::filesystem from the two root folders, dataRoot and
// tempRoot. Each answer of the add-on is then checked twice, as text and by looking at the disk.
class StorageLayoutTest : public AddOnTest {
protected:
    // An output stream does not create missing folders and would fail without a word, so the
    // parents are made first. The stream is a temporary that closes at the end of its statement,
    // so the file is complete when the add-on looks at it.
    static void WriteFile(const fs::path& path, const std::string& content = "x")
    {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << content;
    }

    // Only builds the path; nothing is created, so a test can also name a folder that must not
    // exist yet.
    std::string TempFolder(const std::string& name) const { return (fs::path(tempRoot->Path()) / name).string(); }

    static std::string PathOf(const IO::Location& location)
    {
        GS::UniString path;
        location.ToPath(&path);
        return path.ToUtf8();
    }
};

TEST_F(StorageLayoutTest, DataFolderIsBesideTheHostVendorFolder)
{
    // The host's folder 5 is DATA/GRAPHISOFT/ArchiCAD 23.
    const std::string expected = (fs::path(dataRoot->Path()) / "Dornavel" / "ArchiCAD").string();
    // The vendor folder and everything below it are replaced: DATA/GRAPHISOFT/ArchiCAD 23 leads to
    // DATA/Dornavel/ArchiCAD, without the version number. Asking for the path also creates the
    // folder.
    EXPECT_EQ(GetDornavelDataFolder().ToUtf8(), expected);
    EXPECT_TRUE(fs::is_directory(expected));
}

TEST_F(StorageLayoutTest, DataFolderGoesInsideAFolderWithoutTheVendorName)
{
    // The data root itself becomes the host's folder. Its path holds no vendor name to step out
    // of, so Dornavel/ArchiCAD is added directly below it.
    host.environment.SetSpecialFolder(API_UserDocumentsFolderID, IO::Location(GS::UniString(dataRoot->Path())));
    const std::string expected = (fs::path(dataRoot->Path()) / "Dornavel" / "ArchiCAD").string();
    EXPECT_EQ(GetDornavelDataFolder().ToUtf8(), expected);
    EXPECT_TRUE(fs::is_directory(expected));
}

TEST_F(StorageLayoutTest, NoSpecialFolderMeansNoDataFolder)
{
    // One injected fault stays in force for all five calls below. The functions that answer text
    // report it as an empty string and those that answer a location as a null pointer, so callers
    // have to check before they use the result.
    host.calls.InjectFault("GSPF");
    EXPECT_TRUE(GetDornavelDataFolder().IsEmpty());
    EXPECT_TRUE(GetFolderPath("Publish History").IsEmpty());
    EXPECT_TRUE(DornavelPalette::GetResourceFolder().IsEmpty());
    EXPECT_EQ(CreateTemporaryFolder("TempPublish", false), nullptr);
    EXPECT_EQ(CreatePublishTemporaryFolder(), nullptr);
}

TEST_F(StorageLayoutTest, SubFolderIsCreatedOnceAndKeepsItsFiles)
{
    const fs::path resources = fs::path(dataRoot->Path()) / "Dornavel" / "ArchiCAD" / "resources";
    EXPECT_EQ(DornavelPalette::GetResourceFolder().ToUtf8(), resources.string());
    ASSERT_TRUE(fs::is_directory(resources));
    // The file is written between two requests for the same folder. The second request, through
    // the general function, must find the folder and leave its content alone.
    WriteFile(resources / "model-V1.ifc");

    EXPECT_EQ(GetFolderPath("resources").ToUtf8(), resources.string());
    EXPECT_TRUE(fs::exists(resources / "model-V1.ifc"));
}

TEST_F(StorageLayoutTest, NameWithASeparatorIsNoSubFolder)
{
    // A name stands for one level below the data folder; one that would reach a second level is
    // refused with an empty answer.
    EXPECT_TRUE(GetFolderPath("a/b").IsEmpty());
}

TEST_F(StorageLayoutTest, TemporaryFolderIsClearedOnlyWhenAsked)
{
    const fs::path folder = TempFolder("TempPublish");
    WriteFile(folder / "kept.pdf");

    // The function hands out a raw pointer that the caller must delete, hence the unique_ptr. The
    // call that keeps the content comes first, so that kept.pdf is still there for the clearing
    // call to remove.
    std::unique_ptr<IO::Location> kept(CreateTemporaryFolder("TempPublish", false));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(PathOf(*kept), folder.string());
    EXPECT_TRUE(fs::exists(folder / "kept.pdf"));

    std::unique_ptr<IO::Location> cleared(CreateTemporaryFolder("TempPublish", true));
    ASSERT_NE(cleared, nullptr);
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(fs::is_empty(folder));
}

TEST_F(StorageLayoutTest, PublishFolderIsEmptyAfterEveryCall)
{
    const fs::path folder = TempFolder("Publish");
    // The folder is filled again before each call, so the second round shows that a folder made by
    // an earlier call is cleared as well. The file in "sub" requires the clearing to go into
    // sub-folders.
    for (int call = 0; call < 2; ++call) {
        WriteFile(folder / "sub" / "old.pdf");
        WriteFile(folder / "old.dwg");
        std::unique_ptr<IO::Location> location(CreatePublishTemporaryFolder());
        ASSERT_NE(location, nullptr) << "call " << call;
        EXPECT_EQ(PathOf(*location), folder.string()) << "call " << call;
        EXPECT_TRUE(fs::is_directory(folder) && fs::is_empty(folder)) << "call " << call;
    }
}

TEST_F(StorageLayoutTest, MissingTemporaryFolderIsCreatedWithoutError)
{
    // Clearing is requested for a folder that is not there; this counts as success and the folder
    // is made.
    std::unique_ptr<IO::Location> location(CreateTemporaryFolder("PreparePublish", true));
    ASSERT_NE(location, nullptr);
    EXPECT_TRUE(fs::is_directory(TempFolder("PreparePublish")));
}

TEST_F(StorageLayoutTest, FileNamesAreThoseOfTheFolderItselfInOrder)
{
    const fs::path folder = TempFolder("list");
    WriteFile(folder / "b.pdf");
    WriteFile(folder / "a.ifc");
    WriteFile(folder / "nested" / "c.png");
    WriteFile(folder / "nested" / "deeper" / "d.png");
    WriteFile(folder / "z.ehs");  // walked after the sub-folder's files
    IO::Location location(GS::UniString(folder.string()));

    // The files were written with b.pdf before a.ifc, so the order checked here is that of the
    // names and not of creation.
    const GS::Array<GS::UniString> names = GetFileNamesInFolder(&location, false);
    ASSERT_EQ(names.GetSize(), 3u);
    EXPECT_EQ(names[0].ToUtf8(), "a.ifc");
    EXPECT_EQ(names[1].ToUtf8(), "b.pdf");
    EXPECT_EQ(names[2].ToUtf8(), "z.ehs") << "a sub-folder's files do not end the listing";

    // The three files above plus c.png and d.png make 5: the listing goes down through more than
    // one level.
    EXPECT_EQ(GetFileNamesInFolder(&location, true).GetSize(), 5u) << "sub-folders included on request";
}

TEST_F(StorageLayoutTest, FileNamesOfAMissingFolderAreNone)
{
    // A missing folder and a null location both give an empty list, the same answer as for a
    // folder without files.
    IO::Location missing(GS::UniString(TempFolder("missing")));
    EXPECT_TRUE(GetFileNamesInFolder(&missing, false).IsEmpty());
    EXPECT_TRUE(GetFileNamesInFolder(nullptr, false).IsEmpty());
}

TEST_F(StorageLayoutTest, CreateFoldersMakesEveryMissingParent)
{
    const fs::path deep = fs::path(tempRoot->Path()) / "one" / "two" / "three";
    EXPECT_EQ(CreateFolders(IO::Location(GS::UniString(deep.string()))).ToUtf8(), deep.string());
    EXPECT_TRUE(fs::is_directory(deep));
    // Repeating the call on an existing folder answers the same path, so callers need not test for
    // the folder first.
    EXPECT_EQ(CreateFolders(IO::Location(GS::UniString(deep.string()))).ToUtf8(), deep.string()) << "existing";

    // A file in the way cannot become a folder.
    WriteFile(fs::path(tempRoot->Path()) / "file");
    // Since "file" is a regular file, "file/x" cannot be made below it, and the failure shows as
    // an empty path.
    EXPECT_TRUE(
        CreateFolders(IO::Location(GS::UniString((fs::path(tempRoot->Path()) / "file" / "x").string()))).IsEmpty());
    EXPECT_TRUE(CreateFolders(IO::Location()).IsEmpty());
}

}  // namespace
