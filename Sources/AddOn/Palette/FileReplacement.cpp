// Whole-file writes by temporary file and rename, and whole-file reads.
#include "FileReplacement.hpp"

#include <atomic>
#include <limits>
#include <string>

#include <unistd.h>

namespace {

std::atomic<UInt64> replacementSerial{0};

}  // namespace

bool ReplaceFileContent(const IO::Location& target, const std::string& content)
{
    IO::Name targetName;
    if (target.GetLastLocalName(&targetName) != NoError)
        return false;
    // A hidden name of this process and this write only, so that two saves never share one.
    IO::Location temporary = target.GetParent();
    const GS::UniString temporaryName = GS::UniString(".") + targetName.ToString() + ".tmp-" +
                                        GS::UniString(std::to_string(long(getpid()))) + "-" +
                                        GS::UniString(std::to_string(++replacementSerial));
    if (temporary.IsEmpty() || temporary.AppendToLocal(IO::Name(temporaryName)) != NoError)
        return false;

    bool written = false;
    {
        IO::File file(temporary, IO::File::Create);
        written = content.size() <= std::numeric_limits<USize>::max() && file.GetStatus() == NoError &&
                  file.Open(IO::File::WriteEmptyMode) == NoError &&
                  file.WriteBin(content.data(), USize(content.size())) == NoError;
        // Closing flushes: a failure here means the content did not reach the file whole.
        written = file.Close() == NoError && written;
    }
    if (written && IO::fileSystem.Rename(temporary, targetName) == NoError)
        return true;
    IO::fileSystem.Delete(temporary);
    return false;
}

bool ReadFileContent(const IO::Location& location, std::string* content)
{
    IO::File file(location, IO::File::Fail);
    UInt64 length = 0;
    if (file.GetStatus() != NoError || file.Open(IO::File::ReadMode) != NoError ||
        file.GetDataLength(&length) != NoError || length > std::numeric_limits<USize>::max())
        return false;
    std::string bytes(std::size_t(length), '\0');
    USize read = 0;
    if (file.ReadBin(bytes.data(), USize(length), &read) != NoError || read != length)
        return false;
    file.Close();
    *content = std::move(bytes);
    return true;
}
