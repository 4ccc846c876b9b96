// Where the add-on keeps its files: the data folder with its named sub-folders, the working
// folders in the host's temporary folder, and a lister of file names.
#pragma once

#include "APIdefs.hpp"

// Creates the folder and its missing parents; its path, or empty text on failure.
GS::UniString CreateFolders(IO::Location location);
GS::UniString GetDornavelDataFolder();
GS::UniString GetFolderPath(GS::UniString name);
// The caller owns the returned location; null on failure.
IO::Location* CreatePublishTemporaryFolder();
IO::Location* CreateTemporaryFolder(GS::UniString name, bool clear);
GS::Array<GS::UniString> GetFileNamesInFolder(IO::Location* folder, bool includeSubfolders);

class FileNameGetter : public IO::TreeEnumerator {
public:
    FileNameGetter(const IO::Location& folder, bool includeSubfolders);
    const GS::Array<GS::UniString>& GetNames() const { return names; }

protected:
    bool FileFound(const IO::Name& name) override;

private:
    GS::Array<GS::UniString> names;
    bool includeSubfolders;
    IO::Location folderLocation;
};
