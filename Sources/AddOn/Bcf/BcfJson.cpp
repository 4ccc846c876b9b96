// The topics JSON both ways, built and read with the host's JSON framework. Each member is read
// with its path, so that a message says which one was wrong.
#include "Bcf/BcfJson.hpp"

#include "Bcf/BcfFiles.hpp"
#include "Bcf/BcfReader.hpp"
#include "Bcf/BcfXml.hpp"

#include <cmath>
#include <cstring>

namespace {

using ObjectRef = GS::Ref<JSON::ObjectValue, GS::Counter>;
using ArrayRef = GS::Ref<JSON::ArrayValue, GS::Counter>;

// Arrays of arrays of objects hold kept elements as texts: nothing nests deeper than this.
constexpr Int32 JsonDepth = 16;

// ---- writing ------------------------------------------------------------------------------

JSON::ValueRef Text(const GS::UniString& text)
{
    return JSON::ValueRef(new JSON::StringValue(text));
}

JSON::ValueRef Number(double value)
{
    return JSON::ValueRef(new JSON::NumberValue(value));
}

// JSON has a single number type. A 32-bit integer fits a double exactly, so OptionalInteger gets
// the same value back.
JSON::ValueRef Integer(Int32 value)
{
    return JSON::ValueRef(new JSON::NumberValue(value));
}

JSON::ValueRef Boolean(bool value)
{
    return JSON::ValueRef(new JSON::BoolValue(value));
}

// Leaves the member out when the text is empty. OptionalText answers an empty text for a missing
// member, so nothing is lost on the way back. Members that the reader requires must not go through
// here, since their absence would make the text unreadable.
void AddText(JSON::ObjectValue& object, const char* key, const GS::UniString& text)
{
    if (!text.IsEmpty())
        object.AddValue(key, Text(text));
}

// RequiredVector is the counterpart and insists on all three members, so none may be left out, not
// even a zero.
JSON::ValueRef Vector(const API_Coord3D& v)
{
    auto object = GS::NewRef<JSON::ObjectValue>();
    object->AddValue("x", Number(v.x));
    object->AddValue("y", Number(v.y));
    object->AddValue("z", Number(v.z));
    return object;
}

JSON::ValueRef Texts(const GS::Array<GS::UniString>& texts)
{
    auto array = GS::NewRef<JSON::ArrayValue>();
    for (const GS::UniString& text : texts)
        array->AddValue(Text(text));
    return array;
}

// Writes what BCF files carry beyond the known fields: attributes as name and value, elements as
// their XML text with the name of the element they follow. ReadKept reads the same member names.
// Holding the XML as text keeps the JSON shallow, however deep the element itself nests.
JSON::ValueRef Kept(const BcfKept& kept)
{
    auto object = GS::NewRef<JSON::ObjectValue>();
    auto attributes = GS::NewRef<JSON::ArrayValue>();
    for (const auto& [name, value] : kept.attributes) {
        auto attribute = GS::NewRef<JSON::ObjectValue>();
        attribute->AddValue("name", Text(name));
        attribute->AddValue("value", Text(value));
        attributes->AddValue(attribute);
    }
    auto elements = GS::NewRef<JSON::ArrayValue>();
    // Inside this loop `kept` is the element and hides the parameter of the same name; the range
    // is still taken from the parameter.
    for (const BcfKeptElement& kept : kept.elements) {
        auto element = GS::NewRef<JSON::ObjectValue>();
        element->AddValue("name", Text(kept.name));
        element->AddValue("after", Text(kept.after));
        element->AddValue("xml", Text(kept.xml));
        elements->AddValue(element);
    }
    object->AddValue("attributes", attributes);
    object->AddValue("elements", elements);
    return object;
}

// Collects the parts that are not empty under one "kept" member, and leaves the member out when
// there are none. ReadKept takes a missing member or part as an empty BcfKept, so plain topics
// stay free of empty objects.
void AddKept(JSON::ObjectValue& object, std::initializer_list<std::pair<const char*, const BcfKept*>> parts)
{
    auto kept = GS::NewRef<JSON::ObjectValue>();
    for (const auto& [name, part] : parts) {
        if (!part->IsEmpty())
            kept->AddValue(name, Kept(*part));
    }
    if (!kept->GetMembers().IsEmpty())
        object.AddValue("kept", kept);
}

// Carries files that the conversion does not interpret, so that they survive a round trip. Base64
// is needed because JSON strings cannot hold arbitrary bytes; it makes the data a third larger.
JSON::ValueRef Files(const GS::Array<BcfEntry>& files)
{
    auto array = GS::NewRef<JSON::ArrayValue>();
    for (const BcfEntry& file : files) {
        auto object = GS::NewRef<JSON::ObjectValue>();
        object->AddValue("name", Text(file.name));
        object->AddValue("data", Text(GS::UniString(EncodeBase64(file.bytes))));
        array->AddValue(object);
    }
    return array;
}

// Tells whether a component has more than its GlobalId, so that "componentDetails" is written only
// where it adds something.
bool HasDetails(const GS::Array<BcfComponent>& components)
{
    return std::any_of(components.begin(), components.end(), [](const BcfComponent& c) {
        return !c.originatingSystem.IsEmpty() || !c.authoringToolId.IsEmpty();
    });
}

// A component without a GlobalId gives an empty string and is not skipped: Details writes one
// object for each component in the same order, and ReadComponents pairs the two lists by index.
JSON::ValueRef Guids(const GS::Array<BcfComponent>& components)
{
    auto array = GS::NewRef<JSON::ArrayValue>();
    for (const BcfComponent& component : components)
        array->AddValue(Text(component.ifcGuid));
    return array;
}

// Adds an object even for a component without details. Leaving it out would shift all later
// entries against the list that Guids writes.
JSON::ValueRef Details(const GS::Array<BcfComponent>& components)
{
    auto array = GS::NewRef<JSON::ArrayValue>();
    for (const BcfComponent& component : components) {
        auto object = GS::NewRef<JSON::ObjectValue>();
        AddText(*object, "originatingSystem", component.originatingSystem);
        AddText(*object, "authoringToolId", component.authoringToolId);
        array->AddValue(object);
    }
    return array;
}

// The snapshot member; in a folder, the picture is written there first.
bool AddSnapshot(JSON::ObjectValue& object, const BcfViewpoint& viewpoint, const BcfSnapshotPlace& place,
                 GS::UniString* error)
{
    if (!viewpoint.snapshot)
        return true;
    auto snapshot = GS::NewRef<JSON::ObjectValue>();
    snapshot->AddValue("format", Text(viewpoint.snapshot->format));
    // Either "path" or "data" is written, not both. ReadSnapshot understands each of them.
    if (place.inFolder) {
        // A copy, because AppendToLocal changes the location and place.folder is needed again for
        // the next viewpoint and for the message.
        IO::Location file = place.folder;
        GS::UniString path;
        // The viewpoint's guid names the picture, with the format as its extension, such as
        // "<guid>.png".
        const GS::UniString name = viewpoint.guid + "." + viewpoint.snapshot->format;
        // The conditions run in order: the name is appended, the path taken for the JSON, and only
        // then is the picture written. A location that gives no path therefore leaves no file.
        if (file.AppendToLocal(IO::Name(name)) != NoError || file.ToPath(&path) != NoError ||
            !WriteWholeFile(file, viewpoint.snapshot->bytes)) {
            *error = "the snapshot " + name + " cannot be written into " + place.folder.ToDisplayText();
            return false;
        }
        snapshot->AddValue("path", Text(path));
    } else {
        snapshot->AddValue("data", Text(GS::UniString(EncodeBase64(viewpoint.snapshot->bytes))));
    }
    // Added last, so a picture that cannot be written leaves no snapshot member behind.
    object.AddValue("snapshot", snapshot);
    return true;
}

// Builds everything but the snapshot and the kept parts; callers add those with AddSnapshot and
// AddViewpointKept. The snapshot is separate because writing it can fail, while nothing here can.
// ReadViewpoint is the mirror of this function: a member renamed or added here must be changed
// there too.
ObjectRef ViewpointObjectWithout(const BcfViewpoint& viewpoint, const BcfHostView& view)
{
    auto object = GS::NewRef<JSON::ObjectValue>();
    JSON::ObjectValue& o = *object;
    // Also when empty (a file that gave the viewpoint none), so that the topics read back and the
    // writer names what it refuses.
    o.AddValue("guid", Text(viewpoint.guid));
    if (viewpoint.index)
        o.AddValue("index", Integer(*viewpoint.index));
    const BcfCamera& camera = viewpoint.camera;
    // Without a camera no camera member is written at all. ReadCamera decides by "cameraType", so
    // its absence reads back as no camera.
    if (camera.kind != BcfCameraKind::None) {
        const bool perspective = camera.kind == BcfCameraKind::Perspective;
        // BCF 2.x has no aspect ratio: 0 tells the conversions.
        const double aspectRatio = camera.aspectRatio.value_or(0.0);
        o.AddValue("cameraType", Integer(perspective ? 0 : 1));
        o.AddValue("location", Vector(camera.viewPoint));
        o.AddValue("direction", Vector(camera.direction));
        o.AddValue("up", Vector(camera.up));
        if (perspective) {
            // Two forms of the same zoom: the cameraFactor of the page's viewpoint objects and the
            // angle as BCF gave it. ReadCamera prefers fieldOfView, so a round trip returns the
            // exact angle and not one converted twice.
            o.AddValue("cameraFactor", Number(ViewConeFromFieldOfView(camera.fieldOfView, aspectRatio)));
            o.AddValue("fieldOfView", Number(camera.fieldOfView));
        } else {
            // As with the perspective camera, the converted factor stands beside the BCF value,
            // and ReadCamera takes viewToWorldScale first. The factor depends on `view`, so the
            // same file can give another cameraFactor with another host view.
            o.AddValue("cameraFactor", Number(CameraFactorFromViewToWorldScale(camera.viewToWorldScale, aspectRatio,
                                                                               camera.viewPoint, view)));
            o.AddValue("viewToWorldScale", Number(camera.viewToWorldScale));
        }
        // The ratio is written only when the viewpoint has one. The 0 used for the conversions
        // must not get into the JSON, because ReadCamera refuses a ratio that is not positive.
        if (camera.aspectRatio)
            o.AddValue("aspectRatio", Number(*camera.aspectRatio));
    }
    o.AddValue("visibility", Boolean(viewpoint.defaultVisibility));
    o.AddValue("selectedGlobalIds", Guids(viewpoint.selection));
    // The spelling of this key is part of the format: ReadViewpoint looks for exactly the same
    // letters. Changed on one side alone, the exceptions would be dropped without an error.
    o.AddValue("visbilityExceptionGlobalIds", Guids(viewpoint.exceptions));
    auto sections = GS::NewRef<JSON::ArrayValue>();
    for (const BcfClippingPlane& plane : viewpoint.clippingPlanes) {
        auto section = GS::NewRef<JSON::ObjectValue>();
        section->AddValue("location", Vector(plane.location));
        section->AddValue("normal", Vector(plane.direction));
        sections->AddValue(section);
    }
    o.AddValue("sections", sections);
    // Both lists are written as soon as either has details, each as long as its component list,
    // since ReadComponents uses details only when the lengths agree.
    if (HasDetails(viewpoint.selection) || HasDetails(viewpoint.exceptions)) {
        auto details = GS::NewRef<JSON::ObjectValue>();
        details->AddValue("selection", Details(viewpoint.selection));
        details->AddValue("exceptions", Details(viewpoint.exceptions));
        o.AddValue("componentDetails", details);
    }
    if (viewpoint.viewSetupHints) {
        auto hints = GS::NewRef<JSON::ObjectValue>();
        hints->AddValue("spacesVisible", Boolean(viewpoint.viewSetupHints->spacesVisible));
        hints->AddValue("spaceBoundariesVisible", Boolean(viewpoint.viewSetupHints->spaceBoundariesVisible));
        hints->AddValue("openingsVisible", Boolean(viewpoint.viewSetupHints->openingsVisible));
        o.AddValue("viewSetupHints", hints);
    }
    // From here on, lists that are empty are left out; OptionalArray answers null for them and the
    // reader's loops then do nothing.
    if (!viewpoint.colouring.IsEmpty()) {
        auto colouring = GS::NewRef<JSON::ArrayValue>();
        for (const BcfColouring& colour : viewpoint.colouring) {
            auto item = GS::NewRef<JSON::ObjectValue>();
            item->AddValue("color", Text(colour.colour));
            item->AddValue("ifcGuids", Guids(colour.components));
            // Each colouring keeps its own details beside its "ifcGuids", independent of the
            // details of the selection and the exceptions.
            if (HasDetails(colour.components))
                item->AddValue("componentDetails", Details(colour.components));
            colouring->AddValue(item);
        }
        o.AddValue("coloring", colouring);
    }
    if (!viewpoint.lines.IsEmpty()) {
        auto lines = GS::NewRef<JSON::ArrayValue>();
        for (const BcfLine& line : viewpoint.lines) {
            auto item = GS::NewRef<JSON::ObjectValue>();
            item->AddValue("start", Vector(line.start));
            item->AddValue("end", Vector(line.end));
            lines->AddValue(item);
        }
        o.AddValue("lines", lines);
    }
    if (!viewpoint.bitmaps.IsEmpty()) {
        auto bitmaps = GS::NewRef<JSON::ArrayValue>();
        for (const BcfBitmap& bitmap : viewpoint.bitmaps) {
            auto item = GS::NewRef<JSON::ObjectValue>();
            item->AddValue("format", Text(bitmap.format));
            item->AddValue("reference", Text(bitmap.reference));
            item->AddValue("location", Vector(bitmap.location));
            item->AddValue("normal", Vector(bitmap.normal));
            item->AddValue("up", Vector(bitmap.up));
            item->AddValue("height", Number(bitmap.height));
            bitmaps->AddValue(item);
        }
        o.AddValue("bitmaps", bitmaps);
    }
    return object;
}

bool AddViewpointKept(JSON::ObjectValue& object, const BcfViewpoint& viewpoint)
{
    // These three names are the keys that ReadViewpoint asks ReadKept for. A name known on one
    // side only would lose the kept content without a message.
    AddKept(object, {{"visualizationInfo", &viewpoint.kept},
                     {"components", &viewpoint.componentsKept},
                     {"reference", &viewpoint.referenceKept}});
    return true;
}

// guid, date and author are written even when empty, because ReadComment demands that they are
// present. The others go through AddText and vanish when empty.
JSON::ValueRef CommentObject(const BcfComment& comment)
{
    auto object = GS::NewRef<JSON::ObjectValue>();
    JSON::ObjectValue& o = *object;
    o.AddValue("guid", Text(comment.guid));
    o.AddValue("date", Text(comment.date));
    o.AddValue("author", Text(comment.author));
    AddText(o, "comment", comment.text);
    AddText(o, "viewpointGuid", comment.viewpointGuid);
    AddText(o, "modifiedDate", comment.modifiedDate);
    AddText(o, "modifiedAuthor", comment.modifiedAuthor);
    AddKept(o, {{"comment", &comment.kept}});
    return object;
}

// Builds one topic with its comments and viewpoints. The only step that can fail is a snapshot
// that cannot be written into the folder; `result` is set at the very end, so the caller does not
// get half a topic.
bool TopicObject(const BcfTopic& topic, const BcfHostView& view, const BcfSnapshotPlace& place, JSON::ValueRef* result,
                 GS::UniString* error)
{
    auto object = GS::NewRef<JSON::ObjectValue>();
    JSON::ObjectValue& o = *object;
    // guid, title, creationDate and creationAuthor are written even when empty. ReadTopic requires
    // the members but accepts empty texts, so a topic from an incomplete file can still be read
    // back.
    o.AddValue("guid", Text(topic.guid));
    AddText(o, "serverAssignedId", topic.serverAssignedId);
    o.AddValue("topicType", Text(topic.topicType));
    o.AddValue("topicStatus", Text(topic.topicStatus));
    o.AddValue("title", Text(topic.title));
    AddText(o, "priority", topic.priority);
    if (topic.index)
        o.AddValue("index", Integer(*topic.index));
    o.AddValue("labels", Texts(topic.labels));
    o.AddValue("creationDate", Text(topic.creationDate));
    o.AddValue("creationAuthor", Text(topic.creationAuthor));
    AddText(o, "modifiedDate", topic.modifiedDate);
    AddText(o, "modifiedAuthor", topic.modifiedAuthor);
    AddText(o, "dueDate", topic.dueDate);
    AddText(o, "assignedTo", topic.assignedTo);
    AddText(o, "stage", topic.stage);
    AddText(o, "description", topic.description);
    if (!topic.referenceLinks.IsEmpty())
        o.AddValue("referenceLinks", Texts(topic.referenceLinks));
    if (!topic.relatedTopics.IsEmpty())
        o.AddValue("relatedTopics", Texts(topic.relatedTopics));
    if (!topic.documentReferences.IsEmpty()) {
        auto references = GS::NewRef<JSON::ArrayValue>();
        for (const BcfDocumentReference& reference : topic.documentReferences) {
            auto item = GS::NewRef<JSON::ObjectValue>();
            AddText(*item, "guid", reference.guid);
            AddText(*item, "documentGuid", reference.documentGuid);
            AddText(*item, "url", reference.url);
            AddText(*item, "description", reference.description);
            references->AddValue(item);
        }
        o.AddValue("documentReferences", references);
    }
    if (!topic.files.IsEmpty()) {
        auto files = GS::NewRef<JSON::ArrayValue>();
        for (const BcfFileReference& file : topic.files) {
            auto item = GS::NewRef<JSON::ObjectValue>();
            AddText(*item, "ifcProject", file.ifcProject);
            AddText(*item, "ifcSpatialStructureElement", file.ifcSpatialStructureElement);
            // Three states: true, false and not given. The member is left out for the last, so
            // that reading it back does not turn "not given" into false.
            if (file.isExternal)
                item->AddValue("isExternal", Boolean(*file.isExternal));
            AddText(*item, "filename", file.filename);
            AddText(*item, "date", file.date);
            AddText(*item, "reference", file.reference);
            files->AddValue(item);
        }
        o.AddValue("files", files);
    }
    auto comments = GS::NewRef<JSON::ArrayValue>();
    for (const BcfComment& comment : topic.comments)
        comments->AddValue(CommentObject(comment));
    o.AddValue("comments", comments);
    auto viewpoints = GS::NewRef<JSON::ArrayValue>();
    for (const BcfViewpoint& viewpoint : topic.viewpoints) {
        ObjectRef item = ViewpointObjectWithout(viewpoint, view);
        // The snapshot is added before the viewpoint joins the array, and a failure ends the whole
        // topic instead of leaving one viewpoint without its picture.
        if (!AddSnapshot(*item, viewpoint, place, error))
            return false;
        AddViewpointKept(*item, viewpoint);
        viewpoints->AddValue(item);
    }
    o.AddValue("viewpoints", viewpoints);
    if (!topic.otherFiles.IsEmpty())
        o.AddValue("topicFiles", Files(topic.otherFiles));
    // Markup, header and topic content is kept apart, because each belongs to a different parent
    // element when the XML is written again.
    AddKept(o, {{"markup", &topic.markupKept}, {"header", &topic.headerKept}, {"topic", &topic.topicKept}});
    *result = object;
    return true;
}

// ---- reading ------------------------------------------------------------------------------

// What reading the page's JSON needs beside it: kept XML from the page is parsed before it is
// trusted to go into a file as it is.
struct JsonReading {
    // A reference, like `limits` below: the caller's objects must outlive the reading. The entry
    // points create this struct on the stack and drop it before they return.
    const BcfHostView& view;
    const BcfLimits& limits;
    // One XML reader serves all kept elements of a call, which is why the reading is passed on by
    // non-const reference.
    GSXML::DOMReader xml;
};

// Reports any wrong member by exception, so the readers need no result to test after each step.
// Only code that runs inside the try blocks of the three entry functions may call it; they turn
// the exception into `error` and false.
[[noreturn]] void Fail(const std::string& path, const std::string& what)
{
    throw BcfFormatError(path + " " + what);
}

// Builds the names used in messages. Together with the index form below, the title of the third
// topic is called "topics.topics[2].title": the first "topics" is the root, the second its member.
std::string Path(const std::string& path, const char* key)
{
    return path + "." + key;
}

// Indexes are counted from 0, as the page's own script would address the item.
std::string Path(const std::string& path, UIndex index)
{
    return path + "[" + std::to_string(index) + "]";
}

// The reference points into the parsed tree and is usable only as long as the tree's root is held,
// which the entry functions do until reading has finished.
const JSON::ObjectValue& AsObject(const JSON::ValueRef& value, const std::string& path)
{
    if (value.IsNull() || value->GetType() != JSON::Value::ObjectType)
        Fail(path, "is no object");
    return static_cast<const JSON::ObjectValue&>(*value);
}

// Absent and null members are alike absent.
JSON::ValueRef Member(const JSON::ObjectValue& object, const char* key)
{
    // A JSON null becomes an empty reference here, so the other readers have a single case of
    // absence to test. A member set to null by the page then acts as if it had been left out.
    JSON::ValueRef value = object.Get(key);
    if (!value.IsNull() && value->GetType() == JSON::Value::NullType)
        return JSON::ValueRef();
    return value;
}

// Null means absent, while a member of another type is an error. The pointer stays usable after
// the local reference is gone, because the object still holds the member.
const JSON::ArrayValue* OptionalArray(const JSON::ObjectValue& object, const char* key, const std::string& path)
{
    const JSON::ValueRef value = Member(object, key);
    if (value.IsNull())
        return nullptr;
    if (value->GetType() != JSON::Value::ArrayType)
        Fail(Path(path, key), "is no array");
    return static_cast<const JSON::ArrayValue*>(value.Get());
}

// Null for an absent member; a member that is there but is no object fails in AsObject, with its
// full path in the message.
const JSON::ObjectValue* OptionalObject(const JSON::ObjectValue& object, const char* key, const std::string& path)
{
    const JSON::ValueRef value = Member(object, key);
    if (value.IsNull())
        return nullptr;
    return &AsObject(value, Path(path, key));
}

// An absent text and an empty one give the same result, which is why AddText may leave empty texts
// out. A number is refused, not converted.
GS::UniString OptionalText(const JSON::ObjectValue& object, const char* key, const std::string& path)
{
    const JSON::ValueRef value = Member(object, key);
    if (value.IsNull())
        return GS::UniString();
    if (value->GetType() != JSON::Value::StringType)
        Fail(Path(path, key), "is no string");
    return static_cast<const JSON::StringValue&>(*value).Get();
}

// Demands that the member is there and not null; an empty string passes. What BCF itself refuses
// is left to the writer.
GS::UniString RequiredText(const JSON::ObjectValue& object, const char* key, const std::string& path)
{
    if (Member(object, key).IsNull())
        Fail(Path(path, key), "is missing");
    return OptionalText(object, key, path);
}

std::optional<double> OptionalNumber(const JSON::ObjectValue& object, const char* key, const std::string& path)
{
    const JSON::ValueRef value = Member(object, key);
    if (value.IsNull())
        return std::nullopt;
    // The type is tested first, so the cast happens only for a number. Infinity and NaN are
    // refused here, which spares the camera and vector readers that test.
    if (value->GetType() != JSON::Value::NumberType ||
        !std::isfinite(static_cast<const JSON::NumberValue&>(*value).Get()))
        Fail(Path(path, key), "is no finite number");
    return static_cast<const JSON::NumberValue&>(*value).Get();
}

double RequiredNumber(const JSON::ObjectValue& object, const char* key, const std::string& path)
{
    const std::optional<double> value = OptionalNumber(object, key, path);
    if (!value)
        Fail(Path(path, key), "is missing");
    return *value;
}

// Refuses a fraction instead of rounding it: 3.0 gives 3, while 3.5 is an error.
std::optional<Int32> OptionalInteger(const JSON::ObjectValue& object, const char* key, const std::string& path)
{
    const std::optional<double> value = OptionalNumber(object, key, path);
    if (!value)
        return std::nullopt;
    // The range is tested before the cast because converting a double outside the range of Int32
    // is undefined in C++. Both limits are exact as doubles and belong to the range.
    if (*value != std::floor(*value) || *value < -2147483648.0 || *value > 2147483647.0)
        Fail(Path(path, key), "is no 32-bit integer");
    return Int32(*value);
}

std::optional<bool> OptionalBoolean(const JSON::ObjectValue& object, const char* key, const std::string& path)
{
    const JSON::ValueRef value = Member(object, key);
    if (value.IsNull())
        return std::nullopt;
    if (value->GetType() != JSON::Value::BoolType)
        Fail(Path(path, key), "is no boolean");
    return static_cast<const JSON::BoolValue&>(*value).Get();
}

API_Coord3D RequiredVector(const JSON::ObjectValue& object, const char* key, const std::string& path)
{
    const JSON::ValueRef value = Member(object, key);
    if (value.IsNull())
        Fail(Path(path, key), "is missing");
    const std::string where = Path(path, key);
    const JSON::ObjectValue& vector = AsObject(value, where);
    // The members of a braced list are evaluated from left to right, so when several are wrong the
    // message names x before y and y before z.
    return {RequiredNumber(vector, "x", where), RequiredNumber(vector, "y", where), RequiredNumber(vector, "z", where)};
}

GS::Array<GS::UniString> OptionalTexts(const JSON::ObjectValue& object, const char* key, const std::string& path)
{
    GS::Array<GS::UniString> texts;
    const JSON::ArrayValue* array = OptionalArray(object, key, path);
    // The null test stands in the loop condition, so an absent array gives an empty list without a
    // branch of its own. The other array readers follow the same pattern.
    for (UIndex i = 0; array != nullptr && i < array->GetSize(); ++i) {
        const JSON::ValueRef item = array->GetValue(i);
        if (item.IsNull() || item->GetType() != JSON::Value::StringType)
            Fail(Path(Path(path, key), i), "is no string");
        texts.Push(static_cast<const JSON::StringValue&>(*item).Get());
    }
    return texts;
}

// Brings guids to one spelling as they are read. A comment's viewpointGuid or a related topic then
// matches its target even if the page sent the two in different case.
GS::UniString Lower(const GS::UniString& text)
{
    return text.ToLowerCase();
}

// An XML name as far as the writer needs: nothing that ends it or the attribute it names.
bool IsAttributeName(const GS::UniString& name)
{
    // A name must not be empty or begin with a digit, '-' or '.'. Further in, blanks, quotes, '<',
    // '>', '&', '=' and '/' are refused: a name like a="1" b would otherwise add a second
    // attribute to the written element.
    const std::u16string& units = name.ToUtf16();
    if (units.empty() || units[0] == '-' || units[0] == '.' || (units[0] >= '0' && units[0] <= '9'))
        return false;
    return units.find_first_of(u" \t\r\n\"'<>&=/") == std::u16string::npos;
}

// Reads one named part of a "kept" object. A null `object`, a missing part and an empty part all
// give an empty BcfKept, so callers may pass on the result of OptionalObject untested.
BcfKept ReadKept(const JSON::ObjectValue* object, const char* key, const std::string& path, JsonReading& reading)
{
    BcfKept kept;
    const JSON::ObjectValue* part = object == nullptr ? nullptr : OptionalObject(*object, key, path);
    if (part == nullptr)
        return kept;
    const std::string where = Path(path, key);
    const JSON::ArrayValue* attributes = OptionalArray(*part, "attributes", where);
    for (UIndex i = 0; attributes != nullptr && i < attributes->GetSize(); ++i) {
        const std::string item = Path(Path(where, "attributes"), i);
        const JSON::ObjectValue& attribute = AsObject(attributes->GetValue(i), item);
        // The value may be missing and is then empty, since an empty XML attribute is legal; the
        // name may not.
        kept.attributes.Push({RequiredText(attribute, "name", item), OptionalText(attribute, "value", item)});
        // Tested right after the push, on the stored name; a failure throws, so the list with the
        // bad entry is discarded.
        if (!IsAttributeName(kept.attributes.GetLast().first))
            Fail(Path(item, "name"), "is no attribute name");
    }
    const JSON::ArrayValue* elements = OptionalArray(*part, "elements", where);
    for (UIndex i = 0; elements != nullptr && i < elements->GetSize(); ++i) {
        const std::string item = Path(Path(where, "elements"), i);
        const JSON::ObjectValue& element = AsObject(elements->GetValue(i), item);
        // "after" is optional: an element may come without the name of one that it follows.
        kept.elements.Push({RequiredText(element, "name", item), OptionalText(element, "after", item),
                            RequiredText(element, "xml", item)});
        // Written as it is, it must be one whole element of its name.
        const BcfKeptElement& read = kept.elements.GetLast();
        // The text is parsed only to check it, under the same limits as the XML of an archive. The
        // document is then dropped and the original text is what stays in `kept`.
        const BcfXmlDocument document(reading.xml, read.xml.ToUtf8(), Path(item, "xml"), reading.limits);
        // The root's name must equal the stated one, because the writer goes by `name` while the
        // file gets the text of `xml`; the two must not disagree.
        if (NameOf(document.Root()) != read.name)
            Fail(Path(item, "xml"), "is no element named " + read.name.ToUtf8());
    }
    return kept;
}

// Reads the lists written by Files. The name must be present and the data must decode, though it
// may be an empty text, which stands for an empty file.
GS::Array<BcfEntry> ReadFiles(const JSON::ObjectValue& object, const char* key, const std::string& path)
{
    GS::Array<BcfEntry> files;
    const JSON::ArrayValue* array = OptionalArray(object, key, path);
    for (UIndex i = 0; array != nullptr && i < array->GetSize(); ++i) {
        const std::string item = Path(Path(path, key), i);
        const JSON::ObjectValue& file = AsObject(array->GetValue(i), item);
        BcfEntry entry;
        entry.name = RequiredText(file, "name", item);
        if (!DecodeBase64(RequiredText(file, "data", item), &entry.bytes))
            Fail(Path(item, "data"), "is no base64");
        files.Push(entry);
    }
    return files;
}

// Component lists: IFC GlobalId texts (the topics JSON) or component objects with "ifcGuid"
// (the viewpoint text of the current view); details by the same index.
GS::Array<BcfComponent> ReadComponents(const JSON::ArrayValue* list, const JSON::ArrayValue* details,
                                       const std::string& path)
{
    // Entries may be mixed, as each is judged by its own type. The result can be shorter than the
    // list, because items without any id are dropped at the end of the loop, after their details
    // were read.
    GS::Array<BcfComponent> components;
    for (UIndex i = 0; list != nullptr && i < list->GetSize(); ++i) {
        const JSON::ValueRef item = list->GetValue(i);
        BcfComponent component;
        if (!item.IsNull() && item->GetType() == JSON::Value::StringType)
            component.ifcGuid = static_cast<const JSON::StringValue&>(*item).Get();
        else if (!item.IsNull() && item->GetType() == JSON::Value::ObjectType)
            component.ifcGuid = RequiredText(static_cast<const JSON::ObjectValue&>(*item), "ifcGuid", Path(path, i));
        else
            Fail(Path(path, i), "is neither an IFC GlobalId text nor a component object");
        // Details count only when both lists have the same length. With 3 ids and 2 details the
        // pairing would be guesswork, so the details are ignored and the ids still read.
        if (details != nullptr && details->GetSize() == list->GetSize()) {
            // The message gives the list's own path with "Details" added, so it tells which list
            // the entry belongs to.
            const std::string where = Path(path + "Details", i);
            const JSON::ObjectValue& detail = AsObject(details->GetValue(i), where);
            component.originatingSystem = OptionalText(detail, "originatingSystem", where);
            component.authoringToolId = OptionalText(detail, "authoringToolId", where);
        }
        // A component without any id names nothing (the page leaves such items empty).
        if (!component.ifcGuid.IsEmpty() || !component.originatingSystem.IsEmpty() ||
            !component.authoringToolId.IsEmpty())
            components.Push(component);
    }
    return components;
}

// Reads either form of zoom: BCF's own value if present, else the page's cameraFactor converted
// with the aspect ratio. Without "cameraType" the camera stays as it was handed in, of kind None
// for a fresh viewpoint, and the other camera members are not looked at.
void ReadCamera(const JSON::ObjectValue& o, const BcfHostView& view, const std::string& path, BcfCamera* camera)
{
    const std::optional<Int32> type = OptionalInteger(o, "cameraType", path);
    if (!type)
        return;
    // As the page's viewpoint object: 0 is perspective, any other integer parallel.
    camera->kind = *type == 0 ? BcfCameraKind::Perspective : BcfCameraKind::Orthogonal;
    camera->viewPoint = RequiredVector(o, "location", path);
    camera->direction = RequiredVector(o, "direction", path);
    camera->up = RequiredVector(o, "up", path);
    camera->aspectRatio = OptionalNumber(o, "aspectRatio", path);
    // Written as a negated comparison so that zero and negative ratios fail in one test; the ratio
    // goes on into the conversions below.
    if (camera->aspectRatio && !(*camera->aspectRatio > 0.0))
        Fail(Path(path, "aspectRatio"), "is not positive");
    if (camera->kind == BcfCameraKind::Perspective) {
        // An angle given by the page is taken as it is, and a missing aspect ratio then stays
        // missing: nothing has to be converted, so none is made up.
        if (const std::optional<double> fieldOfView = OptionalNumber(o, "fieldOfView", path)) {
            camera->fieldOfView = *fieldOfView;
        } else {
            // The conversion needs a ratio, so the host's is used when the text has none. It is
            // stored in the camera as well, so that the angle and the ratio it was computed with
            // stay together.
            if (!camera->aspectRatio)
                camera->aspectRatio = view.aspectRatio;
            camera->fieldOfView =
                FieldOfViewFromViewCone(RequiredNumber(o, "cameraFactor", path), *camera->aspectRatio);
        }
        return;
    }
    // The direct BCF value again comes before the factor, and the function returns before the
    // checks below, which concern a computed scale.
    if (const std::optional<double> scale = OptionalNumber(o, "viewToWorldScale", path)) {
        camera->viewToWorldScale = *scale;
        return;
    }
    if (!camera->aspectRatio)
        camera->aspectRatio = view.aspectRatio;
    // The member must be present, but it may be zero or negative; such a factor says nothing of
    // the zoom, and the host's window scale steps in.
    const double factor = RequiredNumber(o, "cameraFactor", path);
    // Two sources in order: a positive factor is converted, otherwise the window gives the scale.
    // With a window height of 900 and a parallelScale of 45 the view is 900 / 45 = 20 high in the
    // model.
    if (factor > 0.0)
        camera->viewToWorldScale =
            ViewToWorldScaleFromCameraFactor(factor, *camera->aspectRatio, camera->viewPoint, view);
    else if (view.parallelScale > 0.0)
        camera->viewToWorldScale = view.windowHeight / view.parallelScale;
    // Catches the case in which neither source gave a scale, as well as a computed result that is
    // zero, negative, NaN or infinite. The negated comparison is what catches NaN.
    if (!(camera->viewToWorldScale > 0.0) || !std::isfinite(camera->viewToWorldScale))
        Fail(path, "is a parallel view whose zoom cannot be told (no view-to-world scale, no camera factor and "
                   "no window scale of the host)");
}

void ReadSnapshot(const JSON::ObjectValue& o, const BcfLimits& limits, const std::string& path, BcfViewpoint* viewpoint)
{
    const JSON::ObjectValue* snapshot = OptionalObject(o, "snapshot", path);
    if (snapshot == nullptr)
        return;
    const std::string where = Path(path, "snapshot");
    BcfSnapshot read;
    const GS::UniString data = OptionalText(*snapshot, "data", where);
    const GS::UniString file = OptionalText(*snapshot, "path", where);
    // Embedded data wins when both members are present, and the path is then not opened.
    if (!data.IsEmpty()) {
        if (!DecodeBase64(data, &read.bytes))
            Fail(Path(where, "data"), "is no base64");
    } else if (!file.IsEmpty()) {
        std::string failure;
        // The file is held to the same bound as a picture within an archive.
        if (!ReadWholeFile(IO::Location(file), limits.maxEntryBytes, &read.bytes, &failure))
            Fail(Path(where, "path"), failure);
    } else {
        Fail(where, "has neither data nor a path");
    }
    // The format is told from the bytes, and the "format" member of the JSON is not read, so a
    // picture labelled wrongly still gets its true format.
    read.format = PictureFormat(read.bytes);
    if (read.format.IsEmpty())
        Fail(where, "is neither a PNG nor a JPEG picture");
    viewpoint->snapshot = read;
}

// Reads a viewpoint from the topics JSON, from a single object's text or from the current view. It
// therefore demands only what all three have in common: guid and camera may be missing here, and
// callers that need them test for them afterwards.
BcfViewpoint ReadViewpoint(const JSON::ObjectValue& o, JsonReading& reading, const std::string& path)
{
    const BcfHostView& view = reading.view;
    const BcfLimits& limits = reading.limits;
    BcfViewpoint viewpoint;
    viewpoint.guid = Lower(OptionalText(o, "guid", path));
    viewpoint.index = OptionalInteger(o, "index", path);
    ReadCamera(o, view, path, &viewpoint.camera);
    // The visibility is a boolean in the page's object and 1 or 0 in the text of the current view.
    const JSON::ValueRef visibility = Member(o, "visibility");
    // A number has to be caught first, because OptionalBoolean would refuse it. Without the member
    // the default is true, so everything is visible but the exceptions.
    if (!visibility.IsNull() && visibility->GetType() == JSON::Value::NumberType)
        viewpoint.defaultVisibility = static_cast<const JSON::NumberValue&>(*visibility).Get() != 0.0;
    else
        viewpoint.defaultVisibility = OptionalBoolean(o, "visibility", path).value_or(true);
    // May be null, hence the tests in the two calls below; ReadComponents then reads the ids
    // alone.
    const JSON::ObjectValue* details = OptionalObject(o, "componentDetails", path);
    const std::string detailsPath = Path(path, "componentDetails");
    viewpoint.selection =
        ReadComponents(OptionalArray(o, "selectedGlobalIds", path),
                       details != nullptr ? OptionalArray(*details, "selection", detailsPath) : nullptr,
                       Path(path, "selectedGlobalIds"));
    viewpoint.exceptions =
        ReadComponents(OptionalArray(o, "visbilityExceptionGlobalIds", path),
                       details != nullptr ? OptionalArray(*details, "exceptions", detailsPath) : nullptr,
                       Path(path, "visbilityExceptionGlobalIds"));
    const JSON::ArrayValue* sections = OptionalArray(o, "sections", path);
    // Both vectors are required, but a normal of length zero is accepted here; MakeRestore refuses
    // it when the viewpoint is to be shown.
    for (UIndex i = 0; sections != nullptr && i < sections->GetSize(); ++i) {
        const std::string where = Path(Path(path, "sections"), i);
        const JSON::ObjectValue& section = AsObject(sections->GetValue(i), where);
        viewpoint.clippingPlanes.Push(
            {RequiredVector(section, "location", where), RequiredVector(section, "normal", where)});
    }
    if (const JSON::ObjectValue* hints = OptionalObject(o, "viewSetupHints", path)) {
        const std::string where = Path(path, "viewSetupHints");
        BcfViewSetupHints read;
        // A hint missing from a given "viewSetupHints" reads as false. Without the whole object
        // viewSetupHints stays unset, which is a different statement: no hints at all.
        read.spacesVisible = OptionalBoolean(*hints, "spacesVisible", where).value_or(false);
        read.spaceBoundariesVisible = OptionalBoolean(*hints, "spaceBoundariesVisible", where).value_or(false);
        read.openingsVisible = OptionalBoolean(*hints, "openingsVisible", where).value_or(false);
        viewpoint.viewSetupHints = read;
    }
    const JSON::ArrayValue* colouring = OptionalArray(o, "coloring", path);
    for (UIndex i = 0; colouring != nullptr && i < colouring->GetSize(); ++i) {
        const std::string where = Path(Path(path, "coloring"), i);
        const JSON::ObjectValue& item = AsObject(colouring->GetValue(i), where);
        // The colour is taken as plain text; its digits are checked in ParseColour, when a
        // viewpoint is restored.
        viewpoint.colouring.Push(
            {RequiredText(item, "color", where),
             ReadComponents(OptionalArray(item, "ifcGuids", where), OptionalArray(item, "componentDetails", where),
                            Path(where, "ifcGuids"))});
    }
    const JSON::ArrayValue* lines = OptionalArray(o, "lines", path);
    for (UIndex i = 0; lines != nullptr && i < lines->GetSize(); ++i) {
        const std::string where = Path(Path(path, "lines"), i);
        const JSON::ObjectValue& item = AsObject(lines->GetValue(i), where);
        viewpoint.lines.Push({RequiredVector(item, "start", where), RequiredVector(item, "end", where)});
    }
    const JSON::ArrayValue* bitmaps = OptionalArray(o, "bitmaps", path);
    for (UIndex i = 0; bitmaps != nullptr && i < bitmaps->GetSize(); ++i) {
        const std::string where = Path(Path(path, "bitmaps"), i);
        const JSON::ObjectValue& item = AsObject(bitmaps->GetValue(i), where);
        BcfBitmap bitmap;
        bitmap.format = RequiredText(item, "format", where);
        bitmap.reference = RequiredText(item, "reference", where);
        bitmap.location = RequiredVector(item, "location", where);
        bitmap.normal = RequiredVector(item, "normal", where);
        bitmap.up = RequiredVector(item, "up", where);
        // Any finite height passes, zero and negative ones included.
        bitmap.height = RequiredNumber(item, "height", where);
        viewpoint.bitmaps.Push(bitmap);
    }
    // Comes after the other members, so a mistake in those is reported before a picture is decoded
    // or a file is opened.
    ReadSnapshot(o, limits, path, &viewpoint);
    const JSON::ObjectValue* kept = OptionalObject(o, "kept", path);
    const std::string keptPath = Path(path, "kept");
    // `kept` may be null, which ReadKept takes as nothing kept. The three keys are the ones that
    // AddViewpointKept writes.
    viewpoint.kept = ReadKept(kept, "visualizationInfo", keptPath, reading);
    viewpoint.componentsKept = ReadKept(kept, "components", keptPath, reading);
    viewpoint.referenceKept = ReadKept(kept, "reference", keptPath, reading);
    return viewpoint;
}

BcfComment ReadComment(const JSON::ObjectValue& o, JsonReading& reading, const std::string& path)
{
    BcfComment comment;
    // A comment without guid, date or author is refused. The text itself is optional, as a comment
    // may consist of nothing but a viewpoint.
    comment.guid = Lower(RequiredText(o, "guid", path));
    comment.date = RequiredText(o, "date", path);
    comment.author = RequiredText(o, "author", path);
    comment.text = OptionalText(o, "comment", path);
    // Lower case like the guid of the viewpoint it refers to, so the two can be compared as texts.
    // Whether such a viewpoint exists is not looked at here.
    comment.viewpointGuid = Lower(OptionalText(o, "viewpointGuid", path));
    comment.modifiedDate = OptionalText(o, "modifiedDate", path);
    comment.modifiedAuthor = OptionalText(o, "modifiedAuthor", path);
    comment.kept = ReadKept(OptionalObject(o, "kept", path), "comment", Path(path, "kept"), reading);
    return comment;
}

// Mirror of TopicObject. It stops at the first wrong member, in the order of the statements, and
// throws; the half-read topic is lost with the exception.
BcfTopic ReadTopic(const JSON::ObjectValue& o, JsonReading& reading, const std::string& path)
{
    BcfTopic topic;
    topic.guid = Lower(RequiredText(o, "guid", path));
    topic.serverAssignedId = OptionalText(o, "serverAssignedId", path);
    // Type and status may be missing here although TopicObject writes them each time; a page that
    // builds topics itself can leave them out.
    topic.topicType = OptionalText(o, "topicType", path);
    topic.topicStatus = OptionalText(o, "topicStatus", path);
    topic.title = RequiredText(o, "title", path);
    topic.priority = OptionalText(o, "priority", path);
    topic.index = OptionalInteger(o, "index", path);
    topic.labels = OptionalTexts(o, "labels", path);
    topic.creationDate = RequiredText(o, "creationDate", path);
    topic.creationAuthor = RequiredText(o, "creationAuthor", path);
    topic.modifiedDate = OptionalText(o, "modifiedDate", path);
    topic.modifiedAuthor = OptionalText(o, "modifiedAuthor", path);
    topic.dueDate = OptionalText(o, "dueDate", path);
    topic.assignedTo = OptionalText(o, "assignedTo", path);
    topic.stage = OptionalText(o, "stage", path);
    topic.description = OptionalText(o, "description", path);
    topic.referenceLinks = OptionalTexts(o, "referenceLinks", path);
    // Each related guid is brought to lower case, like topic.guid itself, so that the references
    // still match.
    for (const GS::UniString& related : OptionalTexts(o, "relatedTopics", path))
        topic.relatedTopics.Push(Lower(related));
    const JSON::ArrayValue* references = OptionalArray(o, "documentReferences", path);
    for (UIndex i = 0; references != nullptr && i < references->GetSize(); ++i) {
        const std::string where = Path(Path(path, "documentReferences"), i);
        const JSON::ObjectValue& item = AsObject(references->GetValue(i), where);
        // Both guids are lowered, while url and description are taken as written, since case can
        // matter in a URL.
        topic.documentReferences.Push({Lower(OptionalText(item, "guid", where)),
                                       Lower(OptionalText(item, "documentGuid", where)),
                                       OptionalText(item, "url", where), OptionalText(item, "description", where)});
    }
    const JSON::ArrayValue* files = OptionalArray(o, "files", path);
    for (UIndex i = 0; files != nullptr && i < files->GetSize(); ++i) {
        const std::string where = Path(Path(path, "files"), i);
        const JSON::ObjectValue& item = AsObject(files->GetValue(i), where);
        BcfFileReference file;
        file.ifcProject = OptionalText(item, "ifcProject", where);
        file.ifcSpatialStructureElement = OptionalText(item, "ifcSpatialStructureElement", where);
        // Stays unset when the member is missing, so TopicObject will leave it out again.
        file.isExternal = OptionalBoolean(item, "isExternal", where);
        file.filename = OptionalText(item, "filename", where);
        file.date = OptionalText(item, "date", where);
        file.reference = OptionalText(item, "reference", where);
        topic.files.Push(file);
    }
    const JSON::ArrayValue* comments = OptionalArray(o, "comments", path);
    for (UIndex i = 0; comments != nullptr && i < comments->GetSize(); ++i) {
        const std::string where = Path(Path(path, "comments"), i);
        topic.comments.Push(ReadComment(AsObject(comments->GetValue(i), where), reading, where));
    }
    const JSON::ArrayValue* viewpoints = OptionalArray(o, "viewpoints", path);
    for (UIndex i = 0; viewpoints != nullptr && i < viewpoints->GetSize(); ++i) {
        const std::string where = Path(Path(path, "viewpoints"), i);
        const JSON::ObjectValue& item = AsObject(viewpoints->GetValue(i), where);
        topic.viewpoints.Push(ReadViewpoint(item, reading, where));
        // The guid is demanded here and not in ReadViewpoint, which also reads viewpoints that
        // have none yet. Presence is what counts: an empty guid, as ViewpointObjectWithout can
        // write it, passes.
        if (Member(item, "guid").IsNull())
            Fail(Path(where, "guid"), "is missing");
    }
    topic.otherFiles = ReadFiles(o, "topicFiles", path);
    const JSON::ObjectValue* kept = OptionalObject(o, "kept", path);
    const std::string keptPath = Path(path, "kept");
    // The keys match those of AddKept in TopicObject. Each part is read on its own, so a topic may
    // have any of them without the others.
    topic.markupKept = ReadKept(kept, "markup", keptPath, reading);
    topic.headerKept = ReadKept(kept, "header", keptPath, reading);
    topic.topicKept = ReadKept(kept, "topic", keptPath, reading);
    return topic;
}

bool Serialize(const JSON::Value& value, GS::UniString* json, GS::UniString* error)
{
    // Fails when the tree nests deeper than JsonDepth, so a new level in the topics JSON needs
    // that constant raised, and AnswerDepth in BcfExchangeOperations.cpp with it.
    if (JSON::JDOMStringWriter(false, JsonDepth).Write(value, json) != NoError) {
        *error = "the topics cannot be written as JSON";
        return false;
    }
    return true;
}

// The position of a character is its six-bit value, from 'A' for 0 to '/' for 63. Encoding indexes
// the array and decoding searches it, so the order must not change.
const char Base64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Width and height of a PNG picture from its header; false for other bytes.
bool PngSize(const std::string& bytes, double* width, double* height)
{
    // The header of a PNG is fixed: 8 bytes of signature, 4 of length, the name IHDR at 12, then
    // width at 16 and height at 20. That needs 24 bytes, and the size test comes before they are
    // read.
    if (PictureFormat(bytes) != "png" || bytes.size() < 24 || bytes.compare(12, 4, "IHDR") != 0)
        return false;
    // Reads four bytes with the highest first, as PNG stores them: 00 00 07 80 gives 1920. The
    // cast to UInt8 is needed where char is signed, since a byte such as 0x80 would otherwise
    // spread its sign over the higher bits.
    auto big = [&](std::size_t at) {
        return double((UInt32(UInt8(bytes[at])) << 24) | (UInt32(UInt8(bytes[at + 1])) << 16) |
                      (UInt32(UInt8(bytes[at + 2])) << 8) | UInt32(UInt8(bytes[at + 3])));
    };
    *width = big(16);
    *height = big(20);
    // Zero is refused for both, because the caller divides by the height and uses the quotient as
    // an aspect ratio.
    return *width > 0.0 && *height > 0.0;
}

}  // namespace

