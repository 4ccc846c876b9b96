// The place of an exported IFC file.
#include "ModelExchange/TemporaryIfcFile.hpp"

#include "ACAPinc.hpp"
#include "ModelExchange/ModelExchangeConstants.hpp"
#include "Palette/PageFileNames.hpp"

IO::Location TemporaryIfcFile(const GS::UniString& fileName)
{
    API_SpecFolderID folderId = API_TemporaryFolderID;
    IO::Location target;
    // Without a temporary folder the location stays empty and appending to it fails below.
    ACAPI_Environment(APIEnv_GetSpecFolderID, &folderId, &target);
    const GS::UniString name = SingleFileName(fileName) + IfcFileExtension;
    if (!IsUsableFileName(name) || target.AppendToLocal(IO::Name(name)) != NoError)
        return IO::Location();
    return target;
}
