// IO::fileSystem: file-system operations over std::filesystem, reporting error codes, never throwing.
#include "InputOutput.hpp"

#include <filesystem>
#include <system_error>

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

GSErrCode FileSystem::CreateFolder(const Location& location) const
{
    fs::path path;
    if (!ToFsPath(location, &path))
        return Error;
    std::error_code error;
    return fs::create_directory(path, error) && !error ? NoError : Error;
}

GSErrCode FileSystem::CreateFolderTree(const Location& location) const
{
    fs::path path;
    if (!ToFsPath(location, &path))
        return Error;
    std::error_code error;
    fs::create_directories(path, error);
    if (error)
        return Error;
    return fs::is_directory(path, error) ? NoError : Error;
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
