// IO::fileSystem: file-system operations over std::filesystem, reporting error codes, never throwing.
#include "InputOutput.hpp"

#include "Frameworks/FolderCreation.hpp"
#include "Host/Host.hpp"

#include <filesystem>
#include <system_error>
#include <vector>

namespace IO {

namespace fs = std::filesystem;

const FileSystem fileSystem;

namespace {

bool ToFsPath(const Location& location, fs::path* path)
{
    GS::UniString text;
    if (location.ToPath(&text) != NoError)
        return false;
    *path = fs::path(text.ToUtf8());
    return true;
}

}  // namespace

bool CreateFolderNoted(const fs::path& folder)
{
    std::error_code error;
    if (!fs::create_directory(folder, error) || error)
        return false;
    Emulator::Host::Get().environment.RecordCreatedFolder(folder.string());
    return true;
}

bool CreateFolderTreeNoted(const fs::path& folder)
{
    std::error_code error;
    // The missing folders, deepest first.
    std::vector<fs::path> missing;
    for (fs::path part = folder; !part.empty() && !fs::exists(part, error); part = part.parent_path()) {
        missing.push_back(part);
        if (part == part.parent_path())
            break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (!CreateFolderNoted(*it) && !fs::is_directory(*it, error))
            return false;
    }
    return fs::is_directory(folder, error);
}

GSErrCode FileSystem::CreateFolder(const Location& location) const
{
    fs::path path;
    if (!ToFsPath(location, &path))
        return Error;
    return CreateFolderNoted(path) ? NoError : Error;
}

GSErrCode FileSystem::CreateFolderTree(const Location& location) const
{
    fs::path path;
    if (!ToFsPath(location, &path))
        return Error;
    return CreateFolderTreeNoted(path) ? NoError : Error;
}

GSErrCode FileSystem::Delete(const Location& location) const
{
    fs::path path;
    if (!ToFsPath(location, &path))
        return Error;
    std::error_code error;
    fs::remove_all(path, error);
    return error ? Error : NoError;
}

GSErrCode FileSystem::Copy(const Location& from, const Location& to) const
{
    fs::path source;
    fs::path target;
    if (!ToFsPath(from, &source) || !ToFsPath(to, &target))
        return Error;
    std::error_code error;
    fs::copy(source, target, fs::copy_options::recursive | fs::copy_options::overwrite_existing, error);
    return error ? Error : NoError;
}

GSErrCode FileSystem::Move(const Location& from, const Location& to) const
{
    fs::path source;
    fs::path target;
    if (!ToFsPath(from, &source) || !ToFsPath(to, &target))
        return Error;
    std::error_code error;
    fs::rename(source, target, error);
    return error ? Error : NoError;
}

GSErrCode FileSystem::Rename(const Location& location, const Name& newName) const
{
    Location target = location.GetParent();
    if (target.IsEmpty() || target.AppendToLocal(newName) != NoError)
        return Error;
    return Move(location, target);
}

FileSystem::ItemType FileSystem::GetItemType(const Location& location) const
{
    fs::path path;
    if (!ToFsPath(location, &path))
        return NotFound;
    std::error_code error;
    fs::file_status status = fs::status(path, error);
    if (error)
        return NotFound;
    if (fs::is_directory(status))
        return Folder;
    if (fs::exists(status))
        return File;
    return NotFound;
}

}  // namespace IO
