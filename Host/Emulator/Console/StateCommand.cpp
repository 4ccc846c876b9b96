// The `state` command: what the host shows, as one JSON object.
#include "ConsoleRegistry.hpp"

namespace Console {

namespace {

constexpr Int16 AddOnMenuResID = 32500;
constexpr Int16 PaletteMenuItem = 1;

std::string Text(const GS::UniString& text)
{
    return text.ToUtf8();
}

Json Texts(const std::vector<GS::UniString>& texts)
{
    Json array = Json::array();
    for (const GS::UniString& text : texts)
        array.push_back(Text(text));
    return array;
}

Json Guids(const std::vector<API_Guid>& guids)
{
    Json array = Json::array();
    for (const API_Guid& guid : guids)
        array.push_back(Text(APIGuidToString(guid)));
    return array;
}

std::string LocationPath(const IO::Location& location)
{
    GS::UniString path;
    if (location.IsEmpty() || location.ToPath(&path) != NoError)
        return std::string();
    return Text(path);
}

// The palette of the add-on's registered modeless window, else the newest palette there is.
DG::Palette* FindAddOnPalette(Emulator::Host& host)
{
    for (const Emulator::RegisteredPalette& registered : host.GetRegisteredPalettes()) {
        if (DG::Palette* palette = host.FindPalette(APIGuid2GSGuid(registered.guid)))
            return palette;
    }
    return host.GetPalettes().empty() ? nullptr : host.GetPalettes().back();
}

const char* WindowName(API_WindowTypeID type)
{
    switch (type) {
    case APIWind_FloorPlanID:
        return "floorplan";
    case APIWind_3DModelID:
        return "3d";
    case APIWind_SectionID:
        return "section";
    case APIWind_DetailID:
        return "detail";
    case APIWind_ElevationID:
        return "elevation";
    default:
        return "other";
    }
}

// Where the add-on keeps its data: beside the "GRAPHISOFT" folder that holds the user folder.
std::string DataFolder(const Emulator::Host& host)
{
    const std::string documents = LocationPath(host.GetSpecialFolder(API_UserDocumentsFolderID));
    const std::size_t cut = documents.find("GRAPHISOFT");
    if (cut == std::string::npos)
        return std::string();
    return documents.substr(0, cut) + "Dornavel/ArchiCAD";
}

Json Projection(const API_3DProjectionInfo& projection)
{
    const API_PerspPars& persp = projection.u.persp;
    Json matrix = Json::array();
    for (double value : projection.u.axono.tranmat.tmx)
        matrix.push_back(value);
    return {{"perspective", projection.isPersp},
            {"camera", {persp.pos.x, persp.pos.y, persp.cameraZ}},
            {"target", {persp.target.x, persp.target.y, persp.targetZ}},
            {"viewCone", persp.viewCone},
            {"matrix", matrix}};
}

Json State(Context& context, const CommandLine& line)
{
    if (!line.words.empty())
        throw CommandError("usage: state");
    Emulator::Host& host = context.host;

    const DG::Palette* palette = FindAddOnPalette(host);
    Json center = nullptr;
    API_Coord3D point;
    if (context.module.ReadCenter(&point))
        center = {point.x, point.y, point.z};

    std::vector<GS::UniString> alerts;
    for (const Emulator::Alert& alert : host.alerts)
        alerts.push_back(alert.largeText);

    Json planes = Json::array();
    for (const API_3DCutShapeType& plane : host.cutPlanes)
        planes.push_back({plane.pa, plane.pb, plane.pc, plane.pd});

    std::vector<API_Guid> shown;
    for (const Emulator::Element& element : host.GetProject().elements) {
        if (element.shownIn3D)
            shown.push_back(element.guid);
    }

    const API_3DWindowInfo& window = host.windowSettings;
    Json state = {
        {"palette",
         {{"exists", palette != nullptr},
          {"visible", palette != nullptr && palette->IsVisible()},
          {"menuChecked", host.IsMenuItemChecked(AddOnMenuResID, PaletteMenuItem)}}},
        {"center", center},
        {"selection", Guids(host.GetSelection())},
        {"frontWindow", WindowName(host.frontWindow)},
        {"alerts", Texts(alerts)},
        {"executedJS", Texts(host.GetExecutedJS())},
        {"loadedURLs", Texts(host.GetLoadedURLs())},
        {"dataFolder", DataFolder(host)},
        {"tempFolder", LocationPath(host.GetSpecialFolder(API_TemporaryFolderID))},
        {"projection", Projection(host.projection)},
        {"windowSettings",
         {{"width", window.hSize},
          {"height", window.vSize},
          {"scaleX", window.xScale},
          {"scaleY", window.yScale},
          {"offsetX", window.xOffset},
          {"offsetY", window.yOffset}}},
        {"cuttingPlanes", {{"on", host.cutPlanesOn}, {"planes", planes}}},
        {"shownIn3D", Guids(shown)},
    };
    return {{"state", state}};
}

const Registrar registrar([] { RegisterCommand("state", State, "state  what the host shows, as JSON"); });

}  // namespace

}  // namespace Console
