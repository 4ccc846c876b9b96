// The plan's upload: the plan file renamed to the page's name, keeping its folder and extension,
// and handed to an upload job on a thread of its own. The checks and the rename run on the main
// thread, inside the page's call; the job ends in CompleteExportPlan or FailExportPlan.
#include "Palette/DornavelPalette.hpp"
#include "Palette/FileReplacement.hpp"
#include "Palette/JsonRequest.hpp"
#include "Palette/MainThread.hpp"
#include "Palette/PageFileNames.hpp"
#include "Plans/ExportPlan.hpp"
#include "Transfer/TransferThreads.hpp"
#include "Transfer/UploadClaims.hpp"

namespace {

constexpr const char* PlanThreadName = "exportPlan";

}  // namespace

GS::UniString DornavelPalette::RenameFile(const GS::UniString& newBaseName)
{
    DORNAVEL_ASSERT_MAIN_THREAD();
    const IO::Location current(planFilePath);
    IO::Name currentName;
    if (current.GetLastLocalName(&currentName) != NoError)
        return GS::UniString();
    GS::UniString extension;
    currentName.GetExtension(&extension);
    // The page's name as a single name inside the plan's folder.
    const GS::UniString baseName = SingleFileName(newBaseName);
    const GS::UniString newName = extension.IsEmpty() ? baseName : baseName + "." + extension;
    if (!IsUsableFileName(newName))
        return GS::UniString();
    IO::Location renamed = current.GetParent();
    GS::UniString newPath;
    if (renamed.AppendToLocal(IO::Name(newName)) != NoError || renamed.ToPath(&newPath) != NoError)
        return GS::UniString();

    // The plan must still be there: a second upload of the same plan finds it renamed already.
    if (IO::fileSystem.GetItemType(current) != IO::FileSystem::File)
        return GS::UniString();
    // The page chose the name the plan already has: nothing to move, and nothing to delete.
    if (renamed == current)
        return newPath;
    // The file of an upload still running is not replaced: that upload reads it while it sends it.
    if (IsFileInUpload(newPath))
        return GS::UniString();
    // Only a file of that name is replaced (the host's move refuses it, so it is deleted first); a
    // folder of that name is the user's and stays.
    if (MoveReplacingFile(current, renamed) != NoError)
        return GS::UniString();
    return newPath;
}

void DornavelPalette::Export2dPlan(const GS::UniString& request)
{
    DORNAVEL_ASSERT_MAIN_THREAD();
    if (!HasInstance())
        return;
    DornavelPalette& palette = GetInstance();
    // No plan, or the last one failed: the page hears at once that nothing goes up.
    if (palette.planFilePath.IsEmpty() || !palette.ExportPlanData(request))
        palette.FailExportPlan();
}

bool DornavelPalette::ExportPlanData(const GS::UniString& request)
{
    DORNAVEL_ASSERT_MAIN_THREAD();
    const auto object = ParseJsonObject(request);
    if (object == nullptr)
        return false;
    GS::UniString token;
    GS::UniString projectId;
    GS::UniString folderId;
    GS::UniString fileName;
    if (!GetStringMember(*object, "token", &token) || !GetStringMember(*object, "projectId", &projectId) ||
        !GetStringMember(*object, "folderId", &folderId) || !GetStringMember(*object, "fileName", &fileName))
        return false;
    const GS::UniString path = RenameFile(fileName);
    if (path.IsEmpty())
        return false;
    StartTransferJob(GS::RunnableTask(new ExportPlan(token, projectId, folderId, path)), PlanThreadName);
    return true;
}
