// Bounded whole-file reads; writes through the add-on's one whole-file replacement.
#include "Bcf/BcfFiles.hpp"

#include "Palette/FileReplacement.hpp"

#include <limits>

bool ReadWholeFile(const IO::Location& file, UInt64 maxBytes, std::string* bytes, std::string* error)
{
    const std::string name = file.ToDisplayText().ToUtf8();
    IO::File input(file, IO::File::Fail);
    UInt64 length = 0;
    if (input.GetStatus() != NoError || input.Open(IO::File::ReadMode) != NoError ||
        input.GetDataLength(&length) != NoError) {
        *error = "cannot read the file " + name;
        return false;
    }
    if (length > maxBytes || length > std::numeric_limits<USize>::max()) {
        *error = "the file " + name + " has " + std::to_string(length) + " bytes, more than the " +
                 std::to_string(maxBytes) + " that are read";
        return false;
    }
    bytes->assign(std::size_t(length), '\0');
    USize read = 0;
    if (input.ReadBin(bytes->data(), USize(length), &read) != NoError || read != length) {
        *error = "cannot read the file " + name;
        return false;
    }
    input.Close();
    return true;
}

bool WriteWholeFile(const IO::Location& file, const std::string& bytes)
{
    return ReplaceFileContent(file, bytes);
}
