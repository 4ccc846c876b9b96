// Putting the host's 3D view into the state a viewpoint describes: camera, visibility, selection,
// section planes.
#include "Palette/DornavelPalette.hpp"
#include "Viewpoints/ElementIdentity.hpp"
#include "Viewpoints/ParallelView.hpp"
#include "Viewpoints/VectorFunctions.hpp"
#include "Viewpoints/View3D.hpp"
#include "Viewpoints/ViewpointRecords.hpp"
#include "Viewpoints/ViewpointRestore.hpp"

#include <cmath>
#include <limits>

namespace {

constexpr double DegreesToRadians = 0.017453292519943295;

API_3DProjectionInfo MakeProjection(const DornavelPalette::ACViewpoint& viewpoint)
{
    API_3DProjectionInfo projection;
    if (viewpoint.isPerspective) {
        API_PerspPars& persp = projection.u.persp;
        projection.isPersp = true;
        persp.viewCone = viewpoint.cameraFactor;
        persp.pos.x = viewpoint.location.x;
        persp.pos.y = viewpoint.location.y;
        persp.cameraZ = viewpoint.location.z;
        persp.target.x = viewpoint.location.x + viewpoint.direction.x;
        persp.target.y = viewpoint.location.y + viewpoint.direction.y;
        persp.targetZ = viewpoint.location.z + viewpoint.direction.z;
    } else {
        double* m = projection.u.axono.tranmat.tmx;
        const API_Coord3D rows[3] = {viewpoint.side, viewpoint.up, viewpoint.direction};
        for (int row = 0; row < 3; ++row) {
            m[row * 4 + 0] = rows[row].x;
            m[row * 4 + 1] = rows[row].y;
            m[row * 4 + 2] = rows[row].z;
        }
    }
    return projection;
}

void PlaceParallelView(const DornavelPalette::ACViewpoint& viewpoint)
{
    const double scale = GetParallelScale(viewpoint);
    // A viewpoint captured in parallel carries no factor, and a camera on the centre has no
    // distance: such a scale means nothing, so the window keeps its zoom.
    if (std::isfinite(scale) && scale > 0.0) {
        API_3DWindowInfo current;
        // Not looked at: an unreadable window gives zero sizes, and the offsets only follow the camera.
        ACAPI_Environment(APIEnv_Get3DWindowSetsID, &current);
        API_3DWindowInfo settings = GetParallelWindowSettings(viewpoint, scale, current.hSize, current.vSize);
        // Not looked at: the fit below still brings the model into view.
        ACAPI_Environment(APIEnv_Change3DWindowSetsID, &settings);
    }
    FitWindow();
}

// Without exceptions to show, an empty selection shown in 3D leaves nothing shown.
bool ShowsNothing(const DornavelPalette::ACViewpoint& viewpoint)
{
    return !viewpoint.visibility &&
           GetElementsFromJSIfcGuids(viewpoint.visibilityExceptionGlobalIds, nullptr).IsEmpty();
}

void SwitchCutPlanesOff()
{
    API_3DCutPlanesInfo planes;
    if (ACAPI_Environment(APIEnv_Get3DCuttingPlanesID, &planes) == NoError && planes.isCutPlanes) {
        planes.isCutPlanes = false;
        // Not looked at: planes the host keeps on still show the model, cut.
        ACAPI_Environment(APIEnv_Change3DCuttingPlanesID, &planes);
    }
    ReleaseCutPlaneShapes(&planes);
}

}  // namespace

double GetParallelScale(const DornavelPalette::ACViewpoint& viewpoint)
{
    Switch3DView(true);
    double scale = 0.0;
    API_3DProjectionInfo projection;
    if (ACAPI_Environment(APIEnv_Get3DProjectionSetsID, &projection) == NoError) {
        const double distance = GetDistanceBetweenTwoPoints(viewpoint.location, Center);
        const double halfLength = GetMaxHalfLength();
        const double viewCone = projection.u.persp.viewCone;
        scale = halfLength / (distance * std::tan(viewCone * DegreesToRadians * 0.5));
    }
    Switch3DView(false);
    return scale / viewpoint.cameraFactor;
}

API_3DWindowInfo GetParallelWindowSettings(const DornavelPalette::ACViewpoint& viewpoint, double scale, double width,
                                           double height)
{
    // The camera position projected on the picture plane: each model axis contributes along the
    // direction that side and up give it on the screen.
    const double side[3] = {viewpoint.side.x, viewpoint.side.y, viewpoint.side.z};
    const double up[3] = {viewpoint.up.x, viewpoint.up.y, viewpoint.up.z};
    const double location[3] = {viewpoint.location.x, viewpoint.location.y, viewpoint.location.z};
    double x = 0.0;
    double y = 0.0;
    for (int i = 0; i < 3; ++i) {
        const double angle = std::atan2(up[i], side[i]);
        x += std::cos(angle) * location[i];
        y += std::sin(angle) * location[i];
    }

    API_3DWindowInfo settings;
    settings.fixedSize = true;
    settings.xScale = scale;
    settings.yScale = scale;
    settings.xOffset = 0.5 * width - x * scale;
    settings.yOffset = -0.5 * height - y * scale;
    return settings;
}

