// The page's BCF functions: the host's file dialogs, what the BCF conversions need to know of the
// 3D view, the current view captured with its snapshot, and a BCF viewpoint turned into the
// add-on's viewpoint record and restored with what BCF carries beyond it. Everything that can
// fail is read and checked before the host is changed.
#include "Bcf/BcfExchangeOperations.hpp"

#include "Bcf/BcfExchange.hpp"
#include "Bcf/BcfFiles.hpp"
#include "Bcf/BcfReader.hpp"
#include "Bcf/BcfWriter.hpp"
#include "Palette/DornavelPalette.hpp"
#include "Palette/MainThread.hpp"
#include "Viewpoints/ElementIdentity.hpp"
#include "Viewpoints/Snapshot.hpp"
#include "Viewpoints/VectorFunctions.hpp"
#include "Viewpoints/View3D.hpp"
#include "Viewpoints/ViewpointRecords.hpp"
#include "Viewpoints/ViewpointRestore.hpp"

#include "DG.hpp"
#include "JSON.hpp"

#include <string>

namespace {

using ObjectRef = GS::Ref<JSON::ObjectValue, GS::Counter>;

// The file type of the dialogs: one type for both extensions, so one filter shows both.
constexpr const char* BcfFileManagerName = "BcfFileManager";
// HasBcfExtension spells out the same two extensions, so a further one has to be added there too.
constexpr const char* BcfFileExtensions = "bcf;bcfzip";
constexpr const char* BcfFilterText = "BCF File";
// Carries its own dot, because SaveBcfFile appends it straight to the chosen name.
constexpr const char* BcfDefaultExtension = ".bcf";
// The answers nest the topics JSON, whose kept elements nest at most 16 levels, one level down.
constexpr Int32 AnswerDepth = 20;

constexpr const char* NoFileChosenMessage = "No BCF file was chosen.";
constexpr const char* No3DWindowMessage = "The 3D window is not in front: a BCF viewpoint shows the 3D view.";
constexpr const char* NoProjectionMessage = "The host's 3D projection cannot be read.";
constexpr const char* NoSnapshotMessage = "The 3D window cannot be saved as a picture.";
constexpr const char* NotShownMessage = "The host did not show the model in 3D: only the camera was set.";

// Turns an answer into compact text. AnswerDepth has to cover the deepest value that is passed in:
// a viewpoint object nested in an answer object is one level deeper than BcfJson.cpp writes it.
GS::UniString Serialized(const JSON::Value& value)
{
    GS::UniString text;
    // Our own values of bounded depth: the writer cannot refuse them.
    JSON::JDOMStringWriter(false, AnswerDepth).Write(value, &text);
    return text;
}

// Builds the one failure shape that the page's functions share. "cancelled" is written only when
// true, so the page can tell a closed dialog from a real failure by that member.
GS::UniString ErrorAnswer(const GS::UniString& message, bool cancelled = false)
{
    JSON::ObjectValue answer;
    answer.AddValue("error", JSON::ValueRef(new JSON::StringValue(message)));
    if (cancelled)
        answer.AddValue("cancelled", JSON::ValueRef(new JSON::BoolValue(true)));
    return Serialized(answer);
}

// ---- the file dialogs

FTM::TypeID BcfFileType()
{
    FTM::FileTypeManager manager(BcfFileManagerName);
    const FTM::FileType type(nullptr, BcfFileExtensions, 0, 0);
    const FTM::GroupID root = FTM::FileTypeManager::GetRootGroup();
    // The type is looked up before it is added, so a second dialog in the same session uses the
    // registered type again and does not register another one.
    const FTM::TypeID found = manager.FindMatchingTypeInGroup(type, root);
    return found != FTM::UnknownType ? found : manager.AddType(type, root);
}

// False when the user cancelled.
bool ChooseFile(DG::FileDialog::Type kind, IO::Location* location)
{
    DG::FileDialog dialog(kind);
    // Without the file type the dialog still opens, unfiltered: the user can choose all the same.
    if (dialog.AddFilter(BcfFileType()))
        dialog.SetFilterText(0, BcfFilterText);
    // `location` is set only after both tests, so a cancelled dialog leaves the caller's location
    // as it was.
    if (!dialog.Invoke() || dialog.GetSelectionCount() == 0)
        return false;
    *location = dialog.GetSelectedFile(0);
    return true;
}

// Compares in lower case, so "Plan.BCF" counts as a BCF name. Only the end of the path matters:
// "plan.bcf.txt" does not count and gets the extension added.
bool HasBcfExtension(const IO::Location& location)
{
    const GS::UniString path = location.ToDisplayText().ToLowerCase();
    return path.EndsWith(".bcf") || path.EndsWith(".bcfzip");
}

// ---- the 3D view as the conversions need it

// The projection kind changed alone: the host keeps both kinds' settings.
void SwitchProjectionKind(bool perspective)
{
    API_3DProjectionInfo projection;
    projection.isPersp = perspective;
    // Only isPersp is filled in above. The flag tells the host to take the kind alone; without it
    // the unset camera fields would be taken as settings too.
    bool kindOnly = true;
    ACAPI_Environment(APIEnv_Change3DProjectionSetsID, &projection, &kindOnly);
}

// The view cone the parallel restore measures with: the perspective camera's, which the host
// keeps while a parallel view is shown and answers only while it is the current kind.
double KeptPerspectiveViewCone(const API_3DProjectionInfo& current, double fallback)
{
    // The camera settings are a union, so `u.persp` holds a view cone only while isPersp is true.
    if (current.isPersp)
        return current.u.persp.viewCone;
    // The host is switched to perspective just for the query and switched back before returning.
    // This path is reached only from a parallel view, which is why the way back can be a fixed
    // false.
    SwitchProjectionKind(true);
    API_3DProjectionInfo perspective;
    // The kind is tested again after the query: if the switch did not take effect, the answer
    // still describes the parallel camera and the fallback is used instead of a misread union.
    const bool read = ACAPI_Environment(APIEnv_Get3DProjectionSetsID, &perspective) == NoError && perspective.isPersp;
    SwitchProjectionKind(false);
    return read ? perspective.u.persp.viewCone : fallback;
}

// Gathers what the conversions need to know of the host. Whatever cannot be read keeps the default
// of BcfHostView, so this cannot fail; a conversion that cannot do without a value has to test it,
// as ReadCamera does with parallelScale.
BcfHostView ReadHostView()
{
    BcfHostView view;
    view.modelCentre = Center;
    API_3DWindowInfo window;
    const bool windowRead = ACAPI_Environment(APIEnv_Get3DWindowSetsID, &window) == NoError;
    // Both sizes must be positive before the division. A window of 1600 by 900 gives an aspect
    // ratio of about 1.78 and a window height of 900.
    if (windowRead && window.hSize > 0 && window.vSize > 0) {
        view.aspectRatio = double(window.hSize) / double(window.vSize);
        view.windowHeight = window.vSize;
    }
    API_3DProjectionInfo projection;
    if (ACAPI_Environment(APIEnv_Get3DProjectionSetsID, &projection) == NoError) {
        // The window scale is taken only while a parallel view is shown; otherwise parallelScale
        // keeps its default.
        if (!projection.isPersp && windowRead && window.xScale > 0.0)
            view.parallelScale = window.xScale;
        view.perspectiveViewCone = KeptPerspectiveViewCone(projection, view.perspectiveViewCone);
    }
    return view;
}

// ---- a BCF viewpoint as the add-on's record and restore options

GS::Array<GS::UniString> GuidTexts(const GS::Array<BcfComponent>& components)
{
    // Components without an IFC GlobalId are dropped, so the result can be shorter than the list
    // and its indexes must not be used to find the component again.
    GS::Array<GS::UniString> texts;
    for (const BcfComponent& component : components) {
        if (!component.ifcGuid.IsEmpty())
            texts.Push(component.ifcGuid);
    }
    return texts;
}

// Takes a UTF-16 unit and answers 0 to 15, or -1 for anything else, letters outside ASCII
// included. ParseColour relies on the negative value to refuse a text.
int HexDigit(char16_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// BCF's "RRGGBB" or "AARRGGBB"; false for another text.
bool ParseColour(const GS::UniString& text, API_RGBAColor* colour)
{
    // Six or eight units are the accepted lengths, which also makes the count even, so reading
    // units[i + 1] below stays within the text.
    const std::u16string& units = text.ToUtf16();
    if (units.size() != 6 && units.size() != 8)
        return false;
    double parts[4] = {1.0, 0.0, 0.0, 0.0};  // alpha, red, green, blue
    // Six digits have no alpha, so their first pair goes to index 1 and parts[0] keeps 1.0, which
    // is opaque. Eight digits start at index 0 with the alpha pair.
    const std::size_t first = units.size() == 8 ? 0 : 1;
    for (std::size_t i = 0; i < units.size(); i += 2) {
        const int high = HexDigit(units[i]);
        const int low = HexDigit(units[i + 1]);
        if (high < 0 || low < 0)
            return false;
        // Scales a pair from 0..255 to 0..1. "FF8000" gives red 1.0, green 128 / 255 or about
        // 0.502, and blue 0.0.
        parts[first + i / 2] = (high * 16 + low) / 255.0;
    }
    *colour = API_RGBAColor{parts[1], parts[2], parts[3], parts[0]};
    return true;
}

// Merges without duplicates, since one component can be missing from the selection, the exceptions
// and several colourings, and the page should see its id once. The order of first appearance is
// kept.
void AddNotFound(const GS::Array<GS::UniString>& texts, GS::Array<GS::UniString>* notFound)
{
    for (const GS::UniString& text : texts) {
        if (!notFound->Contains(text))
            notFound->Push(text);
    }
}

// All that SelectBcfViewpoint needs once the text has been read. MakeRestore fills it without
// changing the view, so a refused viewpoint is dropped before RestoreViewpoint is called.
struct BcfRestore {
    DornavelPalette::ACViewpoint record;
    ViewpointRestoreOptions options;
    // GlobalIds that match no element of the model. They do not stop the restore and are only
    // reported in the answer.
    GS::Array<GS::UniString> notFound;
};

// The record as the page's viewpoint object would give it: unit direction and up, the side their
// cross product, the camera factor from BCF's angle or scale (BcfCamera.hpp).
bool MakeRestore(const BcfViewpoint& bcf, const BcfHostView& view, BcfRestore* restore, GS::UniString* error)
{
    DornavelPalette::ACViewpoint& record = restore->record;
    const BcfCamera& camera = bcf.camera;
    // Zero stands for a viewpoint that gives no aspect ratio, as in BCF 2.x; the camera
    // conversions take it in that sense.
    const double aspectRatio = camera.aspectRatio.value_or(0.0);
    // BCF allows a viewpoint without a camera. The vectors below are filled in even then, but
    // keepCamera tells the restore to leave the camera as it is.
    restore->options.keepCamera = camera.kind == BcfCameraKind::None;
    record.isPerspective = camera.kind == BcfCameraKind::Perspective;
    record.location = camera.viewPoint;
    record.direction = NormalizeVector(camera.direction);
    record.up = NormalizeVector(camera.up);
    // The order of the operands matters: looking along (0, 1, 0) with up (0, 0, 1) gives the side
    // (1, 0, 0), to the right. Swapped, it would point left.
    record.side = CrossProduct(record.direction, record.up);
    if (camera.kind == BcfCameraKind::Perspective)
        record.cameraFactor = ViewConeFromFieldOfView(camera.fieldOfView, aspectRatio);
    else if (camera.kind == BcfCameraKind::Orthogonal)
        record.cameraFactor =
            CameraFactorFromViewToWorldScale(camera.viewToWorldScale, aspectRatio, camera.viewPoint, view);

    record.visibility = bcf.defaultVisibility;
    record.selectedGlobalIds = GuidTexts(bcf.selection);
    record.visibilityExceptionGlobalIds = GuidTexts(bcf.exceptions);
    // The message counts planes from 1, so index 0 is reported as clipping plane 1.
    for (UIndex i = 0; i < bcf.clippingPlanes.GetSize(); ++i) {
        const BcfClippingPlane& plane = bcf.clippingPlanes[i];
        // A plane without a direction has no side to hide; the page's reader refuses it alike.
        if (GetNorm(plane.direction) == 0.0) {
            *error = "clipping plane " + GS::UniString(std::to_string(i + 1)) + " has no direction";
            return false;
        }
        record.sections.Push(DornavelPalette::ACSection{plane.location, NormalizeVector(plane.direction)});
    }
    restore->options.hideAllWithoutExceptions = true;
    restore->options.planesOffWithoutSections = true;

    GS::HashTable<API_Guid, API_RGBAColor> highlight;
    for (const BcfColouring& colouring : bcf.colouring) {
        API_RGBAColor colour;
        if (!ParseColour(colouring.colour, &colour)) {
            *error = "the colour \"" + colouring.colour + "\" is neither RRGGBB nor AARRGGBB";
            return false;
        }
        // A fresh list for each colouring; what is missing is merged into restore->notFound, while
        // the elements that were found still get their colour.
        GS::Array<GS::UniString> missing;
        for (const API_Guid& element : GetElementsFromJSIfcGuids(GuidTexts(colouring.components), &missing))
            highlight.Put(element, colour);
        AddNotFound(missing, &restore->notFound);
    }
    restore->options.highlight = highlight;
    // Without hints modelViewOptions is not assigned, so a viewpoint that says nothing about
    // spaces or openings asks for no change of them.
    if (bcf.viewSetupHints) {
        API_ModelViewOptions options;
        options.showZones = bcf.viewSetupHints->spacesVisible;
        options.showZoneBoundaries = bcf.viewSetupHints->spaceBoundariesVisible;
        options.showOpenings = bcf.viewSetupHints->openingsVisible;
        restore->options.modelViewOptions = options;
    }

    // The elements found here are not used, because the record carries the GlobalId texts
    // themselves. The lookups serve to learn which ids have no element.
    GS::Array<GS::UniString> missing;
    GetElementsFromJSIfcGuids(record.selectedGlobalIds, &missing);
    GetElementsFromJSIfcGuids(record.visibilityExceptionGlobalIds, &missing);
    AddNotFound(missing, &restore->notFound);
    return true;
}

bool ReadViewpointText(const GS::UniString& text, const BcfHostView& view, BcfViewpoint* viewpoint,
                       GS::UniString* error)
{
    const std::u16string& units = text.ToUtf16();
    // Blanks and a byte order mark are skipped to find the first real character, which tells the
    // two forms apart: '<' begins XML, anything else is read as JSON. A text with a line break
    // before "<?xml" is therefore still taken as XML.
    const std::size_t first = units.find_first_not_of(u" \t\r\n\xFEFF");
    if (first == std::u16string::npos) {
        *error = "the viewpoint is empty";
        return false;
    }
    const BcfLimits limits;
    // The bound counts UTF-8 bytes, as in a file. Characters outside ASCII take more than one
    // byte, so the number of UTF-16 units would understate the size.
    const std::string bytes = text.ToUtf8();
    if (units[first] == '<')
        return ReadVisualizationInfoText(bytes, limits, viewpoint, error);
    // The same bound as a viewpoint file of an archive.
    if (bytes.size() > limits.maxEntryBytes) {
        *error = "the viewpoint has " + GS::UniString(std::to_string(bytes.size())) + " bytes, more than the " +
                 GS::UniString(std::to_string(limits.maxEntryBytes)) + " that are read";
        return false;
    }
    return ViewpointFromObjectText(text, view, limits, viewpoint, error);
}

// ---- the current view

// The viewpoint text "AddViewpoint" answers, without the image id that only an upload gives, and
// with the model view options as BCF's view setup hints.
bool CurrentViewpointText(GS::UniString* text)
{
    API_3DProjectionInfo projection;
    if (ACAPI_Environment(APIEnv_Get3DProjectionSetsID, &projection) != NoError)
        return false;
    DornavelPalette::ACViewpoint viewpoint;
    // The kind decides which member of the projection's union holds the camera, so each reader may
    // be called only for its own kind.
    if (projection.isPersp)
        DornavelPalette::GetPerspectViewpoint(projection, &viewpoint);
    else
        DornavelPalette::GetOrthogonalViewpoint(projection, &viewpoint);
    viewpoint.creatingTool = "Archicad";
    *text = DornavelPalette::GetJsonStringFromViewpoint(viewpoint);

    API_ModelViewOptions options;
    JSON::ValueRef root;
    // The hints are an addition. If the options cannot be read or the text is no JSON object, the
    // viewpoint text stands as it is and the function still succeeds.
    if (ACAPI_Environment(APIEnv_GetModelViewOptionsID, &options) != NoError ||
        JSON::JDOMStringParser().Parse(*text, &root) != NoError || root.IsNull() ||
        root->GetType() != JSON::Value::ObjectType)
        return true;
    auto hints = GS::NewRef<JSON::ObjectValue>();
    hints->AddValue("spacesVisible", JSON::ValueRef(new JSON::BoolValue(options.showZones)));
    hints->AddValue("spaceBoundariesVisible", JSON::ValueRef(new JSON::BoolValue(options.showZoneBoundaries)));
    hints->AddValue("openingsVisible", JSON::ValueRef(new JSON::BoolValue(options.showOpenings)));
    // The cast relies on the ObjectType test above. The changed tree then has to be serialized
    // again, because `text` still holds the version without hints.
    static_cast<JSON::ObjectValue&>(*root).AddValue("viewSetupHints", hints);
    *text = Serialized(*root);
    return true;
}

}  // namespace

GS::UniString OpenBcfFile()
{
    DORNAVEL_ASSERT_MAIN_THREAD();
    IO::Location file;
    if (!ChooseFile(DG::FileDialog::OpenFile, &file))
        return ErrorAnswer(NoFileChosenMessage, true);
    GS::UniString topics;
    GS::UniString error;
    // `topics` is JSON text already and is returned as it is, unlike the answers built from an
    // ObjectValue. The host's view is read after the dialog has closed.
    if (!ReadBcfFile(file, BcfLimits(), ReadHostView(), BcfSnapshotPlace(), &topics, &error))
        return ErrorAnswer("The BCF file " + file.ToDisplayText() + " cannot be read: " + error);
    return topics;
}

GS::UniString SaveBcfFile(const GS::UniString& topicsJson)
{
    DORNAVEL_ASSERT_MAIN_THREAD();
    const BcfLimits limits;
    BcfArchive archive;
    std::string bytes;
    GS::UniString error;
    // The file is converted completely before the dialog opens, and `bytes` is kept until a name
    // is chosen. The || also keeps WriteBcfArchive from running on an archive that was not read.
    if (!ArchiveFromTopicsJson(topicsJson, ReadHostView(), limits, &archive, &error) ||
        !WriteBcfArchive(archive, limits, &bytes, &error))
        return ErrorAnswer("The topics cannot be written as BCF: " + error);
    IO::Location file;
    if (!ChooseFile(DG::FileDialog::Save, &file))
        return ErrorAnswer(NoFileChosenMessage, true);
    if (!HasBcfExtension(file)) {
        IO::Name name;
        // The last name is read, removed and put back with the extension, in that order. "site"
        // becomes "site.bcf" and "site.xml" becomes "site.xml.bcf": an extension of another kind
        // is kept, not replaced.
        if (file.GetLastLocalName(&name) != NoError || file.DeleteLastLocalName() != NoError ||
            file.AppendToLocal(IO::Name(name.ToString() + BcfDefaultExtension)) != NoError)
            return ErrorAnswer("The file " + file.ToDisplayText() + " cannot be named.");
    }
    GS::UniString path;
    // The path is obtained before writing, so a location that has no path fails without a file
    // being written.
    if (file.ToPath(&path) != NoError || !WriteWholeFile(file, bytes))
        return ErrorAnswer("The BCF file " + file.ToDisplayText() + " cannot be written.");
    JSON::ObjectValue answer;
    answer.AddValue("path", JSON::ValueRef(new JSON::StringValue(path)));
    return Serialized(answer);
}

GS::UniString GetBcfViewpoint()
{
    DORNAVEL_ASSERT_MAIN_THREAD();
    // The snapshot saves the front window.
    if (!Is3DView())
        return ErrorAnswer(No3DWindowMessage);
    GS::UniString viewpointText;
    if (!CurrentViewpointText(&viewpointText))
        return ErrorAnswer(NoProjectionMessage);
    const GS::UniString snapshot = GetSnapshot();
    if (snapshot.IsEmpty())
        return ErrorAnswer(NoSnapshotMessage);
    GS::UniString visualizationInfo;
    GS::UniString viewpointObject;
    GS::UniString error;
    // The snapshot goes in as a file location and is read back from there, so the PNG picture has
    // to stay in place at least until this call returns.
    if (!VisualizationInfoFromCurrentView(viewpointText, IO::Location(snapshot), BcfLimits(), ReadHostView(),
                                          &visualizationInfo, &viewpointObject, &error))
        return ErrorAnswer("The current view cannot be written as a BCF viewpoint: " + error);
    // Parsed again so that "viewpoint" becomes a nested object of the answer. Added as text it
    // would be a quoted string that the page had to parse once more.
    JSON::ValueRef object;
    if (JSON::JDOMStringParser().Parse(viewpointObject, &object) != NoError || object.IsNull())
        return ErrorAnswer("The current view cannot be written as a BCF viewpoint.");
    JSON::ObjectValue answer;
    answer.AddValue("visualizationInfo", JSON::ValueRef(new JSON::StringValue(visualizationInfo)));
    answer.AddValue("viewpoint", object);
    answer.AddValue("snapshotPath", JSON::ValueRef(new JSON::StringValue(snapshot)));
    return Serialized(answer);
}

GS::UniString SelectBcfViewpoint(const GS::UniString& viewpointText)
{
    DORNAVEL_ASSERT_MAIN_THREAD();
    const BcfHostView view = ReadHostView();
    BcfViewpoint viewpoint;
    BcfRestore restore;
    GS::UniString error;
    // Reading and conversion both finish before RestoreViewpoint runs, so an unusable colour or
    // clipping plane is reported while the view is still as it was.
    if (!ReadViewpointText(viewpointText, view, &viewpoint, &error) || !MakeRestore(viewpoint, view, &restore, &error))
        return ErrorAnswer("The BCF viewpoint cannot be restored: " + error);
    if (!RestoreViewpoint(restore.record, restore.options))
        return ErrorAnswer(NotShownMessage);
    JSON::ObjectValue answer;
    answer.AddValue("restored", JSON::ValueRef(new JSON::BoolValue(true)));
    // "notFound" is added even when it is empty, so the page can read its length without testing
    // for the member.
    auto notFound = GS::NewRef<JSON::ArrayValue>();
    for (const GS::UniString& guid : restore.notFound)
        notFound->AddValue(JSON::ValueRef(new JSON::StringValue(guid)));
    answer.AddValue("notFound", notFound);
    return Serialized(answer);
}