// Turns each three bytes into four characters and fills the last group with '='. An empty input
// gives an empty text, and there are no line breaks, which DecodeBase64 would refuse.
std::string EncodeBase64(const std::string& bytes)
{
    std::string text;
    // The exact length, with the group count rounded up: 4 bytes give (4 + 2) / 3 = 2 groups, so 8
    // characters.
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // The cast keeps bytes from 0x80 up positive; a signed char would put ones into the other
        // parts of the group.
        const UInt32 a = UInt8(bytes[i]);
        const UInt32 b = i + 1 < bytes.size() ? UInt8(bytes[i + 1]) : 0;
        const UInt32 c = i + 2 < bytes.size() ? UInt8(bytes[i + 2]) : 0;
        // "Man" is 77, 97, 110 and joins to 0x4D616E, whose six-bit parts are 19, 22, 5 and 46:
        // "TWFu".
        const UInt32 group = (a << 16) | (b << 8) | c;
        text += Base64Alphabet[(group >> 18) & 63];
        text += Base64Alphabet[(group >> 12) & 63];
        // The third character carries bits of the second byte and the fourth those of the third
        // byte, so each becomes '=' when its byte does not exist. A lone "M" gives "TQ==".
        text += i + 1 < bytes.size() ? Base64Alphabet[(group >> 6) & 63] : '=';
        text += i + 2 < bytes.size() ? Base64Alphabet[group & 63] : '=';
    }
    return text;
}

