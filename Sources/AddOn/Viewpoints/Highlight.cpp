// Making the page's elements the host's selection, and zooming to one of them.
#include "Palette/DornavelPalette.hpp"
#include "Viewpoints/View3D.hpp"

void DornavelPalette::HighlightSelectedElements(const GS::Array<API_Neig>& neigs)
{
    // A section plane could hide the very elements asked for: switch the planes off and show the
    // uncut model in front.
    API_3DCutPlanesInfo planes;
    if (ACAPI_Environment(APIEnv_Get3DCuttingPlanesID, &planes) == NoError && planes.isCutPlanes) {
        planes.isCutPlanes = false;
        if (ACAPI_Environment(APIEnv_Change3DCuttingPlanesID, &planes) == NoError)
            Open3DView();
    }
    ReleaseCutPlaneShapes(&planes);

    ACAPI_Element_DeselectAll();
    if (!neigs.IsEmpty())
        ACAPI_Element_Select(neigs, true);
}

bool DornavelPalette::ZoomToElement(const API_Guid& guid)
{
    GS::Array<API_Guid> guids;
    guids.Push(guid);
    return ACAPI_Automate(APIDo_ZoomToElementsID, &guids) == NoError;
}
