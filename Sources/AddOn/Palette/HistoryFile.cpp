// History files read within their bound.
#include "HistoryFile.hpp"

#include "FileReplacement.hpp"
#include "MainThread.hpp"
#include "UserMessages.hpp"

const Limit HistoryFileLimit("historyFileBytes", 4 << 20,
                             "bytes of an export or publish history file that are read; a larger file reads as absent "
                             "and the user is told");

bool ReadHistoryFile(const IO::Location& file, std::string* content)
{
    DORNAVEL_ASSERT_MAIN_THREAD();
    const UInt64 limit = HistoryFileLimit.Get();
    switch (ReadReplacedFileContent(file, limit, content)) {
    case BoundedRead::Read:
        return true;
    case BoundedRead::Unreadable:
        return false;
    case BoundedRead::TooLarge:
        break;
    }
    IO::Name name;
    file.GetLastLocalName(&name);
    GS::UniString text = LocalizedText(HistoryFileTooLargeMessage, HistoryFileTooLargeMessageGerman);
    // The bound first: the file's name, which the page chose, is put in last and left as it is.
    text.ReplaceAll("{limit}", GS::ValueToUniString(Int64(limit)));
    text.ReplaceAll("{name}", name.ToString());
    ShowInformationAlert(text);
    return false;
}
