// Where plan files are made: the host's temporary folder, under the time of saving. Main thread.
#include "Plans/PlanFiles.hpp"

#include "ACAPinc.hpp"
#include "Palette/TextHelpers.hpp"

bool GetPlanFileLocation(const char* extension, IO::Location* file)
{
    API_SpecFolderID folderId = API_TemporaryFolderID;
    IO::Location folder;
    if (ACAPI_Environment(APIEnv_GetSpecFolderID, &folderId, &folder) != NoError)
        return false;
    if (folder.AppendToLocal(IO::Name(GetTimeString() + extension)) != NoError)
        return false;
    *file = folder;
    return true;
}

GS::UniString GetPlanFilePath(const IO::Location& file)
{
    GS::UniString path;
    if (file.ToPath(&path) != NoError)
        return GS::UniString();
    return path;
}
