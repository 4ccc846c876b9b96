// ACAPI_Environment: application, special folders, project information and the 3D view settings.
#include "Api/Dispatch.hpp"

#include <cmath>
#include <cstring>

namespace Emulator {

namespace {

constexpr Int32 MainVersion = 23;

// ---- argument texts for the log

std::string SpecialFolderText(const void* par1, const void*)
{
    return par1 == nullptr ? "null" : std::to_string(int(*static_cast<const API_SpecFolderID*>(par1)));
}

std::string ProjectionChangeText(const void* par1, const void* par2)
{
    auto* info = static_cast<const API_3DProjectionInfo*>(par1);
    std::string text = info == nullptr ? "null" : (info->isPersp ? "perspective" : "parallel");
    // The same optional flag ChangeProjection reads from par2: null counts as false, meaning the
    // settings change too.
    if (par2 != nullptr && *static_cast<const bool*>(par2))
        text += ", kind only";
    return text;
}

std::string WindowSettingsText(const void* par1, const void*)
{
    auto* info = static_cast<const API_3DWindowInfo*>(par1);
    if (info == nullptr)
        return "null";
    return "scale " + std::to_string(info->xScale) + "x" + std::to_string(info->yScale) + ", offset " +
           std::to_string(info->xOffset) + "x" + std::to_string(info->yOffset);
}

// The number of shapes is the caller's own figure; the shapes handle is not opened for the log.
std::string CutPlanesText(const void* par1, const void*)
{
    auto* info = static_cast<const API_3DCutPlanesInfo*>(par1);
    if (info == nullptr)
        return "null";
    return std::string(info->isCutPlanes ? "on" : "off") + ", " + std::to_string(info->nShapes) + " shapes";
}

// ---- the projection's validity, as the host judges a new camera

bool AllFinite(std::initializer_list<double> values)
{
    for (double value : values) {
        if (!std::isfinite(value))
            return false;
    }
    return true;
}

bool IsValidPerspective(const API_PerspPars& persp)
{
    // Finiteness comes first because a NaN position equals nothing: the test for a camera standing
    // on its target would not catch it.
    if (!AllFinite({persp.viewCone, persp.pos.x, persp.pos.y, persp.cameraZ, persp.target.x, persp.target.y,
                    persp.targetZ, persp.rollAngle}))
        return false;
    // A camera must look somewhere through a cone that is a cone.
    const bool onTarget =
        persp.pos.x == persp.target.x && persp.pos.y == persp.target.y && persp.cameraZ == persp.targetZ;
    // Both ends are excluded, so cones of 0 and 180 degrees are refused. The on-target test is
    // exact and covers all three coordinates: a camera straight above its target is valid.
    return !onTarget && persp.viewCone > 0.0 && persp.viewCone < 180.0;
}

bool IsValidParallel(const API_AxonoPars& axono)
{
    // The matrix is read as three rows of four, with the translation at 3, 7 and 11. The loop
    // checks those entries for finiteness too, though the determinant leaves them out.
    const double* m = axono.tranmat.tmx;
    for (int i = 0; i < 12; ++i) {
        if (!std::isfinite(m[i]))
            return false;
    }
    // The three rows (without their translation) must span space: a non-zero determinant.
    const double determinant =
        m[0] * (m[5] * m[10] - m[6] * m[9]) - m[1] * (m[4] * m[10] - m[6] * m[8]) + m[2] * (m[4] * m[9] - m[5] * m[8]);
    // Finite entries can still overflow when multiplied, hence the second finiteness test. fabs
    // lets mirrored views through: a determinant of -1 is valid. The limit is absolute, so a
    // uniform scale of 0.00001 gives 1e-15 and is refused.
    return std::isfinite(determinant) && std::fabs(determinant) > 1e-12;
}

// ---- handlers

GSErrCode GetApplication(Host& host, void* par1, void*, void*)
{
    auto* info = static_cast<API_ServerApplicationInfo*>(par1);
    if (info == nullptr)
        return APIERR_BADPARS;
    info->language = host.environment.GetLanguage();
    info->mainVersion = MainVersion;
    return NoError;
}

GSErrCode GetSpecialFolder(Host& host, void* par1, void* par2, void*)
{
    auto* id = static_cast<API_SpecFolderID*>(par1);
    auto* location = static_cast<IO::Location*>(par2);
    if (id == nullptr || location == nullptr)
        return APIERR_BADPARS;
    IO::Location folder = host.environment.GetSpecialFolder(*id);
    // An empty location stands for a folder the host does not have. It is checked on a local copy,
    // so the caller's location is unchanged on failure.
    if (folder.IsEmpty())
        return APIERR_BADID;
    *location = folder;
    return NoError;
}

GSErrCode GetProjectInfo(Host& host, void* par1, void*, void*)
{
    auto* info = static_cast<API_ProjectInfo*>(par1);
    if (info == nullptr)
        return APIERR_BADPARS;
    const Project& project = host.model.GetProject();
    info->untitled = project.untitled;
    info->projectName = project.name;
    info->location = project.location;
    return NoError;
}

GSErrCode GetProjection(Host& host, void* par1, void*, void*)
{
    auto* info = static_cast<API_3DProjectionInfo*>(par1);
    if (info == nullptr)
        return APIERR_BADPARS;
    *info = host.views.ProjectionAnswer();
    return NoError;
}

GSErrCode ChangeProjection(Host& host, void* par1, void* par2, void*)
{
    auto* info = static_cast<API_3DProjectionInfo*>(par1);
    if (info == nullptr)
        return APIERR_BADPARS;
    // The host keeps the perspective camera and the parallel matrix apart: a change sets the kind
    // and the settings of that kind, and the other kind's settings wait for a switch back.
    const bool kindOnly = par2 != nullptr && *static_cast<bool*>(par2);
    // With kind only, the camera or matrix in the record is neither checked nor stored, so the
    // caller may leave it unfilled.
    if (!kindOnly) {
        // Only the settings of the requested kind are checked, and before anything is written: a
        // refused change leaves the projection and its kind as they were.
        if (info->isPersp ? !IsValidPerspective(info->u.persp) : !IsValidParallel(info->u.axono))
            return APIERR_BADPARS;
        if (info->isPersp)
            host.views.projection.u.persp = info->u.persp;
        else
            host.views.projection.u.axono = info->u.axono;
    }
    host.views.projection.isPersp = info->isPersp;
    return NoError;
}

GSErrCode GetWindowSettings(Host& host, void* par1, void*, void*)
{
    auto* info = static_cast<API_3DWindowInfo*>(par1);
    if (info == nullptr)
        return APIERR_BADPARS;
    *info = host.views.windowSettings;
    return NoError;
}

GSErrCode ChangeWindowSettings(Host& host, void* par1, void*, void*)
{
    auto* info = static_cast<API_3DWindowInfo*>(par1);
    if (info == nullptr)
        return APIERR_BADPARS;
    // The pixel size is the window's own; the settings only zoom and place the view in it.
    API_3DWindowInfo& settings = host.views.windowSettings;
    // Copied field by field, not as a whole record, so a pixel size sent along by the caller has
    // no effect. The values are stored as given, without a range check.
    settings.fixedSize = info->fixedSize;
    settings.xScale = info->xScale;
    settings.yScale = info->yScale;
    settings.xOffset = info->xOffset;
    settings.yOffset = info->yOffset;
    return NoError;
}

GSErrCode GetCutPlanes(Host& host, void* par1, void*, void*)
{
    auto* info = static_cast<API_3DCutPlanesInfo*>(par1);
    if (info == nullptr)
        return APIERR_BADPARS;
    const std::vector<API_3DCutShapeType>& planes = host.views.cutPlanes;
    info->isCutPlanes = host.views.cutPlanesOn;
    // ChangeCutPlanes takes its number of planes from this same field, so a list stored through it
    // fits the count again.
    info->nShapes = Int16(planes.size());
    // Set before the early return, so a caller without planes gets null and not an old pointer. If
    // the allocation below fails, nShapes already holds the count while shapes is still null, so
    // the error code must be tested first.
    info->shapes = nullptr;
    if (planes.empty())
        return NoError;
    // A new handle for the caller, who releases it.
    const Int32 size = Int32(planes.size() * sizeof(API_3DCutShapeType));
    GSHandle handle = BMAllocateHandle(size, ALLOCATE_CLEAR, 0);
    if (handle == nullptr)
        return APIERR_MEMFULL;
    std::memcpy(*handle, planes.data(), std::size_t(size));
    info->shapes = reinterpret_cast<API_3DCutShapeType**>(handle);
    return NoError;
}

GSErrCode ChangeCutPlanes(Host& host, void* par1, void*, void*)
{
    auto* info = static_cast<API_3DCutPlanesInfo*>(par1);
    if (info == nullptr)
        return APIERR_BADPARS;
    // No shapes with a null handle is valid and empties the stored list; a positive count needs a
    // handle.
    if (info->nShapes < 0 || (info->nShapes > 0 && info->shapes == nullptr))
        return APIERR_BADPARS;
    const std::size_t count = std::size_t(info->nShapes);
    // The count is compared with the handle's real size, so three shapes need room for three
    // records. Testing count first keeps a null handle away from BMGetHandleSize.
    if (count > 0 &&
        std::size_t(BMGetHandleSize(reinterpret_cast<GSHandle>(info->shapes))) < count * sizeof(API_3DCutShapeType))
        return APIERR_BADPARS;
    // The shapes are copied into the host's own vector and the caller keeps the handle. The host's
    // settings are assigned after the last check, so a refused call changes neither the switch nor
    // the planes.
    std::vector<API_3DCutShapeType> shapes(count);
    // With a count of 0 the handle may be null, so it must not be dereferenced.
    if (count > 0)
        std::memcpy(shapes.data(), *info->shapes, count * sizeof(API_3DCutShapeType));
    host.views.cutPlanesOn = info->isCutPlanes;
    host.views.cutPlanes = std::move(shapes);
    return NoError;
}

// ---- the model view options

std::string ModelViewOptionsText(const void* par1, const void*)
{
    auto* options = static_cast<const API_ModelViewOptions*>(par1);
    if (options == nullptr)
        return "null";
    return std::string("zones ") + (options->showZones ? "1" : "0") + ", zone boundaries " +
           (options->showZoneBoundaries ? "1" : "0") + ", openings " + (options->showOpenings ? "1" : "0");
}

GSErrCode GetModelViewOptions(Host& host, void* par1, void*, void*)
{
    auto* options = static_cast<API_ModelViewOptions*>(par1);
    if (options == nullptr)
        return APIERR_BADPARS;
    *options = host.views.modelViewOptions;
    return NoError;
}

GSErrCode ChangeModelViewOptions(Host& host, void* par1, void*, void*)
{
    auto* options = static_cast<const API_ModelViewOptions*>(par1);
    if (options == nullptr)
        return APIERR_BADPARS;
    // Replaces all options at once: a caller who wants to change one reads the current record
    // first, alters it and sends it back.
    host.views.modelViewOptions = *options;
    return NoError;
}

const OperationTable& EnvironmentOperations()
{
    // Each row pairs an operation's code with its handler and, where its arguments are worth
    // logging, the function that describes them. The table is built on the first call and shared
    // afterwards, so a new operation needs a row here besides its handler.
    static const OperationTable table = {
        {APIEnv_ApplicationID, {GetApplication}},
        {APIEnv_GetSpecFolderID, {GetSpecialFolder, SpecialFolderText}},
        {APIEnv_ProjectID, {GetProjectInfo}},
        {APIEnv_Get3DProjectionSetsID, {GetProjection}},
        {APIEnv_Change3DProjectionSetsID, {ChangeProjection, ProjectionChangeText}},
        {APIEnv_Get3DWindowSetsID, {GetWindowSettings}},
        {APIEnv_Change3DWindowSetsID, {ChangeWindowSettings, WindowSettingsText}},
        {APIEnv_Get3DCuttingPlanesID, {GetCutPlanes}},
        {APIEnv_Change3DCuttingPlanesID, {ChangeCutPlanes, CutPlanesText}},
        {APIEnv_GetModelViewOptionsID, {GetModelViewOptions}},
        {APIEnv_ChangeModelViewOptionsID, {ChangeModelViewOptions, ModelViewOptionsText}},
    };
    return table;
}

}  // namespace

}  // namespace Emulator

// The parameters stay untyped on the way through: each handler casts them to the type its code
// implies, so a row paired with the wrong handler would still compile and misread the caller's
// memory.
GSErrCode ACAPI_Environment(API_EnvironmentID code, void* par1, void* par2, void* par3)
{
    return Emulator::Dispatch(Emulator::EnvironmentOperations(), code, par1, par2, par3);
}
