// 'SAVE' of the 3D window as a PNG picture: the boxes of the elements shown in 3D, through the
// current camera, at the window's own pixel size.
#include "Api/WindowPictures.hpp"

#include "Drawing/ProjectionCamera.hpp"

namespace Emulator {

GSErrCode Save3DWindowPicture(Host& host, const std::string& path, const void* pictureParameters)
{
    auto* picture = static_cast<const API_SavePars_Picture*>(pictureParameters);
    if (picture == nullptr || (picture->colorDepth != APIColorDepth_TC24 && picture->colorDepth != APIColorDepth_TC32))
        return APIERR_BADPARS;
    const API_3DWindowInfo& window = host.views.windowSettings;
    const Drawing::View view = Drawing::ModelView(Drawing::CameraFromProjection(host.views.projection));
    return DrawResultCode(Drawing::WritePng(ProjectScene(host.model.GetProject(), SceneElements::ShownIn3D), view,
                                            window.hSize, window.vSize, path));
}

}  // namespace Emulator
