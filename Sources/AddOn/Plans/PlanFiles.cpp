// Where plan files are made: the host's temporary folder, under the time of saving, numbered within
// one second. Main thread.
#include "Plans/PlanFiles.hpp"

#include "Palette/StorageLayout.hpp"

bool GetPlanFileLocation(const char* extension, IO::Location* file)
{
    // Numbered within one second: the host's save would write over a plan of the same second in
    // place, and renaming the new plan would take it away.
    IO::Location folder;
    return GetTemporaryFolder(&folder) && GetTimeNamedFileLocation(folder, extension, file);
}

GS::UniString GetPlanFilePath(const IO::Location& file)
{
    GS::UniString path;
    if (file.ToPath(&path) != NoError)
        return GS::UniString();
    return path;
}
