// IFC import: models opened one after the other with the elements of the earlier ones carried
// into the last, and IFC text handed over by the page written and opened. Main thread.
#include "Palette/DornavelPalette.hpp"

#include "ModelExchangeNames.hpp"
#include "PageFileNames.hpp"
#include "Palette/MainThread.hpp"
#include "Palette/PageCallBacks.hpp"
#include "Palette/UserMessages.hpp"

GS::UniString DornavelPalette::GetFileName(const GS::UniString& name, Int32 version, const GS::UniString& extension)
{
    const GS::UniString folder = GetResourceFolder();
    if (folder.IsEmpty())
        return folder;
    const GS::UniString fileName =
        SingleFileName(name) + "-V" + GS::ValueToUniString(Int64(version)) + "." + SingleFileName(extension);
    if (!IsUsableFileName(fileName))
        return GS::UniString();
    return folder + "/" + fileName;
}

void DornavelPalette::CompleteImportModels(const GS::Array<GS::UniString>& files)
{
    DORNAVEL_ASSERT_MAIN_THREAD();
    if (&files != &importFileNames)
        importFileNames = files;
    GetBrowser().ExecuteJS(CompleteImportModelsCallBack);
}

void DornavelPalette::OpenIfcModels()
{
    if (HasInstance())
        GetInstance().OpenAndMergeIFCFiles();
}

void DornavelPalette::OpenAndMergeIFCFiles()
{
    DORNAVEL_ASSERT_MAIN_THREAD();
    if (importFileNames.IsEmpty())
        return;
    ShowInformationAlert(LocalizedText(ModelLoadingMessage, ModelLoadingMessageGerman));

    // Opening a model makes it the host's project: the list is taken first, and consumed.
    const GS::Array<GS::UniString> files = importFileNames;
    GS::Array<API_Element> carried;
    for (UIndex i = 0; i < files.GetSize(); ++i) {
        if (!OpenIfcModel(files[i]))
            continue;
        if (i + 1 < files.GetSize()) {
            carried.Append(GetElementInfos());
            continue;
        }
        for (const API_Element& record : carried) {
            // One undo step per element; an element the host refuses is left out, the others come.
            ACAPI_CallUndoableCommand(CreateElementUndoTitle, [&record]() -> GSErrCode {
                API_Element element = record;
                return ACAPI_Element_Create(&element, nullptr);
            });
        }
    }
    importFileNames.Clear();
}

bool DornavelPalette::OpenIfcModel(const GS::UniString& path)
{
    DORNAVEL_ASSERT_MAIN_THREAD();
    if (path.IsEmpty())
        return false;
    IO::Location location(path);
    API_FileOpenPars openParameters;
    openParameters.fileTypeID = APIFType_IfcFile;
    openParameters.file = &location;
    return ACAPI_Automate(APIDo_OpenID, &openParameters) == NoError;
}

void DornavelPalette::ImportIfcModel(const GS::UniString& content)
{
    if (!HasInstance())
        return;
    DornavelPalette& palette = GetInstance();
    const GS::UniString path = palette.WriteIfcContent(content);
    // Nothing goes back to the page: what the host opened shows in the host.
    if (!path.IsEmpty())
        palette.OpenIfcModel(path);
}

GS::UniString DornavelPalette::WriteIfcContent(const GS::UniString& content)
{
    DORNAVEL_ASSERT_MAIN_THREAD();
    if (ifcFileName.IsEmpty())
        return GS::UniString();
    const GS::UniString name = SingleFileName(ifcFileName);
    // The name must be a file of the resource folder, not the folder itself or its parent.
    if (!IsUsableFileName(name))
        return GS::UniString();
    const GS::UniString folder = GetResourceFolder();
    if (folder.IsEmpty())
        return GS::UniString();
    const GS::UniString path = folder + "/" + name;
    IO::File file(IO::Location(path), IO::File::Create);
    if (file.GetStatus() != NoError || file.Open(IO::File::WriteEmptyMode) != NoError)
        return GS::UniString();
    const bool written = file.WriteAll(content.ToUtf8()) == NoError;
    const bool closed = file.Close() == NoError;
    return written && closed ? path : GS::UniString();
}