// Strict reader: blanks, line breaks and a missing '=' are refused. On false, `bytes` may already
// hold the groups decoded before the error, so callers must not use it then. An empty text is
// valid and gives no bytes.
bool DecodeBase64(const GS::UniString& text, std::string* bytes)
{
    const std::u16string& units = text.ToUtf16();
    if (units.size() % 4 != 0)
        return false;
    bytes->clear();
    bytes->reserve(units.size() / 4 * 3);
    for (std::size_t i = 0; i < units.size(); i += 4) {
        UInt32 group = 0;
        int padding = 0;
        for (std::size_t j = 0; j < 4; ++j) {
            const char16_t c = units[i + j];
            UInt32 value = 0;
            // '=' is padding only in the last group and only in its third or fourth place.
            // Anywhere else it falls to the search below, where it is not found.
            if (c == '=' && i + 4 == units.size() && j >= 2) {
                ++padding;
            } else {
                // Units from 128 up are kept from the cast, which could turn them into a valid
                // character. Zero is excluded because strchr also finds the terminating zero of
                // the alphabet, which would pass as the value 64.
                const char* found = c < 128 && c != 0 ? std::strchr(Base64Alphabet, char(c)) : nullptr;
                // A character after padding is refused too, so "TQ=A" fails although 'A' itself is
                // in the alphabet.
                if (found == nullptr || padding > 0)
                    return false;
                value = UInt32(found - Base64Alphabet);
            }
            // Padding adds six zero bits, so the group has 24 bits in each case and the shifts
            // below hold. "TQ==" gives 0x4D0000.
            group = (group << 6) | value;
        }
        bytes->push_back(char((group >> 16) & 0xFF));
        // One '=' drops the third byte and two drop the second as well: "TQ==" gives the single
        // byte 0x4D, which is "M".
        if (padding < 2)
            bytes->push_back(char((group >> 8) & 0xFF));
        if (padding < 1)
            bytes->push_back(char(group & 0xFF));
    }
    return true;
}

