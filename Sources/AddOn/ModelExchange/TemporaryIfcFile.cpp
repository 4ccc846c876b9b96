// The place of an exported IFC file.
#include "ModelExchange/TemporaryIfcFile.hpp"

#include "ModelExchange/ModelExchangeConstants.hpp"
#include "Palette/PageFileNames.hpp"
#include "Palette/StorageLayout.hpp"

IO::Location TemporaryIfcFile(const GS::UniString& fileName)
{
    IO::Location target;
    // Without a temporary folder the location stays empty and appending to it fails below.
    GetTemporaryFolder(&target);
    const GS::UniString name = SingleFileName(fileName) + IfcFileExtension;
    if (!IsUsableFileName(name) || target.AppendToLocal(IO::Name(name)) != NoError)
        return IO::Location();
    return target;
}