void DornavelPalette::SelectViewpoint(ACViewpoint viewpoint)
{
    RestoreViewpoint(viewpoint, ViewpointRestoreOptions());
}

bool RestoreViewpoint(const DornavelPalette::ACViewpoint& viewpoint, const ViewpointRestoreOptions& options)
{
    if (!options.keepCamera) {
        API_3DProjectionInfo projection = MakeProjection(viewpoint);
        // Not looked at: a refused camera still leaves a useful visibility and selection.
        ACAPI_Environment(APIEnv_Change3DProjectionSetsID, &projection);
    }

    // Visibility is set through the selection on top of a model that shows everything; without
    // that base the rest would show the wrong elements.
    if (ACAPI_Automate(APIDo_ShowAllIn3DID) != NoError)
        return false;

    if (!options.keepCamera && !viewpoint.isPerspective)
        PlaceParallelView(viewpoint);

    if (options.hideAllWithoutExceptions && ShowsNothing(viewpoint)) {
        ACAPI_Element_DeselectAll();
        ACAPI_Automate(APIDo_ShowSelectionIn3DID);
    }
    DornavelPalette::HandleVisualStates(viewpoint);
    if (options.planesOffWithoutSections && viewpoint.sections.IsEmpty())
        SwitchCutPlanesOff();
    else
        DornavelPalette::SetSections(viewpoint);
    if (options.highlight) {
        GS::HashTable<API_Guid, API_RGBAColor> highlight = *options.highlight;
        ACAPI_Interface(APIIo_HighlightElementsID, &highlight);
    }
    if (options.modelViewOptions) {
        API_ModelViewOptions modelViewOptions = *options.modelViewOptions;
        ACAPI_Environment(APIEnv_ChangeModelViewOptionsID, &modelViewOptions);
    }
    Open3DView();
    return true;
}

void DornavelPalette::HandleVisualStates(ACViewpoint viewpoint)
{
    ShowVisibleElements(viewpoint);
    const GS::Array<API_Neig> selected =
        GetElementNeigs(GetElementsFromJSIfcGuids(viewpoint.selectedGlobalIds, nullptr));
    ACAPI_Element_DeselectAll();
    if (!selected.IsEmpty())
        ACAPI_Element_Select(selected, true);
}

void DornavelPalette::ShowVisibleElements(ACViewpoint viewpoint)
{
    const GS::Array<API_Neig> exceptions =
        GetElementNeigs(GetElementsFromJSIfcGuids(viewpoint.visibilityExceptionGlobalIds, nullptr));
    // Nothing to hide or to single out: the model stays fully shown.
    if (exceptions.IsEmpty())
        return;

    ACAPI_Element_DeselectAll();
    if (viewpoint.visibility) {
        const GS::Array<API_Neig> all = GetElementNeigs(GetAllElements(false));
        if (!all.IsEmpty())
            ACAPI_Element_Select(all, true);
        ACAPI_Element_Select(exceptions, false);
    } else {
        ACAPI_Element_Select(exceptions, true);
    }
    ACAPI_Automate(APIDo_ShowSelectionIn3DID);
}

void DornavelPalette::SetSections(ACViewpoint viewpoint)
{
    // The host counts shapes in 16 bits; a longer list cannot be represented, so nothing changes.
    const USize count = viewpoint.sections.GetSize();
    if (count == 0 || count > USize(std::numeric_limits<Int16>::max()))
        return;

    API_3DCutPlanesInfo planes;
    if (ACAPI_Environment(APIEnv_Get3DCuttingPlanesID, &planes) != NoError)
        return;
    ReleaseCutPlaneShapes(&planes);

    GSHandle shapes = BMAllocateHandle(Int32(count * sizeof(API_3DCutShapeType)), ALLOCATE_CLEAR, 0);
    // Without memory for the shapes the request would carry a count without planes.
    if (shapes == nullptr)
        return;
    auto* shapeRecords = reinterpret_cast<API_3DCutShapeType*>(*shapes);
    for (UIndex i = 0; i < count; ++i) {
        const ACSection& section = viewpoint.sections[i];
        API_3DCutShapeType& shape = shapeRecords[i];
        shape.cutStatus = 0;
        shape.cutPen = 3;
        shape.cutMater = 11;
        shape.filler = 0;
        shape.pa = section.normal.x;
        shape.pb = section.normal.y;
        shape.pc = section.normal.z;
        const double norm = GetNorm(section.normal);
        shape.pd = norm == 0.0 ? 0.0 : DotProduct(section.normal, section.location) / norm;
    }

    planes.isCutPlanes = true;
    planes.nShapes = Int16(count);
    planes.shapes = reinterpret_cast<API_3DCutShapeType**>(shapes);
    // The host copies the shapes, so the block is ours to release whatever it answers.
    ACAPI_Environment(APIEnv_Change3DCuttingPlanesID, &planes);
    ReleaseCutPlaneShapes(&planes);
}
