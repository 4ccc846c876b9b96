// Where plan files are made: the host's temporary folder, under the time of saving, numbered within
// one second. Main thread.
#include "Plans/PlanFiles.hpp"

#include "ACAPinc.hpp"
#include "Palette/TextHelpers.hpp"

#include <string>

bool GetPlanFileLocation(const char* extension, IO::Location* file)
{
    API_SpecFolderID folderId = API_TemporaryFolderID;
    IO::Location folder;
    if (ACAPI_Environment(APIEnv_GetSpecFolderID, &folderId, &folder) != NoError)
        return false;
    // A number after the time when a plan of the same second is there already: the host's save
    // would write over that one in place, and renaming the new plan would take it away.
    const GS::UniString stamp = GetTimeString();
    for (int number = 1;; ++number) {
        GS::UniString name = stamp;
        if (number > 1)
            name += GS::UniString("-") + GS::UniString(std::to_string(number));
        IO::Location candidate = folder;
        if (candidate.AppendToLocal(IO::Name(name + extension)) != NoError)
            return false;
        if (!IO::fileSystem.Contains(candidate)) {
            *file = candidate;
            return true;
        }
    }
}

GS::UniString GetPlanFilePath(const IO::Location& file)
{
    GS::UniString path;
    if (file.ToPath(&path) != NoError)
        return GS::UniString();
    return path;
}