// Puts together the same parts as TopicObject does for one viewpoint, but with the picture as
// base64, so the object stands on its own without a folder.
JSON::ValueRef ViewpointObject(const BcfViewpoint& viewpoint, const BcfHostView& view)
{
    ObjectRef object = ViewpointObjectWithout(viewpoint, view);
    GS::UniString ignored;
    // The result and the message can be ignored, because AddSnapshot fails only when it writes
    // into a folder, and the default place embeds the picture.
    AddSnapshot(*object, viewpoint, BcfSnapshotPlace(), &ignored);
    AddViewpointKept(*object, viewpoint);
    return object;
}

bool TopicsJsonFromArchive(const BcfArchive& archive, const BcfHostView& view, const BcfSnapshotPlace& snapshots,
                           GS::UniString* json, GS::UniString* error)
{
    auto object = GS::NewRef<JSON::ObjectValue>();
    object->AddValue("version", Text(archive.version));
    // Project and extensions appear only when the archive has them, so a reader can tell a missing
    // part from one with empty lists.
    if (archive.project) {
        auto project = GS::NewRef<JSON::ObjectValue>();
        project->AddValue("projectId", Text(archive.project->projectId));
        AddText(*project, "name", archive.project->name);
        object->AddValue("project", project);
    }
    if (archive.extensions) {
        const BcfExtensions& e = *archive.extensions;
        auto extensions = GS::NewRef<JSON::ObjectValue>();
        // The lists are written even when empty, and in the order the archive has them.
        // ArchiveFromTopicsJson would take a missing list as empty too.
        extensions->AddValue("topicTypes", Texts(e.topicTypes));
        extensions->AddValue("topicStatuses", Texts(e.topicStatuses));
        extensions->AddValue("priorities", Texts(e.priorities));
        extensions->AddValue("topicLabels", Texts(e.topicLabels));
        extensions->AddValue("users", Texts(e.users));
        extensions->AddValue("snippetTypes", Texts(e.snippetTypes));
        extensions->AddValue("stages", Texts(e.stages));
        object->AddValue("extensions", extensions);
    }
    auto topics = GS::NewRef<JSON::ArrayValue>();
    for (const BcfTopic& topic : archive.topics) {
        JSON::ValueRef item;
        // One topic that cannot be written ends the whole conversion; `json` has not been touched
        // at that point.
        if (!TopicObject(topic, view, snapshots, &item, error))
            return false;
        topics->AddValue(item);
    }
    object->AddValue("topics", topics);
    if (!archive.otherFiles.IsEmpty())
        object->AddValue("files", Files(archive.otherFiles));
    return Serialize(*object, json, error);
}

