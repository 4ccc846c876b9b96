// 'SAVE' of the 3D window as a PNG picture: the boxes of the elements shown in 3D, through the
// current camera, at the window's own pixel size, with the selection highlighted when it is kept.
// The crop flag is the 2D windows' only: the 3D picture is the window's.
#include "Api/WindowPictures.hpp"

#include "Drawing/ProjectionCamera.hpp"

namespace Emulator {

GSErrCode Save3DWindowPicture(Host& host, const std::string& path, const void* pictureParameters)
{
    // Checked by SaveFrontWindow.
    const auto& picture = *static_cast<const API_SavePars_Picture*>(pictureParameters);
    const API_3DWindowInfo& window = host.views.windowSettings;
    const ProjectDrawing drawing =
        ModelDrawing(host.model.GetProject(), Drawing::CameraFromProjection(host.views.projection),
                     HighlightedElements(host, picture.keepSelectionHighlight));
    const Drawing::PngColours colours =
        picture.colorDepth == APIColorDepth_TC32 ? Drawing::PngColours::Rgba32 : Drawing::PngColours::Rgb24;
    return RecordDrawing(host, path, "PNG", APIWind_3DModelID, PictureParametersText(&picture), window.hSize,
                         window.vSize, drawing,
                         Drawing::WritePng(drawing.scene, drawing.view, window.hSize, window.vSize, path, colours));
}

}  // namespace Emulator
