// ACAPI_Environment: application, special folders, project information and the 3D view settings.
#include "ApiText.hpp"
#include "Emulator.hpp"

#include <cstring>

using Emulator::Host;

namespace {

constexpr Int32 MainVersion = 23;

GSErrCode GetCutPlanes(Host& host, API_3DCutPlanesInfo* info)
{
    info->isCutPlanes = host.cutPlanesOn;
    info->nShapes = Int16(host.cutPlanes.size());
    info->shapes = nullptr;
    if (host.cutPlanes.empty())
        return NoError;
    // A new handle for the caller, who releases it.
    const Int32 size = Int32(host.cutPlanes.size() * sizeof(API_3DCutShapeType));
    GSHandle handle = BMAllocateHandle(size, ALLOCATE_CLEAR, 0);
    if (handle == nullptr)
        return APIERR_MEMFULL;
    std::memcpy(*handle, host.cutPlanes.data(), std::size_t(size));
    info->shapes = reinterpret_cast<API_3DCutShapeType**>(handle);
    return NoError;
}

GSErrCode ChangeCutPlanes(Host& host, const API_3DCutPlanesInfo* info)
{
    if (info->nShapes < 0 || (info->nShapes > 0 && info->shapes == nullptr))
        return APIERR_BADPARS;
    const std::size_t count = std::size_t(info->nShapes);
    if (count > 0 &&
        std::size_t(BMGetHandleSize(reinterpret_cast<GSHandle>(info->shapes))) < count * sizeof(API_3DCutShapeType))
        return APIERR_BADPARS;
    std::vector<API_3DCutShapeType> shapes(count);
    if (count > 0)
        std::memcpy(shapes.data(), *info->shapes, count * sizeof(API_3DCutShapeType));
    host.cutPlanesOn = info->isCutPlanes;
    host.cutPlanes = std::move(shapes);
    return NoError;
}

std::string CutPlanesText(const API_3DCutPlanesInfo* info)
{
    if (info == nullptr)
        return "null";
    return std::string(info->isCutPlanes ? "on" : "off") + ", " + std::to_string(info->nShapes) + " shapes";
}

std::string ArgumentsText(API_EnvironmentID code, void* par1, void* par2)
{
    switch (code) {
    case APIEnv_GetSpecFolderID:
        return par1 == nullptr ? "null" : std::to_string(int(*static_cast<API_SpecFolderID*>(par1)));
    case APIEnv_Change3DProjectionSetsID: {
        auto* info = static_cast<API_3DProjectionInfo*>(par1);
        std::string text = info == nullptr ? "null" : (info->isPersp ? "perspective" : "parallel");
        if (par2 != nullptr && *static_cast<bool*>(par2))
            text += ", kind only";
        return text;
    }
    case APIEnv_Change3DWindowSetsID: {
        auto* info = static_cast<API_3DWindowInfo*>(par1);
        return info == nullptr ? "null" : std::to_string(info->hSize) + "x" + std::to_string(info->vSize);
    }
    case APIEnv_Change3DCuttingPlanesID:
        return CutPlanesText(static_cast<API_3DCutPlanesInfo*>(par1));
    default:
        return std::string();
    }
}

}  // namespace

GSErrCode ACAPI_Environment(API_EnvironmentID code, void* par1, void* par2, void* /*par3*/)
{
    Host& host = Host::Get();
    if (GSErrCode err = host.Enter(Emulator::CodeText(code), ArgumentsText(code, par1, par2)))
        return err;

    switch (code) {
    case APIEnv_ApplicationID: {
        auto* info = static_cast<API_ServerApplicationInfo*>(par1);
        if (info == nullptr)
            return APIERR_BADPARS;
        info->language = host.GetLanguage();
        info->mainVersion = MainVersion;
        return NoError;
    }
    case APIEnv_GetSpecFolderID: {
        auto* id = static_cast<API_SpecFolderID*>(par1);
        auto* location = static_cast<IO::Location*>(par2);
        if (id == nullptr || location == nullptr)
            return APIERR_BADPARS;
        IO::Location folder = host.GetSpecialFolder(*id);
        if (folder.IsEmpty())
            return APIERR_BADID;
        *location = folder;
        return NoError;
    }
    case APIEnv_ProjectID: {
        auto* info = static_cast<API_ProjectInfo*>(par1);
        if (info == nullptr)
            return APIERR_BADPARS;
        const Emulator::Project& project = host.GetProject();
        info->untitled = project.untitled;
        info->projectName = project.name;
        info->location = project.location;
        return NoError;
    }
    case APIEnv_Get3DProjectionSetsID: {
        auto* info = static_cast<API_3DProjectionInfo*>(par1);
        if (info == nullptr)
            return APIERR_BADPARS;
        *info = host.projection;
        return NoError;
    }
    case APIEnv_Change3DProjectionSetsID: {
        auto* info = static_cast<API_3DProjectionInfo*>(par1);
        if (info == nullptr)
            return APIERR_BADPARS;
        // The host keeps the perspective camera and the parallel matrix apart: a change sets the
        // kind and the settings of that kind, and the other kind's settings wait for a switch back.
        const bool kindOnly = par2 != nullptr && *static_cast<bool*>(par2);
        host.projection.isPersp = info->isPersp;
        if (!kindOnly) {
            if (info->isPersp)
                host.projection.u.persp = info->u.persp;
            else
                host.projection.u.axono = info->u.axono;
        }
        return NoError;
    }
    case APIEnv_Get3DWindowSetsID: {
        auto* info = static_cast<API_3DWindowInfo*>(par1);
        if (info == nullptr)
            return APIERR_BADPARS;
        *info = host.windowSettings;
        return NoError;
    }
    case APIEnv_Change3DWindowSetsID: {
        auto* info = static_cast<API_3DWindowInfo*>(par1);
        if (info == nullptr)
            return APIERR_BADPARS;
        host.windowSettings = *info;
        return NoError;
    }
    case APIEnv_Get3DCuttingPlanesID: {
        auto* info = static_cast<API_3DCutPlanesInfo*>(par1);
        if (info == nullptr)
            return APIERR_BADPARS;
        return GetCutPlanes(host, info);
    }
    case APIEnv_Change3DCuttingPlanesID: {
        auto* info = static_cast<API_3DCutPlanesInfo*>(par1);
        if (info == nullptr)
            return APIERR_BADPARS;
        return ChangeCutPlanes(host, info);
    }
    }
    return APIERR_BADID;
}
