// 'SAVE' of the 3D window as a PNG picture: the boxes of the elements shown in 3D, through the
// current camera, at the window's own pixel size, with the selection highlighted when it is kept.
// The crop flag is the 2D windows' only: the 3D picture is the window's.
#include "Api/WindowPictures.hpp"

#include "Drawing/ProjectionCamera.hpp"

namespace Emulator {

namespace {

// What the 3D window shows of the model drawing: the cutting planes' kept part of each box, and
// zones only while the model view options show them.
ProjectDrawing AsThe3DWindowShowsIt(const ViewState& views, const ProjectDrawing& model)
{
    ProjectDrawing shown;
    shown.view = model.view;
    for (std::size_t i = 0; i < model.scene.shapes.size(); ++i) {
        Drawing::Shape shape = model.scene.shapes[i];
        if (shape.kind == "Zone" && !views.modelViewOptions.showZones)
            continue;
        const API_Box3D box{shape.xMin, shape.yMin, shape.zMin, shape.xMax, shape.yMax, shape.zMax};
        API_Box3D kept;
        if (!views.KeptByCutPlanes(box, &kept))
            continue;
        shape.xMin = kept.xMin, shape.yMin = kept.yMin, shape.zMin = kept.zMin;
        shape.xMax = kept.xMax, shape.yMax = kept.yMax, shape.zMax = kept.zMax;
        shown.scene.shapes.push_back(std::move(shape));
        shown.elements.push_back(model.elements[i]);
    }
    return shown;
}

}  // namespace

GSErrCode Save3DWindowPicture(Host& host, const std::string& path, const void* pictureParameters)
{
    // Checked by SaveFrontWindow.
    const auto& picture = *static_cast<const API_SavePars_Picture*>(pictureParameters);
    const API_3DWindowInfo& window = host.views.windowSettings;
    const ProjectDrawing drawing = AsThe3DWindowShowsIt(
        host.views, ModelDrawing(host.model.GetProject(), Drawing::CameraFromProjection(host.views.projection),
                                 HighlightedElements(host, picture.keepSelectionHighlight)));
    const Drawing::PngColours colours =
        picture.colorDepth == APIColorDepth_TC32 ? Drawing::PngColours::Rgba32 : Drawing::PngColours::Rgb24;
    return RecordDrawing(host, path, "PNG", APIWind_3DModelID, PictureParametersText(&picture), window.hSize,
                         window.vSize, drawing,
                         Drawing::WritePng(drawing.scene, drawing.view, window.hSize, window.vSize, path, colours));
}

}  // namespace Emulator