bool ArchiveFromTopicsJson(const GS::UniString& json, const BcfHostView& view, const BcfLimits& limits,
                           BcfArchive* archive, GS::UniString* error)
{
    *archive = BcfArchive();
    JSON::ValueRef root;
    if (JSON::JDOMStringParser().Parse(json, &root) != NoError || root.IsNull()) {
        *error = "the topics are no JSON text";
        return false;
    }
    // The readers below report by exception. Both kinds are caught here and do not reach the
    // caller, which expects false and a message.
    try {
        // One JsonReading for the whole call, so all topics share its XML reader and limits.
        JsonReading reading{view, limits, {}};
        const JSON::ObjectValue& o = AsObject(root, "the topics");
        const std::string path = "topics";
        // The version is taken over without a check and may be empty; it does not steer how the
        // rest is read.
        archive->version = OptionalText(o, "version", path);
        if (const JSON::ObjectValue* project = OptionalObject(o, "project", path)) {
            const std::string where = Path(path, "project");
            archive->project =
                BcfProject{RequiredText(*project, "projectId", where), OptionalText(*project, "name", where)};
        }
        if (const JSON::ObjectValue* extensions = OptionalObject(o, "extensions", path)) {
            const std::string where = Path(path, "extensions");
            BcfExtensions read;
            read.topicTypes = OptionalTexts(*extensions, "topicTypes", where);
            read.topicStatuses = OptionalTexts(*extensions, "topicStatuses", where);
            read.priorities = OptionalTexts(*extensions, "priorities", where);
            read.topicLabels = OptionalTexts(*extensions, "topicLabels", where);
            read.users = OptionalTexts(*extensions, "users", where);
            read.snippetTypes = OptionalTexts(*extensions, "snippetTypes", where);
            read.stages = OptionalTexts(*extensions, "stages", where);
            archive->extensions = read;
        }
        const JSON::ArrayValue* topics = OptionalArray(o, "topics", path);
        // The list itself is required, though it may be empty. This tells topics without entries
        // from a JSON object of some other kind.
        if (topics == nullptr)
            Fail(Path(path, "topics"), "is missing");
        for (UIndex i = 0; i < topics->GetSize(); ++i) {
            const std::string where = Path(Path(path, "topics"), i);
            // Topics are pushed as they are read, so `archive` is partly filled when a later one
            // throws. That is why it is emptied again after the handlers.
            archive->topics.Push(ReadTopic(AsObject(topics->GetValue(i), where), reading, where));
        }
        archive->otherFiles = ReadFiles(o, "files", path);
        return true;
    } catch (const BcfFormatError& failure) {
        *error = GS::UniString(failure.what());
    } catch (const GS::Exception& failure) {
        *error = GS::UniString("the topics cannot be read: ") + failure.GetMessage();
    }
    *archive = BcfArchive();
    // Reached only from the two handlers, after the reset above, so a caller that gets false finds
    // an empty archive.
    return false;
}

