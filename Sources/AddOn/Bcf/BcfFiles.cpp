// Whole files for BCF through the add-on's one bounded reader and one whole-file replacement, with
// the messages the page is shown.
#include "Bcf/BcfFiles.hpp"

#include "Palette/FileReplacement.hpp"

#include <string>

bool ReadWholeFile(const IO::Location& file, UInt64 maxBytes, std::string* bytes, std::string* error)
{
    const std::string name = file.ToDisplayText().ToUtf8();
    UInt64 length = 0;
    switch (ReadFileContent(file, maxBytes, bytes, &length)) {
    case BoundedRead::Read:
        return true;
    case BoundedRead::TooLarge:
        *error = "the file " + name + " has " + std::to_string(length) + " bytes, more than the " +
                 std::to_string(maxBytes) + " that are read";
        return false;
    case BoundedRead::Unreadable:
        break;
    }
    *error = "cannot read the file " + name;
    return false;
}

bool WriteWholeFile(const IO::Location& file, const std::string& bytes)
{
    return ReplaceFileContent(file, bytes);
}
