// The export history the page keeps per service project, one ".his" file per project and kind,
// and the service's answers to the last model and plan uploads. Main thread, inside the page's
// script calls. The history text is the page's own: stored and given back byte for byte.
#include "Palette/DornavelPalette.hpp"
#include "Palette/FileReplacement.hpp"
#include "Palette/JsonRequest.hpp"
#include "Palette/MainThread.hpp"
#include "Palette/StorageLayout.hpp"

namespace {

constexpr const char* ModelHistoryFolderName = "Export Model History";
constexpr const char* OtherHistoryFolderName = "Export Other History";
constexpr const char* HistoryFileExtension = ".his";

// A project id names its file: a separator in it would reach outside the history folder, and a
// zero character would cut the name short when the path reaches the file system.
bool IsSingleName(const GS::UniString& projectId)
{
    return !projectId.Contains("/") && !projectId.Contains(GS::UniString(std::u16string(1, u'\0')));
}

// The history file of a project and kind; empty when the folder is not available.
IO::Location HistoryFile(const GS::UniString& folderPath, const GS::UniString& projectId)
{
    if (folderPath.IsEmpty())
        return IO::Location();
    IO::Location file(folderPath);
    if (file.AppendToLocal(IO::Name(projectId + HistoryFileExtension)) != NoError)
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
    if (!IsSingleName(projectId))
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
        !GetBoolMember(*request, "model", &isModel) || !IsSingleName(projectId))
        return GS::UniString();
    const IO::Location file = HistoryFile(GetExportHistoryFolderPath(isModel), projectId);
    std::string content;
    if (file.IsEmpty() || !ReadReplacedFileContent(file, &content))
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