bool ViewpointFromObjectText(const GS::UniString& json, const BcfHostView& view, const BcfLimits& limits,
                             BcfViewpoint* viewpoint, GS::UniString* error)
{
    *viewpoint = BcfViewpoint();
    JSON::ValueRef root;
    if (JSON::JDOMStringParser().Parse(json, &root) != NoError || root.IsNull()) {
        *error = "the viewpoint is no JSON text";
        return false;
    }
    try {
        // `reading` keeps references to the caller's view and limits, not copies; both outlive
        // this block.
        JsonReading reading{view, limits, {}};
        *viewpoint = ReadViewpoint(AsObject(root, "the viewpoint"), reading, "viewpoint");
        // A viewpoint without a camera or a guid is accepted here, unlike in
        // ViewpointFromCurrentView: BCF permits the first, and restoring has no use for the
        // second.
        return true;
    } catch (const BcfFormatError& failure) {
        *error = GS::UniString(failure.what());
    } catch (const GS::Exception& failure) {
        *error = GS::UniString("the viewpoint cannot be read: ") + failure.GetMessage();
    }
    *viewpoint = BcfViewpoint();
    // As with the topics, both handlers fall through to a reset viewpoint, so no partly read one
    // is left to the caller.
    return false;
}

bool ViewpointFromCurrentView(const GS::UniString& viewpointJson, const std::string& snapshot, const BcfHostView& view,
                              BcfViewpoint* viewpoint, GS::UniString* error)
{
    JSON::ValueRef root;
    if (JSON::JDOMStringParser().Parse(viewpointJson, &root) != NoError || root.IsNull()) {
        *error = "the viewpoint is no JSON text";
        return false;
    }
    // The snapshot is the 3D window as it was: its size is the view's.
    BcfHostView shown = view;
    // Stay zero unless PngSize succeeds, and are used only in that case.
    double width = 0.0;
    double height = 0.0;
    // For a JPEG or no picture at all, the sizes of the host's window remain. For a PNG of 1600 by
    // 900 the ratio becomes about 1.78 and the height 900, and ReadCamera computes the zoom with
    // these.
    if (PngSize(snapshot, &width, &height)) {
        shown.aspectRatio = width / height;
        shown.windowHeight = height;
    }
    try {
        const BcfLimits limits;
        // Given `shown` and not `view`, so that the camera is computed for the proportions of the
        // picture that goes with it.
        JsonReading reading{shown, limits, {}};
        *viewpoint = ReadViewpoint(AsObject(root, "the viewpoint"), reading, "viewpoint");
        // ReadViewpoint lets a missing camera pass, but a view taken from the host must have one;
        // without this test an empty viewpoint would be handed on as valid.
        if (viewpoint->camera.kind == BcfCameraKind::None)
            Fail("viewpoint", "has no camera");
        // The text of the current view may come without an id, while topics and their comments
        // refer to viewpoints by guid. The new one is in lower case, like the guids that Lower
        // produces.
        if (viewpoint->guid.IsEmpty())
            viewpoint->guid = GS::Guid::Generate().ToUniString().ToLowerCase();
        if (!snapshot.empty()) {
            // Checked by content again, since the picture came in as plain bytes. An unknown
            // format fails the whole viewpoint instead of being left out.
            const GS::UniString format = PictureFormat(snapshot);
            if (format.IsEmpty())
                Fail("the snapshot", "is neither a PNG nor a JPEG picture");
            viewpoint->snapshot = BcfSnapshot{format, snapshot};
        }
        return true;
    } catch (const BcfFormatError& failure) {
        *error = GS::UniString(failure.what());
    } catch (const GS::Exception& failure) {
        *error = GS::UniString("the viewpoint cannot be read: ") + failure.GetMessage();
    }
    *viewpoint = BcfViewpoint();
    return false;
}
