// Files replaced on a file system that refuses to move or copy onto an existing item.
#include "FileReplacement.hpp"

#include <algorithm>
#include <limits>
#include <new>
#include <string>

#include <unistd.h>

namespace {

constexpr const char* NewFileSuffix = ".new-";
constexpr const char* SetAsideSuffix = ".old";
// The part of a file written at once (WriteFileContent).
constexpr USize ContentPartBytes = 1 << 20;

// A hidden name beside `target`: "." NAME suffix. Empty when the target has no name or folder.
IO::Location Beside(const IO::Location& target, const GS::UniString& suffix)
{
    IO::Name name;
    if (target.GetLastLocalName(&name) != NoError)
        return IO::Location();
    IO::Location beside = target.GetParent();
    if (beside.IsEmpty() || beside.AppendToLocal(IO::Name(GS::UniString(".") + name.ToString() + suffix)) != NoError)
        return IO::Location();
    return beside;
}

// The new content's file. Of this process only, so that another instance of the host saving the
// same file never writes into it; a stopped save leaves it, and the next save of this process
// empties it again.
IO::Location NewFile(const IO::Location& target)
{
    return Beside(target, GS::UniString(NewFileSuffix) + GS::UniString(std::to_string(long(getpid()))));
}

IO::Location SetAsideFile(const IO::Location& target)
{
    return Beside(target, SetAsideSuffix);
}

GSErrCode ClearTarget(const IO::Location& to)
{
    switch (IO::fileSystem.GetItemType(to)) {
    case IO::FileSystem::NotFound:
        return NoError;
    case IO::FileSystem::File:
        return IO::fileSystem.Delete(to);
    case IO::FileSystem::Folder:
        break;
    }
    return IO::FileSystem::TargetExists;
}

}  // namespace

GSErrCode MoveReplacingFile(const IO::Location& from, const IO::Location& to)
{
    if (GSErrCode err = ClearTarget(to))
        return err;
    return IO::fileSystem.Move(from, to);
}

GSErrCode CopyReplacingFile(const IO::Location& from, const IO::Location& to)
{
    if (GSErrCode err = ClearTarget(to))
        return err;
    return IO::fileSystem.Copy(from, to);
}

bool ReplaceFileContent(const IO::Location& target, const std::string& content)
{
    const IO::Location newFile = NewFile(target);
    const IO::Location setAside = SetAsideFile(target);
    if (newFile.IsEmpty() || setAside.IsEmpty())
        return false;
    const IO::FileSystem::ItemType present = IO::fileSystem.GetItemType(target);
    if (present == IO::FileSystem::Folder)
        return false;
    // Beside a target, a set-aside file is stale (an earlier replacement stopped after moving
    // its new file in); without a target it holds the current content and stays until step 3.
    const IO::FileSystem::ItemType setAsideType = IO::fileSystem.GetItemType(setAside);
    if (setAsideType == IO::FileSystem::Folder)
        return false;
    if (present == IO::FileSystem::File && setAsideType == IO::FileSystem::File &&
        IO::fileSystem.Delete(setAside) != NoError)
        return false;

    if (!WriteFileContent(newFile, content)) {
        IO::fileSystem.Delete(newFile);
        return false;
    }
    IO::Name targetName;
    if (target.GetLastLocalName(&targetName) != NoError ||
        (present == IO::FileSystem::File && IO::fileSystem.Move(target, setAside) != NoError)) {
        IO::fileSystem.Delete(newFile);
        return false;
    }
    if (IO::fileSystem.Move(newFile, target) != NoError) {
        // The old content back under its name; should that fail too, the reader finds it aside.
        if (present == IO::FileSystem::File)
            IO::fileSystem.Move(setAside, target);
        IO::fileSystem.Delete(newFile);
        return false;
    }
    // The new content is in place; a set-aside file that cannot be removed now is removed by the
    // next replacement.
    IO::fileSystem.Delete(setAside);
    return true;
}

bool ReadReplacedFileContent(const IO::Location& target, std::string* content)
{
    return ReadReplacedFileContent(target, std::numeric_limits<USize>::max(), content) == BoundedRead::Read;
}

bool ReadFileContent(const IO::Location& location, std::string* content)
{
    return ReadFileContent(location, std::numeric_limits<USize>::max(), content) == BoundedRead::Read;
}

BoundedRead ReadReplacedFileContent(const IO::Location& target, UInt64 maxBytes, std::string* content)
{
    if (IO::fileSystem.GetItemType(target) != IO::FileSystem::NotFound)
        return ReadFileContent(target, maxBytes, content);
    const IO::Location setAside = SetAsideFile(target);
    if (!setAside.IsEmpty()) {
        const BoundedRead aside = ReadFileContent(setAside, maxBytes, content);
        if (aside != BoundedRead::Unreadable)
            return aside;
    }
    // Another instance of the host may have completed its replacement meanwhile.
    return ReadFileContent(target, maxBytes, content);
}

BoundedRead ReadFileContent(const IO::Location& location, UInt64 maxBytes, std::string* content, UInt64* size)
{
    IO::File file(location, IO::File::Fail);
    UInt64 length = 0;
    if (file.GetStatus() != NoError || file.Open(IO::File::ReadMode) != NoError ||
        file.GetDataLength(&length) != NoError)
        return BoundedRead::Unreadable;
    if (size != nullptr)
        *size = length;
    if (length > maxBytes)
        return BoundedRead::TooLarge;
    if (length > std::numeric_limits<USize>::max())
        return BoundedRead::Unreadable;
    std::string bytes;
    try {
        bytes.resize(std::size_t(length));
    } catch (const std::bad_alloc&) {
        return BoundedRead::Unreadable;  // a file larger than the memory the host can give
    }
    USize read = 0;
    if (file.ReadBin(bytes.data(), USize(length), &read) != NoError || read != length)
        return BoundedRead::Unreadable;
    file.Close();
    *content = std::move(bytes);
    return BoundedRead::Read;
}

bool WriteFileContent(const IO::Location& location, const std::string& content)
{
    IO::File file(location, IO::File::Create);
    bool written = file.GetStatus() == NoError && file.Open(IO::File::WriteEmptyMode) == NoError;
    for (std::size_t at = 0; written && at < content.size(); at += ContentPartBytes) {
        const USize part = USize(std::min<std::size_t>(ContentPartBytes, content.size() - at));
        written = file.WriteBin(content.data() + at, part) == NoError;
    }
    // Closing flushes: a failure here means the content did not reach the file whole.
    written = file.Close() == NoError && written;
    return written;
}
