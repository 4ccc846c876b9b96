// IFC export: the project (or the elements shown in the 3D window) saved as an IFC file in the
// host's temporary folder, the whole project handed to the page as IFC text, and the project's
// name. Main thread.
#include "Palette/DornavelPalette.hpp"

#include "ModelExchange/ModelExchangeConstants.hpp"
#include "ModelExchange/TemporaryIfcFile.hpp"
#include "Palette/FileReplacement.hpp"
#include "Palette/MainThread.hpp"
#include "Transfer/UploadClaims.hpp"
#include "Viewpoints/ElementIdentity.hpp"

#include <utility>

GS::UniString DornavelPalette::SaveIfcModel(const GS::UniString& fileName, bool visibleOnly)
{
    const IO::Location target = TemporaryIfcFile(fileName);
    GS::UniString path;
    if (target.IsEmpty() || SaveIfcFile(target, visibleOnly) != NoError || target.ToPath(&path) != NoError)
        return GS::UniString();
    return path;
}

GSErrCode DornavelPalette::SaveIfcFile(const IO::Location& target, bool visibleOnly)
{
    DORNAVEL_ASSERT_MAIN_THREAD();
    // The file of an upload still running is not saved over: that upload reads it while it sends
    // it, and would send the new model cut or mixed with the old. The save fails instead, and the
    // page hears so; once the upload has ended, the name is free again.
    GS::UniString targetPath;
    if (target.ToPath(&targetPath) == NoError && IsFileInUpload(targetPath))
        return APIERR_GENERAL;
    IO::Location file = target;
    API_FileSavePars saveParameters;
    saveParameters.fileTypeID = APIFType_IfcFile;
    saveParameters.file = &file;

    GS::Array<API_Guid> shownElements;
    const bool listed = ACAPI_Element_GetElemList(AllElementTypes, &shownElements, ShownIn3DFilter, APIVarId_Generic,
                                                  APINULLGuid) == NoError;
    API_SavePars_Ifc ifcParameters;
    if (listed && visibleOnly) {
        ifcParameters.subset = API_IFCSubset_ElementList;
        ifcParameters.elementsToIfcExport = &shownElements;
    } else {
        ifcParameters.subset = API_IFCSubset_EntireProject;
    }

    GS::Array<API_IFCTranslatorIdentifier> translators;
    if (GSErrCode err = ACAPI_Goodies(APIAny_GetIFCExportTranslatorsListID, &translators))
        return err;
    // A host without export translators cannot save IFC: a failed save, not an index error.
    if (translators.IsEmpty())
        return APIERR_GENERAL;
    ifcParameters.translatorIdentifier = translators[0];
    // The host's save rewrites an existing file in place, under an upload of the last export of
    // this name that may still be reading it. Deleted first, the old file stays whole for that
    // reader and the save makes a new one. Should the delete fail, the save writes over the file,
    // as it would anyway.
    if (IO::fileSystem.GetItemType(target) == IO::FileSystem::File)
        IO::fileSystem.Delete(target);
    return ACAPI_Automate(APIDo_SaveID, &saveParameters, &ifcParameters);
}

GS::UniString DornavelPalette::ExportIfcFile(const GS::UniString& fileName)
{
    if (fileName.IsEmpty() || !HasInstance())
        return GS::UniString();
    DornavelPalette& palette = GetInstance();
    const IO::Location target = TemporaryIfcFile(fileName);
    if (target.IsEmpty() || palette.SaveIfcFile(target, false) != NoError)
        return GS::UniString();
    return palette.ReadIfcFile(target);
}

GS::UniString DornavelPalette::ReadIfcFile(const IO::Location& location)
{
    std::string bytes;
    if (!ReadFileContent(location, &bytes))
        return GS::UniString();
    // The bytes become the text itself where the host can take them over (an IFC file is ASCII).
    return GS::UniString(std::move(bytes), GS::CC_Default);
}

GS::UniString DornavelPalette::GetProjectName()
{
    DORNAVEL_ASSERT_MAIN_THREAD();
    API_ProjectInfo info;
    if (ACAPI_Environment(APIEnv_ProjectID, &info) != NoError)
        return GS::UniString();
    if (info.untitled)
        return UntitledProjectName;
    return info.projectName;
}
