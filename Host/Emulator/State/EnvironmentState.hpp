// The host's environment: its language, its special folders, how its file system treats an
// existing target, and the record of the folders created through its file system (IO::), which is
// what the add-on created.
#pragma once

#include "APIdefs.hpp"

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace Emulator {

class EnvironmentState {
public:
    // Language "ENG", the strict file system, the record of created folders empty. The special
    // folders are kept.
    void Reset();

    void SetLanguage(const GS::UniString& code) { language = code; }
    const GS::UniString& GetLanguage() const { return language; }

    void SetSpecialFolder(API_SpecFolderID id, const IO::Location& location) { specialFolders[id] = location; }
    IO::Location GetSpecialFolder(API_SpecFolderID id) const;
    // The data root: folder 5 becomes DIR/GRAPHISOFT/ArchiCAD 23 (created).
    void SetDataRoot(const std::string& dir);
    // Folder 7 becomes DIR (created).
    void SetTempRoot(const std::string& dir);

    // Off (the host's own behaviour): Move, Rename and Copy refuse an existing target. On: a host
    // whose file system replaces an existing file with the one moved, renamed or copied onto it
    // (a folder there is still refused). Any thread reads it.
    void SetFileSystemReplacesFiles(bool replaces) { replacesFiles = replaces; }
    bool FileSystemReplacesFiles() const { return replacesFiles; }

    // Any thread: the file system notes each folder it created, parents first.
    void RecordCreatedFolder(const std::string& path);
    std::vector<std::string> GetCreatedFolders() const;

private:
    GS::UniString language = "ENG";
    std::map<API_SpecFolderID, IO::Location> specialFolders;
    std::atomic<bool> replacesFiles{false};
    mutable std::mutex foldersMutex;
    std::vector<std::string> createdFolders;
};

}  // namespace Emulator
