// IO::TreeEnumerator: a depth-first walk of a folder tree in name order, which a call-back ends by
// answering false.
#include "InputOutput.hpp"

namespace IO {

namespace {
// Walk's answer when a call-back asked to stop: not an error of the walk.
constexpr GSErrCode Stopped = 1;
}  // namespace

TreeEnumerator::~TreeEnumerator() = default;

bool TreeEnumerator::FolderFound(const Name&)
{
    return true;
}

GSErrCode TreeEnumerator::DoIt(const Location& root)
{
    if (fileSystem.GetItemType(root) != FileSystem::Folder)
        return Error;
    GSErrCode err = Walk(root);
    currentParent = Location();
    return err == Stopped ? NoError : err;
}

GSErrCode TreeEnumerator::Walk(const Location& folder)
{
    GS::Array<Name> names;
    GSErrCode err = Folder(folder).Enumerate(&names);
    if (err != NoError)
        return err;
    for (const Name& name : names) {
        Location entry = folder;
        if (entry.AppendToLocal(name) != NoError)
            continue;
        currentParent = folder;
        if (fileSystem.GetItemType(entry) == FileSystem::Folder) {
            if (!FolderFound(name))
                return Stopped;
            err = Walk(entry);
            if (err != NoError)
                return err;
        } else if (!FileFound(name)) {
            return Stopped;
        }
    }
    return NoError;
}

}  // namespace IO
