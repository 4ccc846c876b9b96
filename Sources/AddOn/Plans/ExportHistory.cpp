// The export history the page keeps per service project, one ".his" file per project and kind,
// and the service's answers to the last model and plan uploads. Main thread, inside the page's
// script calls. The history text is the page's own: stored and given back byte for byte.
#include "Palette/DornavelPalette.hpp"
#include "Palette/FileReplacement.hpp"
#include "Palette/HistoryFile.hpp"
#include "Palette/JsonRequest.hpp"
#include "Palette/MainThread.hpp"
#include "Palette/PageFileNames.hpp"
#include "Palette/StorageLayout.hpp"

namespace {

constexpr const char* ModelHistoryFolderName = "Export Model History";
constexpr const char* OtherHistoryFolderName = "Export Other History";
constexpr const char* HistoryFileExtension = ".his";

// The history file of a project and kind; empty when the folder is not available or the project
// id names no file of its own there (a "/" is refused, not replaced: it would name another
// project's file).
IO::Location HistoryFile(const GS::UniString& folderPath, const GS::UniString& projectId)
{
    const GS::UniString name = projectId + HistoryFileExtension;
    if (folderPath.IsEmpty() || !IsUsableFileName(name))
        return IO::Location();
    IO::Location file(folderPath);
    if (file.AppendToLocal(IO::Name(name)) != NoError)
        return IO::Location();
    return file;
}

}  // namespace

GS::UniString DornavelPalette::GetExportHistoryFolderPath(bool isModel)
{
    return GetFolderPath(isModel ? ModelHistoryFolderName : OtherHistoryFolderName);
}

void DornavelPalette::SaveExportHistoryData(const GS::UniString& text)
{
    if (HasInstance())
        GetInstance().SaveExportHistory(text);
}

void DornavelPalette::SaveExportHistory(const GS::UniString& text)
{
    DORNAVEL_ASSERT_MAIN_THREAD();
    const auto request = ParseJsonObject(text);
    GS::UniString projectId;
    GS::UniString data;
    bool isModel = false;
    if (request == nullptr || !GetStringMember(*request, "projectId", &projectId) ||
        !GetStringMember(*request, "data", &data) || !GetBoolMember(*request, "isModel", &isModel))
        return;
    // A failed or stopped save leaves the earlier history readable; the page is not told either way.
    const IO::Location file = HistoryFile(GetExportHistoryFolderPath(isModel), projectId);
    if (!file.IsEmpty())
        ReplaceFileContent(file, data.ToUtf8());
}

GS::UniString DornavelPalette::GetExportHistoryData(const GS::UniString& text)
{
    if (!HasInstance())
        return GS::UniString();
    return GetInstance().GetExportHistory(text);
}

GS::UniString DornavelPalette::GetExportHistory(const GS::UniString& text)
{
    DORNAVEL_ASSERT_MAIN_THREAD();
    const auto request = ParseJsonObject(text);
    GS::UniString projectId;
    bool isModel = false;
    if (request == nullptr || !GetStringMember(*request, "projectId", &projectId) ||
        !GetBoolMember(*request, "model", &isModel))
        return GS::UniString();
    const IO::Location file = HistoryFile(GetExportHistoryFolderPath(isModel), projectId);
    std::string content;
    // A file past its bound reads as absent; the user is told.
    if (file.IsEmpty() || !ReadHistoryFile(file, &content))
        return GS::UniString();
    return GS::UniString(content);
}

GS::UniString DornavelPalette::GetIfcDoucments()
{
    return HasInstance() ? GetInstance().GetIfcDocumentFile() : GS::UniString();
}

GS::UniString DornavelPalette::GetIfcDocumentFile()
{
    return ifcExportResponse;
}

GS::UniString DornavelPalette::GetPlanDocuments()
{
    return HasInstance() ? GetInstance().GetPlanDocumentFile() : GS::UniString();
}

GS::UniString DornavelPalette::GetPlanDocumentFile()
{
    return planExportResponse;
}
