// The snapshot of a viewpoint: the 3D window saved as a PNG picture in the host's temporary
// folder, uploaded on a thread of its own; the service's answer becomes the image id that the
// next viewpoint carries. The checks and the picture run on the main thread, in the page's call.
#include "Palette/DornavelPalette.hpp"
#include "Palette/MainThread.hpp"
#include "Palette/StorageLayout.hpp"
#include "Palette/UserMessages.hpp"
#include "Viewpoints/ExportSnapshot.hpp"
#include "Transfer/TransferThreads.hpp"
#include "Viewpoints/Snapshot.hpp"
#include "Viewpoints/View3D.hpp"

#include "JSON.hpp"

namespace {

constexpr const char* SnapshotThreadName = "exportSnapshot";
constexpr const char* SnapshotExtension = ".png";

}  // namespace

GSErrCode SaveWindowPicture(IO::Location* file, API_FTypeID fileType, API_ColorDepthID colorDepth, bool view2D)
{
    API_FileSavePars fileSave;
    fileSave.fileTypeID = fileType;
    fileSave.file = file;
    API_SavePars_Picture picture;
    picture.colorDepth = colorDepth;
    picture.dithered = false;
    picture.view2D = view2D;
    picture.crop = true;
    picture.keepSelectionHighlight = true;
    return ACAPI_Automate(APIDo_SaveID, &fileSave, &picture);
}

GS::UniString GetSnapshot()
{
    // Neither is looked at: without the folder or a free name in it there is no location, and the
    // save below fails. The name is numbered within one second so that a running upload never
    // reads a file being rewritten.
    IO::Location folder;
    GetTemporaryFolder(&folder);
    IO::Location file;
    GetTimeNamedFileLocation(folder, SnapshotExtension, &file);
    if (SaveWindowPicture(&file, APIFType_PNGFile, APIColorDepth_TC32, false) != NoError)
        return GS::UniString();
    GS::UniString path;
    if (file.ToPath(&path) != NoError)
        return GS::UniString();
    return path;
}

void DornavelPalette::ExportImage(const GS::UniString& text)
{
    if (HasInstance())
        GetInstance().ExportViewpointImage(text);
}

void DornavelPalette::ExportViewpointImage(const GS::UniString& text)
{
    DORNAVEL_ASSERT_MAIN_THREAD();
    const GS::UniString notPerspectiveView =
        LocalizedText(NotAPerspectiveViewMessage, NotAPerspectiveViewMessageGerman);
    if (!Is3DView()) {
        ShowInformationAlert(notPerspectiveView);
        return;
    }
    API_3DProjectionInfo projection;
    if (ACAPI_Environment(APIEnv_Get3DProjectionSetsID, &projection) != NoError)
        return;
    if (!projection.isPersp) {
        ShowInformationAlert(LocalizedText(AxonometryModeMessage, AxonometryModeMessageGerman));
        return;
    }

    const GS::UniString path = GetSnapshot();
    if (path.IsEmpty())
        return;

    JSON::ValueRef root;
    if (JSON::JDOMStringParser().Parse(text, &root) != NoError || root == nullptr)
        return;
    // A root that is no object, and a token or project id of another kind, raise the framework's
    // cast error out of the page's call.
    const auto request = GS::StaticCast<JSON::ObjectValue>(root);
    const auto token = GS::StaticCast<JSON::StringValue>(request->Get("token"));
    const auto projectId = GS::StaticCast<JSON::StringValue>(request->Get("projectId"));
    if (token == nullptr || projectId == nullptr)
        return;
    StartTransferJob(GS::RunnableTask(new ExportSnapshot(token->Get(), projectId->Get(), path)), SnapshotThreadName);
}
