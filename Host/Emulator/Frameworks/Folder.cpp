// IO::Folder: an existing (or created) folder and its sorted entries.
#include "InputOutput.hpp"

#include "Frameworks/FolderCreation.hpp"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace IO {

namespace fs = std::filesystem;

// The constructor settles once, in status, whether the location is a usable folder, creating it on
// request only where nothing exists yet; a plain file there is an error. Enumerate relies on that
// status, then reads the directory afresh on each call.
Folder::Folder(const Location& location, OnNotFound onNotFound) : location(location)
{
    GS::UniString path;
    if (location.ToPath(&path) != NoError) {
        status = Error;
        return;
    }
    std::error_code error;
    fs::path folderPath(path.ToUtf8());
    if (fs::is_directory(folderPath, error))
        return;
    if (onNotFound == Create && !fs::exists(folderPath, error) && CreateFolderTreeNoted(folderPath))
        return;
    status = Error;
}

GSErrCode Folder::Enumerate(GS::Array<Name>* entries) const
{
    if (entries == nullptr || status != NoError)
        return Error;
    GS::UniString path;
    if (location.ToPath(&path) != NoError)
        return Error;
    std::error_code error;
    std::vector<std::string> names;
    for (fs::directory_iterator it(fs::path(path.ToUtf8()), error), end; !error && it != end; it.increment(error))
        names.push_back(it->path().filename().string());
    // A failed step also ends the loop, so this tells a broken listing from a finished one.
    if (error)
        return Error;
    // Directory order is unspecified; sorting by bytes makes it repeatable, with "B" before "a".
    std::sort(names.begin(), names.end());
    entries->Clear();
    for (const std::string& name : names)
        entries->Push(Name(GS::UniString(name)));
    return NoError;
}

}  // namespace IO
