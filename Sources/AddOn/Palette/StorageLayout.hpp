// Where the add-on keeps its files: the data folder with its named sub-folders, the working
// folders and new files in the host's temporary folder, and a lister of file names.
#pragma once

#include "APIdefs.hpp"

// Creates the folder and its missing parents; its path, or empty text on failure.
GS::UniString CreateFolders(IO::Location location);
GS::UniString GetDornavelDataFolder();
GS::UniString GetFolderPath(GS::UniString name);
// The host's temporary folder; false when the host gives none.
bool GetTemporaryFolder(IO::Location* folder);
// The location of a new file in `folder`: GetTimeString() and `extension` (".png", ...), with
// "-2", "-3", ... after the time when a file of that name is there already. The host's saves write
// over a file in place and a rename takes its target away, so a file of the same second that an
// upload may still be reading is never touched. False when no location can be made in the folder;
// `file` is then unchanged.
bool GetTimeNamedFileLocation(const IO::Location& folder, const char* extension, IO::Location* file);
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
