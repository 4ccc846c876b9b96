// IFC import: models opened one after the other with the elements of the earlier ones carried
// into the last, and IFC text handed over by the page written and opened. Main thread.
#include "Palette/DornavelPalette.hpp"

#include "ModelExchange/ModelExchangeConstants.hpp"
#include "Palette/PageFileNames.hpp"
#include "Palette/MainThread.hpp"
#include "Palette/PageCallBacks.hpp"
#include "Palette/UserMessages.hpp"
#include "Viewpoints/ElementIdentity.hpp"

#include <utility>
#include <vector>

namespace {

// An element's memo, whose handles are host memory: released with its holder.
class ElementMemoHolder {
public:
    ElementMemoHolder() = default;
    ~ElementMemoHolder() { Release(); }
    ElementMemoHolder(ElementMemoHolder&& other) noexcept : memo(std::exchange(other.memo, API_ElementMemo())) {}
    ElementMemoHolder& operator=(ElementMemoHolder&& other) noexcept
    {
        if (this != &other) {
            Release();
            memo = std::exchange(other.memo, API_ElementMemo());
        }
        return *this;
    }
    ElementMemoHolder(const ElementMemoHolder&) = delete;
    ElementMemoHolder& operator=(const ElementMemoHolder&) = delete;

    API_ElementMemo* Get() { return &memo; }
    bool IsEmpty() const { return memo.coords == nullptr && memo.pends == nullptr; }

private:
    void Release()
    {
        if (!IsEmpty())
            ACAPI_DisposeElemMemo(&memo);
        memo = API_ElementMemo();
    }

    API_ElementMemo memo;
};

// An element of an earlier model: what the host needs to create it again, and how the user knows
// it. Read while its model is open; the next model opened replaces the elements.
struct CarriedElement {
    API_Element record;
    ElementMemoHolder memo;  // empty for an element without one
    GS::UniString name;      // "ID (IFC GUID)", or the one of the two there is
};

GS::UniString ElementName(const API_Guid& guid)
{
    GS::UniString id;
    API_Guid element = guid;
    // Without an ID text the IFC GUID names the element alone.
    ACAPI_Database(APIDb_GetElementInfoStringID, &element, &id);
    const GS::UniString ifcGuid = GetElementIfcGuidText(guid);
    if (id.IsEmpty() || ifcGuid.IsEmpty())
        return id.IsEmpty() ? ifcGuid : id;
    return id + " (" + ifcGuid + ")";
}

// The records of the open model's elements with their memos and names, in the host's order.
void ReadCarriedElements(const GS::Array<API_Element>& records, std::vector<CarriedElement>* carried)
{
    carried->reserve(carried->size() + records.GetSize());
    for (const API_Element& record : records) {
        CarriedElement element;
        element.record = record;
        // A memo the host does not give stays empty: the host then refuses the element, and the
        // user is told.
        if (record.header.hasMemo && ACAPI_Element_GetMemo(record.header.guid, element.memo.Get()) != NoError)
            element.memo = ElementMemoHolder();
        element.name = ElementName(record.header.guid);
        carried->push_back(std::move(element));
    }
}

GS::UniString RefusedElementsText(const GS::Array<GS::UniString>& names)
{
    GS::UniString text = LocalizedText(RefusedElementsMessage, RefusedElementsMessageGerman);
    for (UIndex i = 0; i < names.GetSize() && i < MostRefusedElementsNamed; ++i)
        text += "\n" + names[i];
    if (names.GetSize() > MostRefusedElementsNamed) {
        text += "\n" + LocalizedText(RefusedElementsMoreBefore, RefusedElementsMoreBeforeGerman) +
                GS::ValueToUniString(Int64(names.GetSize() - MostRefusedElementsNamed)) +
                LocalizedText(RefusedElementsMoreAfter, RefusedElementsMoreAfterGerman);
    }
    return text;
}

}  // namespace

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
    // Each element with its memo: a slab, roof or zone is made again only with its polygon.
    std::vector<CarriedElement> carried;
    GS::Array<GS::UniString> refused;
    for (UIndex i = 0; i < files.GetSize(); ++i) {
        if (!OpenIfcModel(files[i]))
            continue;
        if (i + 1 < files.GetSize()) {
            ReadCarriedElements(GetElementInfos(), &carried);
            continue;
        }
        for (CarriedElement& element : carried) {
            // One undo step per element; an element the host refuses is left out, the others come,
            // and the user learns which were lost.
            const GSErrCode created = ACAPI_CallUndoableCommand(CreateElementUndoTitle, [&element]() -> GSErrCode {
                API_Element record = element.record;
                return ACAPI_Element_Create(&record, element.memo.IsEmpty() ? nullptr : element.memo.Get());
            });
            if (created != NoError)
                refused.Push(element.name);
        }
    }
    carried.clear();
    importFileNames.Clear();
    if (!refused.IsEmpty())
        ShowInformationAlert(RefusedElementsText(refused));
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
