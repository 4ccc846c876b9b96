// Leftovers in the resource folder: the temporary model files (downloads, the page's IFC text) of
// processes that stopped before moving them onto their final names. Main thread.
#include "Palette/DornavelPalette.hpp"

#include "Palette/MainThread.hpp"
#include "Transfer/ImportIFC.hpp"

#include <cerrno>

#include <signal.h>

namespace {

// A process of that id runs, also one this process may not signal: its files may still be written.
bool IsProcessRunning(long processId)
{
    return ::kill(pid_t(processId), 0) == 0 || errno == EPERM;
}

}  // namespace

void DornavelPalette::RemoveLeftOverImportFiles()
{
    DORNAVEL_ASSERT_MAIN_THREAD();
    const GS::UniString folderPath = GetResourceFolder();
    if (folderPath.IsEmpty())
        return;
    const IO::Location folder(folderPath);
    GS::Array<IO::Name> entries;
    if (IO::Folder(folder).Enumerate(&entries) != NoError)
        return;
    for (const IO::Name& entry : entries) {
        long processId = 0;
        if (!ReadTempIfcFileProcess(entry.ToString(), &processId) || IsProcessRunning(processId))
            continue;
        IO::Location file = folder;
        // One that cannot be removed now is tried again at the next start.
        if (file.AppendToLocal(entry) == NoError && IO::fileSystem.GetItemType(file) == IO::FileSystem::File)
            IO::fileSystem.Delete(file);
    }
}
