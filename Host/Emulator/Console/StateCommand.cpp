// The `state` command: what the host shows, as one JSON object.
#include "ConsoleRegistry.hpp"

#include <utility>
#include <variant>

namespace Console {

namespace {

// This and PaletteMenuItem together pick the menu item whose check mark State reports as
// "menuChecked".
constexpr Int16 AddOnMenuResID = 32500;
constexpr Int16 PaletteMenuItem = 1;

std::string Text(const GS::UniString& text)
{
    return text.ToUtf8();
}

// Starts from Json::array() because a default Json is null: an empty list must still come out as
// []. The other list builders here do the same.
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

// An empty location and one that cannot be turned into a path both give an empty string, so State
// still has a "tempFolder" to write in either case.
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
    // Registrations are tried in order and the first whose palette exists wins; one without a
    // palette is passed over. With no palette at all the result is null, which State reports as
    // "exists" and "visible" both false.
    for (const Emulator::RegisteredPalette& registered : host.registrations.palettes) {
        if (DG::Palette* palette = host.ui.FindPalette(APIGuid2GSGuid(registered.guid)))
            return palette;
    }
    return host.ui.palettes.empty() ? nullptr : host.ui.palettes.back();
}

// Window types without a case of their own share "other", so a reader of the state cannot tell
// those apart.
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

// The counterpart of Texts for strings that are already std::string and need no conversion.
Json Strings(const std::vector<std::string>& texts)
{
    Json array = Json::array();
    for (const std::string& text : texts)
        array.push_back(text);
    return array;
}

Json ThreadViolations(const Emulator::Host& host)
{
    Json violations = Json::array();
    for (const Emulator::ThreadViolation& violation : host.calls.GetThreadViolations())
        violations.push_back({{"operation", violation.operation}, {"thread", violation.thread}});
    return violations;
}

Json Misuses(const Emulator::Host& host)
{
    Json misuses = Json::array();
    for (const Emulator::Misuse& misuse : host.calls.GetMisuses())
        misuses.push_back({{"operation", misuse.operation}, {"reason", misuse.reason}});
    return misuses;
}

// Camera, target and cone come from the perspective parameters, the matrix from the axonometric
// ones. All are written whatever isPersp says, so they have to be read together with the
// "perspective" flag. The heights are held apart from the plan points, hence cameraZ and targetZ
// as third coordinates.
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

// Calls itself for each folder, so the JSON nests as deep as the folders do. A folder has "items",
// even when empty, and no "view"; anything else has "view" and no "items". That difference is how
// a reader tells them apart.
Json NavigatorItems(const std::vector<Emulator::NavigatorItem>& items)
{
    Json array = Json::array();
    for (const Emulator::NavigatorItem& item : items) {
        Json node = {{"name", Text(item.name)}, {"guid", Text(APIGuidToString(item.guid))}};
        if (item.kind == Emulator::NavigatorItemKind::Folder)
            node["items"] = NavigatorItems(item.children);
        else
            node["view"] = Emulator::ViewKindText(item.kind);
        array.push_back(std::move(node));
    }
    return array;
}

// The root folder is not listed as an item: its GUID goes into "rootGuid" and its children
// directly into "items". The GUIDs listed here are in the form the publisher-fail command takes.
Json PublisherSets(const Emulator::Host& host)
{
    Json sets = Json::array();
    for (const Emulator::PublisherSet& set : host.navigator.GetPublisherSets()) {
        sets.push_back({{"name", Text(set.name)},
                        {"guid", Text(APIGuidToString(set.guid))},
                        {"rootGuid", Text(APIGuidToString(set.root.guid))},
                        {"items", NavigatorItems(set.root.children)}});
    }
    return sets;
}

// Each entry names its set and item by GUID, the same GUIDs that PublisherSets lists, so the two
// lists can be matched.
Json Published(const Emulator::Host& host)
{
    Json published = Json::array();
    for (const Emulator::PublishedDocument& document : host.publisher.published)
        published.push_back({{"set", Text(APIGuidToString(document.set))},
                             {"item", Text(APIGuidToString(document.item))},
                             {"file", document.path}});
    return published;
}

// The elements listed by state, at most; the count is always there.
constexpr std::size_t ListedElements = 1000;

// Six numbers in one flat array, the minimum corner first and then the maximum. A label's "box" in
// DrawingState is laid out differently: left, top, width, height.
Json Box(const API_Box3D& box)
{
    return {box.xMin, box.yMin, box.zMin, box.xMax, box.yMax, box.zMax};
}

// A polygon element's "polygon" ([[x, y], ...]) and the element's "properties" (by definition
// GUID), when it has them.
void AddPolygonAndProperties(const Emulator::Element& element, Json& listed)
{
    // An empty polygon means there is none to show, and the key is then left out instead of
    // written as an empty array. The same goes for "properties".
    const std::vector<API_Coord> polygon = Emulator::PolygonOf(element);
    if (!polygon.empty()) {
        Json points = Json::array();
        for (const API_Coord& point : polygon)
            points.push_back({point.x, point.y});
        listed["polygon"] = points;
    }
    if (!element.properties.empty()) {
        Json properties = Json::object();
        for (const auto& [guid, value] : element.properties) {
            // C++17 lambdas cannot capture a structured binding: the key is named outside.
            const std::string key = Text(APIGuidToString(guid));
            // The value's type is known only at run time; visit hands the lambda the alternative
            // it holds, so each property keeps its own JSON type instead of being turned into
            // text.
            std::visit([&](const auto& v) { properties[key] = v; }, value);
        }
        listed["properties"] = properties;
    }
}

Json ProjectState(const Emulator::Project& project)
{
    // Worked out once before the loop, since HomeStorey needs the same list for each element.
    const std::vector<Emulator::Storey> storeys = Emulator::StoreysOf(project);
    Json elements = Json::array();
    // Both bounds matter: a project of 1500 elements lists the first 1000, while "elementCount"
    // below still says 1500. A reader must compare the two to know whether the list is complete.
    for (std::size_t i = 0; i < project.elements.size() && i < ListedElements; ++i) {
        const Emulator::Element& element = project.elements[i];
        // An element with an external IFC id shows the IFC GUID made from that id; the null GUID
        // means it has none, and then its own GUID is converted.
        Json listed = {{"guid", Text(APIGuidToString(element.guid))},
                       {"ifcGuid", Emulator::IfcGuidFromGuid(
                                       element.externalIfcId != APINULLGuid ? element.externalIfcId : element.guid)},
                       {"type", Emulator::ElementTypeName(element.type)},
                       {"id", Text(element.id)}};
        // Null marks an element without 3D information, so a stale or empty box is not mistaken
        // for a real one.
        listed["box"] = element.has3D ? Box(element.box) : Json(nullptr);
        listed["storey"] = Emulator::HomeStorey(storeys, element);
        AddPolygonAndProperties(element, listed);
        elements.push_back(listed);
    }
    return {{"name", Text(project.name)},
            {"untitled", project.untitled},
            {"elementCount", project.elements.size()},
            {"elements", elements},
            {"ifcPassedOver", Strings(project.ifcPassedOver)}};
}

Json Storeys(const Emulator::Project& project)
{
    Json storeys = Json::array();
    for (const Emulator::Storey& storey : Emulator::StoreysOf(project))
        storeys.push_back({{"name", Text(storey.name)}, {"level", storey.level}});
    return storeys;
}

// Describes the drawing from what was stored when it was saved, except the element ids, which are
// looked up in the project as it is now.
Json DrawingState(const Emulator::Host& host, const Emulator::SavedDrawing& saved)
{
    const Drawing::DrawnView& drawn = saved.drawn;
    // Shapes and labels refer to their element by its position in saved.elements. An index beyond
    // the list gives an empty GUID instead of a read out of range: with 3 elements, index 2 is the
    // last that names one.
    const auto guidOf = [&](std::size_t shape) {
        return shape < saved.elements.size() ? Text(APIGuidToString(saved.elements[shape])) : std::string();
    };
    Json shapes = Json::array();
    for (std::size_t i = 0; i < drawn.shapes.size() && i < ListedElements; ++i) {
        const Drawing::DrawnShape& shape = drawn.shapes[i];
        Json listed = {{"guid", guidOf(shape.shape)}, {"role", Drawing::RoleName(shape.role)}};
        if (shape.shape < saved.elements.size()) {
            // The element may have left the project since the drawing was saved, for example
            // through delete-elements. The entry then keeps its GUID but has no "id".
            if (const Emulator::Element* element = host.model.GetProject().Find(saved.elements[shape.shape]))
                listed["id"] = Text(element->id);
        }
        listed["highlighted"] = shape.highlighted;
        shapes.push_back(listed);
    }
    Json labels = Json::array();
    // Labels are cut off at the same limit as shapes, each list by itself; "shapeCount" and
    // "labelCount" keep the full numbers.
    for (std::size_t i = 0; i < drawn.labels.size() && i < ListedElements; ++i) {
        const Drawing::PlacedLabel& label = drawn.labels[i];
        labels.push_back({{"guid", guidOf(label.shape)},
                          {"text", label.text},
                          {"box", {label.left, label.top, label.width, label.height}}});
    }
    Json state = {{"file", saved.file},
                  {"format", saved.format},
                  {"window", WindowName(saved.window)},
                  {"parameters", saved.parameters},
                  {"width", saved.width},
                  {"height", saved.height},
                  {"area", {drawn.areaLeft, drawn.areaTop, drawn.areaWidth, drawn.areaHeight}},
                  {"shapeCount", drawn.shapes.size()},
                  {"shapes", shapes},
                  {"labelCount", drawn.labels.size()},
                  {"labels", labels},
                  {"labelsLeftOut", drawn.labelsLeftOut}};
    // The key exists for floor plans only, so its absence says that the drawing came from another
    // kind of window.
    if (saved.window == APIWind_FloorPlanID)
        state["storey"] = saved.storey;
    return state;
}

Json SavedDrawings(const Emulator::Host& host)
{
    Json drawings = Json::array();
    for (const Emulator::SavedDrawing& saved : host.views.savedDrawings)
        drawings.push_back(DrawingState(host, saved));
    return drawings;
}

Json DialogsShown(const Emulator::Host& host)
{
    Json dialogs = Json::array();
    for (const Emulator::ShownDialog& dialog : host.ui.dialogs) {
        Json items = Json::array();
        for (const Emulator::ShownItem& item : dialog.items) {
            Json shown = {{"item", item.index}, {"kind", item.kind}, {"text", Text(item.text)}};
            // Only items that have rows get the key; for the others, "text" is all there is to
            // show.
            if (!item.rows.empty()) {
                Json rows = Json::array();
                for (const GS::UniString& row : item.rows)
                    rows.push_back(Text(row));
                shown["rows"] = rows;
            }
            items.push_back(shown);
        }
        dialogs.push_back({{"resourceId", dialog.resourceId},
                           {"title", Text(dialog.title)},
                           {"items", items},
                           {"result", dialog.accepted ? "accept" : "cancel"}});
    }
    return dialogs;
}

Json FileDialogsShown(const Emulator::Host& host)
{
    Json dialogs = Json::array();
    for (const Emulator::ShownFileDialog& dialog : host.ui.fileDialogs) {
        Json filters = Json::array();
        for (const Emulator::FileDialogFilter& filter : dialog.filters)
            filters.push_back({{"text", Text(filter.text)}, {"extensions", Text(filter.extensions)}});
        // "chosen" is null when the dialog ended without a choice, which keeps that apart from an
        // empty string.
        dialogs.push_back({{"kind", dialog.kind},
                           {"title", Text(dialog.title)},
                           {"filters", filters},
                           {"chosen", dialog.chosen ? Json(*dialog.chosen) : Json(nullptr)}});
    }
    return dialogs;
}

Json IfcPresets(const Emulator::Host& host)
{
    Json presets = Json::array();
    for (const Emulator::IfcPreset& preset : host.ifcAddOn.presets) {
        Json mappings = Json::array();
        for (const Emulator::IfcPropertyMapping& mapping : preset.mappings) {
            const API_IFCProperty& property = mapping.ifcProperty;
            // The first three values come from the mapping itself, the rest from the IFC property
            // it points to. The property type is cast to UInt32 so that it is written as a plain
            // number.
            mappings.push_back({{"ifcType", mapping.ifcType},
                                {"schemeItemToMapType", mapping.schemeItemToMapType},
                                {"acPropertyGuid", mapping.acPropertyGuid},
                                {"propertySetName", Text(property.head.propertySetName)},
                                {"propertyName", Text(property.head.propertyName)},
                                {"propertyType", UInt32(property.head.propertyType)},
                                {"valueType", Text(property.singleValue.nominalValue.valueType)}});
        }
        presets.push_back({{"type", preset.type}, {"name", Text(preset.name)}, {"mappings", mappings}});
    }
    return presets;
}

// Steps keep the order in which the host holds them, each with the GUIDs of the elements it
// created; a step that created none shows an empty array.
Json UndoSteps(const Emulator::Host& host)
{
    Json steps = Json::array();
    for (const Emulator::UndoStep& step : host.undo.steps)
        steps.push_back({{"title", Text(step.title)}, {"createdElements", Guids(step.createdElements)}});
    return steps;
}

// Windows already closed stay in the list for as long as the host keeps them; "open" tells them
// from one still showing, and "cancelled" is reported separately.
Json ProcessWindows(const Emulator::Host& host)
{
    Json windows = Json::array();
    for (const Emulator::ProcessWindow& window : host.processWindow.windows) {
        windows.push_back({{"title", Text(window.title)},
                           {"phaseCount", window.phaseCount},
                           {"phases", Texts(window.phases)},
                           {"cancelled", window.cancelled},
                           {"open", window.open}});
    }
    return windows;
}

// ---- the highlight, the model view options and what the cutting planes remove

Json Highlight(const Emulator::Host& host)
{
    Json highlight = Json::array();
    // The colour is written as red, green, blue, alpha, in that order.
    for (const auto& [guid, colour] : host.views.highlight)
        highlight.push_back({{"guid", APIGuidToString(guid).ToUtf8()},
                             {"color", {colour.f_red, colour.f_green, colour.f_blue, colour.f_alpha}}});
    return highlight;
}

Json ModelViewOptions(const Emulator::Host& host)
{
    const API_ModelViewOptions& options = host.views.modelViewOptions;
    return {{"zones", options.showZones},
            {"zoneBoundaries", options.showZoneBoundaries},
            {"openings", options.showOpenings}};
}

// The elements with 3D information that the cutting planes remove whole.
Json CutAway(const Emulator::Host& host)
{
    std::vector<API_Guid> cut;
    for (const Emulator::Element& element : std::as_const(host.model).GetProject().elements) {
        // KeptByCutPlanes fills this with what is left of the box, but only its yes or no matters
        // here. An element that is partly cut still has something left and is not listed.
        API_Box3D kept;
        if (element.has3D && !host.views.KeptByCutPlanes(element.box, &kept))
            cut.push_back(element.guid);
    }
    return Guids(cut);
}

// Gathers the parts that need a loop or a condition first, then builds the whole object in one
// expression. It takes no arguments, and a stray word is refused instead of ignored.
Json State(Context& context, const CommandLine& line)
{
    if (!line.words.empty())
        throw CommandError("usage: state");
    Emulator::Host& host = context.host;

    const DG::Palette* palette = FindAddOnPalette(host);
    // Stays null when the add-on's module gives no center, so that case cannot be confused with a
    // center at 0, 0, 0.
    Json center = nullptr;
    API_Coord3D point;
    if (context.module.ReadCenter(&point))
        center = {point.x, point.y, point.z};

    // Only the large text of each alert is reported, in the order in which the host holds them.
    std::vector<GS::UniString> alerts;
    for (const Emulator::Alert& alert : host.ui.alerts)
        alerts.push_back(alert.largeText);

    // Each plane becomes an array of its four coefficients. They are listed even while cutting is
    // off; the "on" flag beside them tells whether it is.
    Json planes = Json::array();
    for (const API_3DCutShapeType& plane : host.views.cutPlanes)
        planes.push_back({plane.pa, plane.pb, plane.pc, plane.pd});

    std::vector<API_Guid> shown;
    // Goes by the element's shownIn3D flag alone. Elements that the cutting planes remove are
    // worked out separately in CutAway, so a GUID may appear in both lists.
    for (const Emulator::Element& element : std::as_const(host.model).GetProject().elements) {
        if (element.shownIn3D)
            shown.push_back(element.guid);
    }

    const API_3DWindowInfo& window = host.views.windowSettings;
    // The braces form an object because each inner pair begins with a string; an entry that breaks
    // this pattern would turn the whole into an array. Under "pendingAnswers", the alert and
    // dialog entries count answers not yet used up, whereas "processCancel" holds the number of
    // phases before the press: 0 is a press as the window opens, null is no press.
    Json state = {
        {"palette",
         {{"exists", palette != nullptr},
          {"visible", palette != nullptr && palette->IsVisible()},
          {"menuChecked", host.registrations.IsMenuItemChecked(AddOnMenuResID, PaletteMenuItem)}}},
        {"center", center},
        {"selection", Guids(host.model.GetSelection())},
        {"frontWindow", WindowName(host.views.frontWindow)},
        {"storeys", Storeys(host.model.GetProject())},
        {"currentStorey", host.views.currentStorey},
        {"alerts", Texts(alerts)},
        {"executedJS", Texts(host.browsers.GetExecutedJS())},
        {"loadedURLs", Texts(host.browsers.GetLoadedURLs())},
        {"createdFolders", Strings(host.environment.GetCreatedFolders())},
        {"tempFolder", LocationPath(host.environment.GetSpecialFolder(API_TemporaryFolderID))},
        {"projection", Projection(host.views.projection)},
        {"windowSettings",
         {{"width", window.hSize},
          {"height", window.vSize},
          {"scaleX", window.xScale},
          {"scaleY", window.yScale},
          {"offsetX", window.xOffset},
          {"offsetY", window.yOffset}}},
        {"cuttingPlanes", {{"on", host.views.cutPlanesOn}, {"planes", planes}}},
        {"shownIn3D", Guids(shown)},
        {"threadViolations", ThreadViolations(host)},
        {"misuses", Misuses(host)},
        {"refusedHandOvers", host.calls.RefusedHandOvers()},
        {"project", ProjectState(host.model.GetProject())},
        {"dialogs", DialogsShown(host)},
        {"fileDialogs", FileDialogsShown(host)},
        {"pendingAnswers",
         {{"alerts", host.ui.alertAnswers.size()},
          {"dialogs", host.ui.dialogAnswers.size()},
          {"fileDialogs", host.ui.fileDialogAnswers.size()},
          {"processCancel",
           host.processWindow.cancelAfterPhases ? Json(*host.processWindow.cancelAfterPhases) : Json(nullptr)}}},
        {"processWindows", ProcessWindows(host)},
        {"ifcPresets", IfcPresets(host)},
        {"undoSteps", UndoSteps(host)},
        {"publisherSets", PublisherSets(host)},
        {"published", Published(host)},
        {"savedDrawings", SavedDrawings(host)},
        {"highlight", Highlight(host)},
        {"modelViewOptions", ModelViewOptions(host)},
        {"cutAway", CutAway(host)},
    };
    // Wrapped under one key, so the command's answer is an object with a single "state" member.
    return {{"state", state}};
}

const Registrar registrar([] { RegisterCommand("state", State, "state  what the host shows, as JSON"); });

}  // namespace

}  // namespace Console
