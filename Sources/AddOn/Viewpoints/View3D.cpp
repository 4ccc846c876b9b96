// Questions and commands about the host's 3D view: which elements it shows, whether it is in
// front, its projection kind, its pixel size and fitting it to its content. Main thread.
#include "View3D.hpp"
#include "ElementIdentity.hpp"

#include "ACAPinc.hpp"

#include <algorithm>

namespace {

constexpr GSFlags ShownIn3DFilter = APIFilt_In3D;
constexpr API_WindowTypeID ModelWindow3D = APIWind_3DModelID;

}  // namespace

bool GetVisibilityProps(VisibilityProps* props)
{
    GS::Array<API_Guid> elements;
    if (ACAPI_Element_GetElemList(AllElementTypes, &elements, APIFilt_None, APIVarId_Generic, APINULLGuid) != NoError)
        return false;
    GS::Array<API_Guid> shown;
    GS::Array<API_Guid> hidden;
    for (const API_Guid& guid : elements) {
        if (ACAPI_Element_Filter(guid, ShownIn3DFilter, APIVarId_Generic, APINULLGuid))
            shown.Push(guid);
        else
            hidden.Push(guid);
    }
    // A tie counts as mostly hidden.
    props->visibility = shown.GetSize() > hidden.GetSize();
    props->exceptions = props->visibility ? hidden : shown;
    return true;
}

bool Is3DView()
{
    API_WindowInfo windowInfo = {};
    return ACAPI_Database(APIDb_GetCurrentWindowID, &windowInfo) == NoError && windowInfo.typeID == ModelWindow3D;
}

void Open3DView()
{
    API_WindowInfo windowInfo = {};
    windowInfo.typeID = ModelWindow3D;
    // Bringing the window forward is a courtesy; the caller goes on either way.
    ACAPI_Automate(APIDo_ChangeWindowID, &windowInfo);
}

void Switch3DView(bool perspective)
{
    API_3DProjectionInfo projection = {};
    projection.isPersp = perspective;
    // Only the projection kind changes; the host keeps the camera.
    bool kindOnly = true;
    if (ACAPI_Environment(APIEnv_Change3DProjectionSetsID, &projection, &kindOnly) == NoError)
        Open3DView();
}

double GetMaxHalfLength()
{
    API_3DWindowInfo windowInfo = {};
    if (ACAPI_Environment(APIEnv_Get3DWindowSetsID, &windowInfo) != NoError)
        return 0.0;
    return 0.5 * double(std::max(windowInfo.hSize, windowInfo.vSize));
}

void FitWindow()
{
    ACAPI_Automate(APIDo_ZoomID);
}

void ReleaseCutPlaneShapes(API_3DCutPlanesInfo* planes)
{
    if (planes->shapes == nullptr)
        return;
    GSHandle shapes = reinterpret_cast<GSHandle>(planes->shapes);
    BMKillHandle(&shapes);
    planes->shapes = nullptr;
}
