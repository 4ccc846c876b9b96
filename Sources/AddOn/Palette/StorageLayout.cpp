// The data folder and its named sub-folders, the working folders in the host's temporary folder,
// and the lister of file names. Every function reports failure by its result only.
#include "StorageLayout.hpp"

#include "ACAPinc.hpp"
#include "TextHelpers.hpp"

#include <memory>
#include <string>

namespace {

// The data folder sits beside the host's own "GRAPHISOFT" folder of special folder 5.
constexpr const char* HostVendorFolderName = "GRAPHISOFT";
constexpr const char* DataFolderTail = "Dornavel/ArchiCAD";
constexpr const char* PublishFolderName = "Publish";

bool GetSpecialFolder(API_SpecFolderID id, IO::Location* location)
{
    return ACAPI_Environment(APIEnv_GetSpecFolderID, &id, location) == NoError;
}

}  // namespace

GS::UniString CreateFolders(IO::Location location)
{
    if (location.IsEmpty() || IO::fileSystem.CreateFolderTree(location) != NoError)
        return GS::UniString();
    GS::UniString path;
    if (location.ToPath(&path) != NoError)
        return GS::UniString();
    return path;
}

GS::UniString GetDornavelDataFolder()
{
    IO::Location hostFolder;
    GS::UniString path;
    if (!GetSpecialFolder(API_UserDocumentsFolderID, &hostFolder) || hostFolder.ToPath(&path) != NoError ||
        path.IsEmpty())
        return GS::UniString();

    const UIndex cut = path.FindFirst(HostVendorFolderName);
    GS::UniString dataPath;
    if (cut != MaxUIndex) {
        dataPath = path.GetPrefix(cut);
    } else {
        // No host vendor folder to stand beside: the data folder goes inside the special folder.
        dataPath = path.EndsWith("/") ? path : path + "/";
    }
    dataPath += DataFolderTail;
    return CreateFolders(IO::Location(dataPath));
}

GS::UniString GetFolderPath(GS::UniString name)
{
    const GS::UniString dataFolder = GetDornavelDataFolder();
    if (dataFolder.IsEmpty())
        return GS::UniString();
    IO::Location location(dataFolder);
    if (location.AppendToLocal(IO::Name(name)) != NoError)
        return GS::UniString();
    return CreateFolders(location);
}

bool GetTemporaryFolder(IO::Location* folder)
{
    return GetSpecialFolder(API_TemporaryFolderID, folder);
}

bool GetTimeNamedFileLocation(const IO::Location& folder, const char* extension, IO::Location* file)
{
    const GS::UniString stamp = GetTimeString();
    for (int number = 1;; ++number) {
        GS::UniString name = stamp;
        if (number > 1)
            name += GS::UniString("-") + GS::UniString(std::to_string(number));
        IO::Location candidate = folder;
        if (candidate.AppendToLocal(IO::Name(name + extension)) != NoError)
            return false;
        if (!IO::fileSystem.Contains(candidate)) {
            *file = candidate;
            return true;
        }
    }
}

IO::Location* CreatePublishTemporaryFolder()
{
    // Every publishing run starts with an empty folder.
    return CreateTemporaryFolder(PublishFolderName, true);
}

IO::Location* CreateTemporaryFolder(GS::UniString name, bool clear)
{
    auto location = std::make_unique<IO::Location>();
    if (!GetTemporaryFolder(location.get()))
        return nullptr;
    if (location->AppendToLocal(IO::Name(name)) != NoError)
        return nullptr;
    // A folder that is not there is not an error, so the result is not looked at.
    if (clear)
        IO::fileSystem.Delete(*location);
    if (CreateFolders(*location).IsEmpty())
        return nullptr;
    return location.release();
}

GS::Array<GS::UniString> GetFileNamesInFolder(IO::Location* folder, bool includeSubfolders)
{
    if (folder == nullptr)
        return GS::Array<GS::UniString>();
    FileNameGetter getter(*folder, includeSubfolders);
    if (getter.DoIt(*folder) != NoError)
        return GS::Array<GS::UniString>();
    return getter.GetNames();
}

FileNameGetter::FileNameGetter(const IO::Location& folder, bool includeSubfolders)
    : includeSubfolders(includeSubfolders), folderLocation(folder)
{
}

bool FileNameGetter::FileFound(const IO::Name& name)
{
    // A file of a sub-folder is passed over, not answered with false: false would end the walk
    // and lose the folder's own files that come after the sub-folder.
    if (includeSubfolders || GetCurrentParent() == folderLocation)
        names.Push(name.ToString());
    return true;
}
