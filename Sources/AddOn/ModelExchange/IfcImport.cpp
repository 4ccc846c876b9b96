// IFC import: the models that arrived opened one after the other with the elements of the earlier
// ones carried into the last, the user told which did not and why, and IFC text handed over by the
// page written whole and opened. Main thread.
#include "Palette/DornavelPalette.hpp"

#include "ModelExchange/ModelExchangeConstants.hpp"
#include "Palette/FileReplacement.hpp"
#include "Palette/PageFileNames.hpp"
#include "Palette/MainThread.hpp"
#include "Palette/PageCallBacks.hpp"
#include "Palette/UserMessages.hpp"
#include "Transfer/ImportIFC.hpp"
#include "Viewpoints/ElementIdentity.hpp"

#include <algorithm>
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

// An alert's text: the heading, then a line each, at most `most` of them, then how many more.
GS::UniString ListText(const GS::UniString& heading, const GS::Array<GS::UniString>& lines, UIndex most)
{
    GS::UniString text = heading;
    for (UIndex i = 0; i < lines.GetSize() && i < most; ++i)
        text += "\n" + lines[i];
    if (lines.GetSize() > most) {
        text += "\n" + LocalizedText(RefusedElementsMoreBefore, RefusedElementsMoreBeforeGerman) +
                GS::ValueToUniString(Int64(lines.GetSize() - most)) +
                LocalizedText(RefusedElementsMoreAfter, RefusedElementsMoreAfterGerman);
    }
    return text;
}

GS::UniString Localized(const ImportFailureText& text)
{
    return LocalizedText(text.english, text.german);
}

// Why a download brought no model, as the user reads it.
GS::UniString DownloadFailureText(const DownloadOutcome& outcome)
{
    switch (outcome.result) {
    case DownloadOutcome::NotFound:
        return Localized(NotFoundText);
    case DownloadOutcome::Refused:
        return Localized(RefusedText) + GS::ValueToUniString(Int64(outcome.status)) + ")";
    case DownloadOutcome::ConnectionFailed:
        return Localized(ConnectionFailedText);
    case DownloadOutcome::CertificateNotTrusted:
        return Localized(CertificateNotTrustedText);
    case DownloadOutcome::TooLarge:
        return Localized(TooLargeText);
    case DownloadOutcome::NotStored:
        return Localized(NotStoredText);
    case DownloadOutcome::NotSent:
        return Localized(NotSentText);
    case DownloadOutcome::NotEnded:
    case DownloadOutcome::Stored:
    case DownloadOutcome::AlreadyThere:
        break;
    }
    return Localized(NotDownloadedText);
}

// "NAME: reason", NAME the model's file name.
GS::UniString ModelLine(const GS::UniString& path, const GS::UniString& reason)
{
    IO::Name name;
    const GS::UniString shown = IO::Location(path).GetLastLocalName(&name) == NoError ? name.ToString() : path;
    return shown + ": " + reason;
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
    CompleteImportModels(files, GS::Array<DownloadOutcome>());
}

void DornavelPalette::CompleteImportModels(const GS::Array<GS::UniString>& files,
                                           const GS::Array<DownloadOutcome>& outcomes)
{
    DORNAVEL_ASSERT_MAIN_THREAD();
    if (&files != &importFileNames)
        importFileNames = files;
    if (&outcomes != &*importOutcomes)
        *importOutcomes = outcomes.GetSize() == files.GetSize() ? outcomes : GS::Array<DownloadOutcome>();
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
    // Opening a model makes it the host's project: the lists are taken first, and consumed.
    const GS::Array<GS::UniString> files = importFileNames;
    const GS::Array<DownloadOutcome> outcomes = *importOutcomes;
    importFileNames.Clear();
    importOutcomes->Clear();

    // Why each model that is not imported was not, in request order: it did not arrive, or the
    // host cannot open it.
    std::vector<GS::UniString> whyNot(files.GetSize());
    const bool outcomesKnown = outcomes.GetSize() == files.GetSize();
    bool anyArrived = false;
    for (UIndex i = 0; i < files.GetSize(); ++i) {
        if (outcomesKnown && !outcomes[i].Arrived())
            whyNot[i] = DownloadFailureText(outcomes[i]);
        else if (IO::fileSystem.GetItemType(IO::Location(files[i])) != IO::FileSystem::File)
            whyNot[i] = Localized(NotDownloadedText);
        anyArrived = anyArrived || whyNot[i].IsEmpty();
    }
    const auto notImported = [&files, &whyNot]() {
        GS::Array<GS::UniString> lines;
        for (UIndex i = 0; i < files.GetSize(); ++i) {
            if (!whyNot[i].IsEmpty())
                lines.Push(ModelLine(files[i], whyNot[i]));
        }
        return lines;
    };
    if (!anyArrived) {
        ShowInformationAlert(ListText(LocalizedText(NoModelDownloadedMessage, NoModelDownloadedMessageGerman),
                                      notImported(), MostModelsNamed));
        return;
    }
    ShowInformationAlert(LocalizedText(ModelLoadingMessage, ModelLoadingMessageGerman));

    // Each element with its memo: a slab, roof or zone is made again only with its polygon.
    std::vector<CarriedElement> carried;
    GS::Array<GS::UniString> refused;
    for (UIndex i = 0; i < files.GetSize(); ++i) {
        if (!whyNot[i].IsEmpty())
            continue;
        if (!OpenIfcModel(files[i])) {
            whyNot[i] = Localized(NotReadableText);
            continue;
        }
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
    const GS::Array<GS::UniString> lines = notImported();
    if (!lines.IsEmpty())
        ShowInformationAlert(
            ListText(LocalizedText(ModelsNotImportedMessage, ModelsNotImportedMessageGerman), lines, MostModelsNamed));
    if (!refused.IsEmpty())
        ShowInformationAlert(ListText(LocalizedText(RefusedElementsMessage, RefusedElementsMessageGerman), refused,
                                      MostRefusedElementsNamed));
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
    // Whole under a name of its own first: a model cut off under its final name would be taken for
    // downloaded and never fetched again. The host's move refuses an existing target, so a file
    // of that name is replaced by deleting it first.
    const IO::Location temporary = MakeTempIfcFileLocation(IO::Location(folder));
    if (temporary.IsEmpty())
        return GS::UniString();
    if (!WriteFileContent(temporary, content.ToUtf8()) || MoveReplacingFile(temporary, IO::Location(path)) != NoError) {
        IO::fileSystem.Delete(temporary);
        return GS::UniString();
    }
    return path;
}
