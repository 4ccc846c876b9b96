// IO::fileSystem: file-system operations over std::filesystem, reporting error codes, never
// throwing. The host's file system refuses to move, rename or copy onto an existing item; the
// environment can make it a file system that replaces an existing file instead. Every operation
// that changes something passes the host's entrance (logged, open to injected faults).
#include "InputOutput.hpp"

#include "Frameworks/FolderCreation.hpp"
#include "Application/Host.hpp"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include <fcntl.h>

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

std::string Text(const Location& location)
{
    return location.ToDisplayText().ToUtf8();
}

GSErrCode Enter(const char* operation, const std::string& arguments)
{
    return Emulator::Host::Get().Enter(operation, arguments);
}

// What a path names, a symbolic link counting as an item of its own (moving one moves the link).
enum class Item { Missing, RegularFile, Other, Unknown };

Item ItemAt(const fs::path& path)
{
    std::error_code error;
    const fs::file_type type = fs::symlink_status(path, error).type();
    switch (type) {
    case fs::file_type::not_found:
        return Item::Missing;
    case fs::file_type::none:
        return Item::Unknown;  // the system could not tell (no permission, ...)
    case fs::file_type::regular:
        return Item::RegularFile;
    default:
        return Item::Other;
    }
}

// Whether an operation may go onto `target` as it is: NoError when it is missing, or when it is a
// file that a replacing file system replaces with the file `source`.
GSErrCode CheckTarget(const fs::path& source, const fs::path& target)
{
    switch (ItemAt(target)) {
    case Item::Missing:
        return NoError;
    case Item::Unknown:
        return Error;
    case Item::RegularFile: {
        std::error_code error;
        const bool sourceIsFile = fs::is_regular_file(source, error);
        if (sourceIsFile && Emulator::Host::Get().environment.FileSystemReplacesFiles())
            return NoError;
        return FileSystem::TargetExists;
    }
    case Item::Other:
        break;
    }
    return FileSystem::TargetExists;
}

GSErrCode MoveItem(const fs::path& source, const fs::path& target)
{
    if (ItemAt(source) == Item::Missing)
        return Error;
    if (GSErrCode err = CheckTarget(source, target))
        return err;
    if (ItemAt(target) == Item::Missing) {
        // The check and the move are one step: an item that appears meanwhile is not replaced.
        if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
            return NoError;
        if (errno == EEXIST)
            return FileSystem::TargetExists;
        if (errno != EINVAL && errno != ENOSYS)
            return Error;
        // A file system without the no-replace flag: the check above has to do.
    }
    std::error_code error;
    fs::rename(source, target, error);
    return error ? Error : NoError;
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
    if (GSErrCode err = Enter("IO::FileSystem::CreateFolder", Text(location)))
        return err;
    fs::path path;
    if (!ToFsPath(location, &path))
        return Error;
    return CreateFolderNoted(path) ? NoError : Error;
}

GSErrCode FileSystem::CreateFolderTree(const Location& location) const
{
    if (GSErrCode err = Enter("IO::FileSystem::CreateFolderTree", Text(location)))
        return err;
    fs::path path;
    if (!ToFsPath(location, &path))
        return Error;
    return CreateFolderTreeNoted(path) ? NoError : Error;
}

GSErrCode FileSystem::Delete(const Location& location) const
{
    if (GSErrCode err = Enter("IO::FileSystem::Delete", Text(location)))
        return err;
    fs::path path;
    if (!ToFsPath(location, &path))
        return Error;
    std::error_code error;
    fs::remove_all(path, error);
    return error ? Error : NoError;
}

GSErrCode FileSystem::Copy(const Location& from, const Location& to) const
{
    if (GSErrCode err = Enter("IO::FileSystem::Copy", Text(from) + " -> " + Text(to)))
        return err;
    fs::path source;
    fs::path target;
    if (!ToFsPath(from, &source) || !ToFsPath(to, &target))
        return Error;
    std::error_code error;
    if (!fs::exists(source, error))
        return Error;
    if (GSErrCode err = CheckTarget(source, target))
        return err;
    if (fs::is_directory(source, error)) {
        fs::copy(source, target, fs::copy_options::recursive, error);
        return error ? Error : NoError;
    }
    // Without the overwrite option the copy creates its file exclusively: an item that appears
    // meanwhile is not replaced.
    const bool replace = ItemAt(target) == Item::RegularFile;
    fs::copy_file(source, target, replace ? fs::copy_options::overwrite_existing : fs::copy_options::none, error);
    if (error == std::errc::file_exists)
        return TargetExists;
    return error ? Error : NoError;
}

GSErrCode FileSystem::Move(const Location& from, const Location& to) const
{
    if (GSErrCode err = Enter("IO::FileSystem::Move", Text(from) + " -> " + Text(to)))
        return err;
    fs::path source;
    fs::path target;
    if (!ToFsPath(from, &source) || !ToFsPath(to, &target))
        return Error;
    return MoveItem(source, target);
}

GSErrCode FileSystem::Rename(const Location& location, const Name& newName) const
{
    if (GSErrCode err = Enter("IO::FileSystem::Rename", Text(location) + " -> " + newName.ToString().ToUtf8()))
        return err;
    Location target = location.GetParent();
    fs::path source;
    fs::path targetPath;
    if (target.IsEmpty() || target.AppendToLocal(newName) != NoError || !ToFsPath(location, &source) ||
        !ToFsPath(target, &targetPath))
        return Error;
    return MoveItem(source, targetPath);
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
