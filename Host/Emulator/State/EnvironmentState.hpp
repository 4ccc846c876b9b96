// The host's environment: its language, its special folders, and the record of the folders
// created through its file system (IO::), which is what the add-on created.
#pragma once

#include "APIdefs.hpp"

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace Emulator {

class EnvironmentState {
public:
    // Language "ENG", the record of created folders empty. The special folders are kept.
    void Reset();

    void SetLanguage(const GS::UniString& code) { language = code; }
    const GS::UniString& GetLanguage() const { return language; }

    void SetSpecialFolder(API_SpecFolderID id, const IO::Location& location) { specialFolders[id] = location; }
    IO::Location GetSpecialFolder(API_SpecFolderID id) const;
    // The data root: folder 5 becomes DIR/GRAPHISOFT/ArchiCAD 23 (created).
    void SetDataRoot(const std::string& dir);
    // Folder 7 becomes DIR (created).
    void SetTempRoot(const std::string& dir);

    // Any thread: the file system notes each folder it created, parents first.
    void RecordCreatedFolder(const std::string& path);
    std::vector<std::string> GetCreatedFolders() const;

private:
    GS::UniString language = "ENG";
    std::map<API_SpecFolderID, IO::Location> specialFolders;
    mutable std::mutex foldersMutex;
    std::vector<std::string> createdFolders;
};

}  // namespace Emulator
