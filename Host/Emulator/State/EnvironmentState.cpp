// The host's environment: language, special folders, the file system's kind and the folders
// created through IO::.
#include "State/EnvironmentState.hpp"

#include <filesystem>
#include <system_error>

namespace Emulator {

void EnvironmentState::Reset()
{
    language = "ENG";
    replacesFiles = false;
    // The lock covers just the folder list: replacesFiles is atomic, and the language is set
    // without a lock.
    std::lock_guard<std::mutex> lock(foldersMutex);
    createdFolders.clear();
}

IO::Location EnvironmentState::GetSpecialFolder(API_SpecFolderID id) const
{
    auto it = specialFolders.find(id);
    // A folder that was never set gives an empty location; looking it up adds no entry to the map.
    return it == specialFolders.end() ? IO::Location() : it->second;
}

void EnvironmentState::SetDataRoot(const std::string& dir)
{
    // With dir "/data" the folder becomes "/data/GRAPHISOFT/ArchiCAD 23".
    std::filesystem::path folder = std::filesystem::path(dir) / "GRAPHISOFT" / "ArchiCAD 23";
    std::error_code ignored;
    // The error_code overload reports a file system failure instead of throwing, and the location
    // is set whether or not the folder could be created.
    std::filesystem::create_directories(folder, ignored);
    specialFolders[API_UserDocumentsFolderID] = IO::Location(GS::UniString(folder.string()));
}

void EnvironmentState::SetTempRoot(const std::string& dir)
{
    std::error_code ignored;
    std::filesystem::create_directories(dir, ignored);
    specialFolders[API_TemporaryFolderID] = IO::Location(GS::UniString(dir));
}

void EnvironmentState::RecordCreatedFolder(const std::string& path)
{
    std::lock_guard<std::mutex> lock(foldersMutex);
    createdFolders.push_back(path);
}

std::vector<std::string> EnvironmentState::GetCreatedFolders() const
{
    std::lock_guard<std::mutex> lock(foldersMutex);
    return createdFolders;
}

}  // namespace Emulator
