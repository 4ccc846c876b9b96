// The BCF 3.0 writer: each file as text in the schemas' element order, every value checked
// against what the schemas allow before it is written, the kept elements put back in place.
#include "Bcf/BcfWriter.hpp"

#include "Bcf/BcfReader.hpp"
#include "Bcf/BcfXml.hpp"
#include "Bcf/BcfZip.hpp"

#include <cmath>
#include <regex>
#include <set>

namespace {

// Turns a BcfArchive into the bytes of a BCF 3.0 zip, or one viewpoint or topic into its XML text.
// ArchiveEntries builds the list of files, calling MarkupText, VisualizationInfo and
// ExtensionsText for the XML, and WriteBcfArchive holds that list against the limits before and
// after zipping it. Element functions append to one XmlWriter in document order, so the order of
// calls is the order in the file. A value that fails a check throws BcfFormatError through
// Require; the three public functions at the end catch it and return false with its message.
std::string Utf8(const GS::UniString& text)
{
    return text.ToUtf8();
}

// NonEmptyOrBlankString: white space alone counts as nothing.
bool IsBlank(const GS::UniString& text)
{
    // Only the four white space characters of XML count as blank, so a no-break space is content.
    // Empty text never enters the loop and is blank.
    for (char16_t c : text.ToUtf16()) {
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            return false;
    }
    return true;
}

// The one way a check fails here: the exception unwinds through all open elements, and the
// half-written XmlWriter is dropped with its text. The message is built by the caller even when
// the condition holds.
void Require(bool condition, const std::string& message)
{
    if (!condition)
        throw BcfFormatError(message);
}

void CheckGuid(const GS::UniString& guid, const std::string& what)
{
    // Compiled once, on the first call. regex_match must match the whole text, so the pattern
    // needs no anchors, and a GUID in upper case or in braces is refused.
    static const std::regex pattern("[a-f0-9]{8}-[a-f0-9]{4}-[a-f0-9]{4}-[a-f0-9]{4}-[a-f0-9]{12}");
    Require(std::regex_match(Utf8(guid), pattern),
            what + " \"" + Utf8(guid) + "\" is no GUID (8-4-4-4-12 hexadecimal digits, lower case)");
}

void CheckDate(const GS::UniString& date, const std::string& what)
{
    // Tests the shape of an XML dateTime: a day without a time fails, while fractions of a second
    // and the time zone may be absent. The year may have more than four digits or a leading minus.
    static const std::regex pattern(
        "-?[0-9]{4,}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}(\\.[0-9]+)?(Z|[+-][0-9]{2}:[0-9]{2})?");
    Require(std::regex_match(Utf8(date), pattern), what + " \"" + Utf8(date) + "\" is no XML date and time");
}

void CheckIfcGuid(const GS::UniString& guid, const std::string& what)
{
    // Exactly 22 characters, so empty text fails too. Callers for whom the id is optional test for
    // empty text before they call.
    static const std::regex pattern("[0-9A-Za-z_$]{22}");
    Require(std::regex_match(Utf8(guid), pattern),
            what + " \"" + Utf8(guid) + "\" is no IFC GlobalId (22 characters of 0-9, A-Z, a-z, _ and $)");
}

// XML text of NaN or infinity would be no usable coordinate, so one bad component refuses the
// whole vector.
void CheckFinite(const API_Coord3D& v, const std::string& what)
{
    Require(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z),
            what + " holds a number that is not finite");
}

const char* SnapshotExtension(const BcfSnapshot& snapshot)
{
    return snapshot.format == "jpg" ? ".jpg" : ".png";
}

GS::UniString ViewpointFileName(const BcfViewpoint& viewpoint)
{
    return viewpoint.guid + ".bcfv";
}

// Dereferences the optional snapshot, so callers test it first. The markup and the zip entry both
// take the name from here, which keeps the reference and the file in step.
GS::UniString SnapshotFileName(const BcfViewpoint& viewpoint)
{
    return viewpoint.guid + SnapshotExtension(*viewpoint.snapshot);
}

// Asked twice for each viewpoint: by the markup, to name a .bcfv file, and by ArchiveEntries, to
// write it. Both must get the same answer, or the markup would name a file that is not there. A
// viewpoint with just a snapshot gives false and needs no camera; one with a selection but no
// camera gives true and is then refused by VisualizationInfo. What was kept from the markup's
// ViewPoint element does not count, as it goes back into the markup.
bool HasVisualization(const BcfViewpoint& viewpoint)
{
    return viewpoint.camera.kind != BcfCameraKind::None || !viewpoint.selection.IsEmpty() ||
           !viewpoint.exceptions.IsEmpty() || viewpoint.viewSetupHints || !viewpoint.colouring.IsEmpty() ||
           !viewpoint.clippingPlanes.IsEmpty() || !viewpoint.lines.IsEmpty() || !viewpoint.bitmaps.IsEmpty() ||
           !viewpoint.kept.IsEmpty() || !viewpoint.componentsKept.IsEmpty();
}

// An optional text element: written unless it is blank.
void Optional(XmlWriter& out, const char* name, const GS::UniString& text)
{
    if (!IsBlank(text))
        out.Leaf(name, text);
}

void Vector(XmlWriter& out, const char* name, const API_Coord3D& v)
{
    // The element's name doubles as the subject of the message, as in "CameraUpVector holds a
    // number that is not finite".
    CheckFinite(v, name);
    out.Open(name).EndStart().Number("X", v.x).Number("Y", v.y).Number("Z", v.z).Close(name);
}

// Writes a component list under the given element name. An empty list leaves the element out, or
// with `always` set writes it as an empty element.
void Components(XmlWriter& out, const char* name, const GS::Array<BcfComponent>& components, bool always)
{
    if (components.IsEmpty() && !always)
        return;
    out.Open(name).EndStart(components.IsEmpty());
    // EndStart(true) has already ended the element, so closing it again would break the nesting.
    if (components.IsEmpty())
        return;
    for (const BcfComponent& component : components) {
        out.Open("Component");
        // A component may go without an IFC GlobalId, but one that is given must be well formed.
        // Text of blanks is not empty here and fails the check.
        if (!component.ifcGuid.IsEmpty()) {
            CheckIfcGuid(component.ifcGuid, "the component");
            out.Attribute("IfcGuid", component.ifcGuid);
        }
        // With neither source id the component is a single empty tag, and the loop moves on
        // without a Close. Otherwise the two ids become child elements.
        const bool empty = IsBlank(component.originatingSystem) && IsBlank(component.authoringToolId);
        out.EndStart(empty);
        if (empty)
            continue;
        Optional(out, "OriginatingSystem", component.originatingSystem);
        Optional(out, "AuthoringToolId", component.authoringToolId);
        out.Close("Component");
    }
    out.Close(name);
}

void Camera(XmlWriter& out, const BcfCamera& camera)
{
    // Anything but Perspective is written as an orthogonal camera. VisualizationInfo has refused
    // the kind None before it comes here.
    const bool perspective = camera.kind == BcfCameraKind::Perspective;
    const char* name = perspective ? "PerspectiveCamera" : "OrthogonalCamera";
    out.Open(name).EndStart();
    Vector(out, "CameraViewPoint", camera.viewPoint);
    Vector(out, "CameraDirection", camera.direction);
    Vector(out, "CameraUpVector", camera.up);
    if (perspective) {
        // Both bounds are excluded: 60 passes, 0 and 180 do not. NaN fails as well, since each
        // comparison with it is false.
        Require(camera.fieldOfView > 0.0 && camera.fieldOfView < 180.0,
                "the field of view " + NumberText(camera.fieldOfView) + " is no angle between 0 and 180 degrees");
        out.Number("FieldOfView", camera.fieldOfView);
    } else {
        out.Number("ViewToWorldScale", camera.viewToWorldScale);
    }
    // BCF 2.x has none and is read as a square view.
    const double aspectRatio = camera.aspectRatio.value_or(1.0);
    // With the fallback of 1.0 the view is as wide as it is high, and the field of view goes out
    // unchanged. Zero, negative numbers and NaN are refused.
    Require(aspectRatio > 0.0, "the aspect ratio " + NumberText(aspectRatio) + " is not positive");
    out.Number("AspectRatio", aspectRatio).Close(name);
}

void VisualizationInfo(XmlWriter& out, const BcfViewpoint& viewpoint)
{
    // The GUID is checked first because the next message and the Guid attribute both use it.
    CheckGuid(viewpoint.guid, "the viewpoint's GUID");
    Require(viewpoint.camera.kind != BcfCameraKind::None,
            "the viewpoint " + Utf8(viewpoint.guid) + " has no camera, which BCF 3.0 requires");
    out.Open("VisualizationInfo").Attribute("Guid", viewpoint.guid).Attributes(viewpoint.kept).EndStart();
    // Children is given the slots in the schema's order and calls back with a slot's name; the
    // callback writes that element or nothing. Kept elements find their place among these slots,
    // so a slot must stay in the list even when the model has nothing for it.
    out.Children(
        viewpoint.kept, {"Components", "OrthogonalCamera", "PerspectiveCamera", "Lines", "ClippingPlanes", "Bitmaps"},
        [&](const char* slot) {
            // The slot arrives as a C string; as std::string it is compared by its text and not by
            // its address.
            const std::string name = slot;
            if (name == "Components") {
                // Written without a condition, because Visibility inside it states the default
                // visibility of each viewpoint. Selection and Coloring are left out when they are
                // empty.
                out.Open("Components").Attributes(viewpoint.componentsKept).EndStart();
                out.Children(viewpoint.componentsKept, {"Selection", "Visibility", "Coloring"}, [&](const char* part) {
                    const std::string which = part;
                    if (which == "Selection") {
                        Components(out, "Selection", viewpoint.selection, false);
                    } else if (which == "Visibility") {
                        out.Open("Visibility")
                            .Attribute("DefaultVisibility", viewpoint.defaultVisibility ? "true" : "false")
                            .EndStart();
                        // Absent hints stay absent: writing three times "false" instead would turn
                        // "not stated" into a statement. The hints stand before Exceptions, as the
                        // schema orders them.
                        if (viewpoint.viewSetupHints) {
                            const BcfViewSetupHints& hints = *viewpoint.viewSetupHints;
                            out.Open("ViewSetupHints")
                                .Attribute("SpacesVisible", hints.spacesVisible ? "true" : "false")
                                .Attribute("SpaceBoundariesVisible", hints.spaceBoundariesVisible ? "true" : "false")
                                .Attribute("OpeningsVisible", hints.openingsVisible ? "true" : "false")
                                .EndStart(true);
                        }
                        // These are the components that depart from DefaultVisibility: hidden ones
                        // when it is true, shown ones when it is false.
                        Components(out, "Exceptions", viewpoint.exceptions, false);
                        out.Close("Visibility");
                    } else if (!viewpoint.colouring.IsEmpty()) {
                        // Selection and Visibility are handled above, so this branch can only be
                        // the Coloring slot.
                        out.Open("Coloring").EndStart();
                        for (const BcfColouring& colouring : viewpoint.colouring) {
                            // Six digits, or eight with the alpha value in front: "FF8000" and
                            // "80FF8000" pass, while "#FF8000" and seven digits do not. Both cases
                            // of letters are allowed, unlike in GUIDs.
                            static const std::regex colour("[0-9A-Fa-f]{6}([0-9A-Fa-f]{2})?");
                            Require(std::regex_match(Utf8(colouring.colour), colour),
                                    "the colour \"" + Utf8(colouring.colour) + "\" is not RRGGBB or AARRGGBB");
                            // A colour must have at least one component, so the Components element
                            // below is never empty.
                            Require(!colouring.components.IsEmpty(),
                                    "the colour " + Utf8(colouring.colour) + " paints no component");
                            out.Open("Color").Attribute("Color", colouring.colour).EndStart();
                            Components(out, "Components", colouring.components, true);
                            out.Close("Color");
                        }
                        out.Close("Coloring");
                    }
                });
                out.Close("Components");
            } else if ((name == "PerspectiveCamera") == (viewpoint.camera.kind == BcfCameraKind::Perspective) &&
                       (name == "PerspectiveCamera" || name == "OrthogonalCamera")) {
                // Reached once, in the slot that fits the camera's kind. For an orthogonal camera
                // the slot "PerspectiveCamera" gives true == false and is passed over, and
                // "OrthogonalCamera" gives false == false and is written. The slot "Lines" gives
                // false == false as well, which is why the condition also tests for the two camera
                // names.
                Camera(out, viewpoint.camera);
            } else if (name == "Lines" && !viewpoint.lines.IsEmpty()) {
                // An empty list writes no element at all, here and for the planes and bitmaps
                // below, instead of an empty container.
                out.Open("Lines").EndStart();
                for (const BcfLine& line : viewpoint.lines) {
                    out.Open("Line").EndStart();
                    Vector(out, "StartPoint", line.start);
                    Vector(out, "EndPoint", line.end);
                    out.Close("Line");
                }
                out.Close("Lines");
            } else if (name == "ClippingPlanes" && !viewpoint.clippingPlanes.IsEmpty()) {
                out.Open("ClippingPlanes").EndStart();
                for (const BcfClippingPlane& plane : viewpoint.clippingPlanes) {
                    out.Open("ClippingPlane").EndStart();
                    Vector(out, "Location", plane.location);
                    // The direction goes out as the model holds it, pointing to the side that is
                    // hidden, and is not normalised.
                    Vector(out, "Direction", plane.direction);
                    out.Close("ClippingPlane");
                }
                out.Close("ClippingPlanes");
            } else if (name == "Bitmaps" && !viewpoint.bitmaps.IsEmpty()) {
                out.Open("Bitmaps").EndStart();
                for (const BcfBitmap& bitmap : viewpoint.bitmaps) {
                    // The format is compared exactly, so "PNG" or "jpeg" refuses the viewpoint.
                    Require(bitmap.format == "png" || bitmap.format == "jpg",
                            "the bitmap format \"" + Utf8(bitmap.format) + "\" is neither png nor jpg");
                    Require(!IsBlank(bitmap.reference), "a bitmap has no reference");
                    out.Open("Bitmap").EndStart().Leaf("Format", bitmap.format).Leaf("Reference", bitmap.reference);
                    Vector(out, "Location", bitmap.location);
                    Vector(out, "Normal", bitmap.normal);
                    Vector(out, "Up", bitmap.up);
                    out.Number("Height", bitmap.height).Close("Bitmap");
                }
                out.Close("Bitmaps");
            }
        });
    out.Close("VisualizationInfo");
}

void Comment(XmlWriter& out, const BcfComment& comment)
{
    // Date, author and GUID are required of a comment, so they are checked before anything is
    // written. With the GUID known to be good, `which` can name the comment in the messages that
    // follow.
    CheckGuid(comment.guid, "the comment's GUID");
    const std::string which = "the comment " + Utf8(comment.guid);
    Require(!IsBlank(comment.author), which + " has no author");
    CheckDate(comment.date, which + "'s date");
    out.Open("Comment").Attribute("Guid", comment.guid).Attributes(comment.kept).EndStart();
    out.Children(comment.kept, {"Date", "Author", "Comment", "Viewpoint", "ModifiedDate", "ModifiedAuthor"},
                 [&](const char* slot) {
                     const std::string name = slot;
                     if (name == "Date") {
                         out.Leaf("Date", comment.date);
                     } else if (name == "Author") {
                         out.Leaf("Author", comment.author);
                     } else if (name == "Comment") {
                         // A comment may have no text, for example when it only points to a
                         // viewpoint; the element is then left out.
                         Optional(out, "Comment", comment.text);
                     } else if (name == "Viewpoint" && !comment.viewpointGuid.IsEmpty()) {
                         // Tests the form of the GUID. That the topic has a viewpoint with this
                         // GUID is for the caller to see to.
                         CheckGuid(comment.viewpointGuid, which + "'s viewpoint");
                         out.Open("Viewpoint").Attribute("Guid", comment.viewpointGuid).EndStart(true);
                     } else if (name == "ModifiedDate" && !IsBlank(comment.modifiedDate)) {
                         // An absent modification date is fine, but one that is present has to be
                         // a full date and time like the creation date.
                         CheckDate(comment.modifiedDate, which + "'s modification date");
                         out.Leaf("ModifiedDate", comment.modifiedDate);
                     } else if (name == "ModifiedAuthor") {
                         Optional(out, "ModifiedAuthor", comment.modifiedAuthor);
                     }
                 });
    out.Close("Comment");
}

void Header(XmlWriter& out, const BcfTopic& topic)
{
    // Without files the header is still needed when something was kept from it; only when both are
    // missing is it left out.
    if (topic.files.IsEmpty() && topic.headerKept.IsEmpty())
        return;
    out.Open("Header").Attributes(topic.headerKept).EndStart();
    out.Children(topic.headerKept, {"Files"}, [&](const char*) {
        // Leaves the callback and not Header, so the Header element is still closed below.
        if (topic.files.IsEmpty())
            return;
        out.Open("Files").EndStart();
        for (const BcfFileReference& file : topic.files) {
            out.Open("File");
            // All attributes have to be added before EndStart ends the start tag; the child
            // elements can only follow it.
            if (!file.ifcProject.IsEmpty()) {
                CheckIfcGuid(file.ifcProject, "the file's IfcProject");
                out.Attribute("IfcProject", file.ifcProject);
            }
            if (!file.ifcSpatialStructureElement.IsEmpty()) {
                CheckIfcGuid(file.ifcSpatialStructureElement, "the file's IfcSpatialStructureElement");
                out.Attribute("IfcSpatialStructureElement", file.ifcSpatialStructureElement);
            }
            // Tests whether the value is present, not whether it is true. An unstated IsExternal
            // stays unstated, and a stated false is written as "false".
            if (file.isExternal)
                out.Attribute("IsExternal", *file.isExternal ? "true" : "false");
            out.EndStart();
            Optional(out, "Filename", file.filename);
            if (!IsBlank(file.date)) {
                CheckDate(file.date, "the file's date");
                out.Leaf("Date", file.date);
            }
            Optional(out, "Reference", file.reference);
            out.Close("File");
        }
        out.Close("Files");
    });
    out.Close("Header");
}

void List(XmlWriter& out, const char* list, const char* item, const GS::Array<GS::UniString>& values)
{
    // A first pass looks for one value worth writing, so that a list of blanks writes no empty
    // container. {"", " "} writes nothing; {"A", ""} writes the list with the single item "A".
    bool any = false;
    for (const GS::UniString& value : values)
        any = any || !IsBlank(value);
    if (!any)
        return;
    out.Open(list).EndStart();
    for (const GS::UniString& value : values)
        Optional(out, item, value);
    out.Close(list);
}

void TopicElement(XmlWriter& out, const BcfTopic& topic)
{
    // The GUID is used here unchecked; MarkupText has checked it before it calls this function.
    const std::string which = "the topic " + Utf8(topic.guid);
    // BCF 3.0 requires these three and there is no fallback for them, unlike the topic type and
    // status below.
    Require(!IsBlank(topic.title), which + " has no title");
    Require(!IsBlank(topic.creationAuthor), which + " has no creation author");
    CheckDate(topic.creationDate, which + "'s creation date");
    out.Open("Topic").Attribute("Guid", topic.guid);
    if (!IsBlank(topic.serverAssignedId))
        out.Attribute("ServerAssignedId", topic.serverAssignedId);
    // A blank type or status is replaced while writing and the model stays as it was.
    // ExtensionsText makes the same replacement, so that its lists contain what the topics then
    // say.
    out.Attribute("TopicType", IsBlank(topic.topicType) ? GS::UniString(BcfMissingTopicType) : topic.topicType);
    out.Attribute("TopicStatus", IsBlank(topic.topicStatus) ? GS::UniString(BcfMissingTopicStatus) : topic.topicStatus);
    out.Attributes(topic.topicKept).EndStart();
    // Pairs each plain text element with its field, so that the callback can serve all of them in
    // one loop. The pointers refer to `topic`, which outlives the call.
    const std::pair<const char*, const GS::UniString*> texts[] = {{"Title", &topic.title},
                                                                  {"Priority", &topic.priority},
                                                                  {"CreationAuthor", &topic.creationAuthor},
                                                                  {"ModifiedAuthor", &topic.modifiedAuthor},
                                                                  {"AssignedTo", &topic.assignedTo},
                                                                  {"Stage", &topic.stage},
                                                                  {"Description", &topic.description}};
    // Dates have their own table because they are checked for their form before they are written.
    const std::pair<const char*, const GS::UniString*> dates[] = {
        {"CreationDate", &topic.creationDate}, {"ModifiedDate", &topic.modifiedDate}, {"DueDate", &topic.dueDate}};
    // The order of this list is the order of the elements in the file. "BimSnippet" has no branch
    // in the callback, since BcfTopic has no field for it and the callback writes nothing there.
    out.Children(topic.topicKept,
                 {"ReferenceLinks", "Title", "Priority", "Index", "Labels", "CreationDate", "CreationAuthor",
                  "ModifiedDate", "ModifiedAuthor", "DueDate", "AssignedTo", "Stage", "Description", "BimSnippet",
                  "DocumentReferences", "RelatedTopics", "Comments", "Viewpoints"},
                 [&](const char* slot) {
                     const std::string name = slot;
                     // At most one entry of the two tables matches a slot. The slots with
                     // structure match none and are left to the chain of branches further down.
                     for (const auto& [element, text] : texts) {
                         if (name == element)
                             Optional(out, element, *text);
                     }
                     for (const auto& [element, date] : dates) {
                         if (name == element && !IsBlank(*date)) {
                             CheckDate(*date, which + "'s " + element);
                             out.Leaf(element, *date);
                         }
                     }
                     if (name == "ReferenceLinks") {
                         List(out, "ReferenceLinks", "ReferenceLink", topic.referenceLinks);
                     } else if (name == "Index" && topic.index) {
                         // Presence decides, so an index of 0 is written too.
                         out.Leaf("Index", GS::ValueToUniString(Int64(*topic.index)));
                     } else if (name == "Labels") {
                         List(out, "Labels", "Label", topic.labels);
                     } else if (name == "DocumentReferences" && !topic.documentReferences.IsEmpty()) {
                         out.Open("DocumentReferences").EndStart();
                         for (const BcfDocumentReference& reference : topic.documentReferences) {
                             CheckGuid(reference.guid, "the document reference's GUID");
                             out.Open("DocumentReference").Attribute("Guid", reference.guid).EndStart();
                             // A reference names either a document of the archive or a URL, and
                             // the GUID takes precedence: the URL is written when there is no
                             // document GUID.
                             if (!reference.documentGuid.IsEmpty()) {
                                 CheckGuid(reference.documentGuid, "the referenced document's GUID");
                                 out.Leaf("DocumentGuid", reference.documentGuid);
                             } else {
                                 Optional(out, "Url", reference.url);
                             }
                             Optional(out, "Description", reference.description);
                             out.Close("DocumentReference");
                         }
                         out.Close("DocumentReferences");
                     } else if (name == "RelatedTopics" && !topic.relatedTopics.IsEmpty()) {
                         out.Open("RelatedTopics").EndStart();
                         for (const GS::UniString& related : topic.relatedTopics) {
                             // A topic that is not in this archive may be named as well; just the
                             // form is tested.
                             CheckGuid(related, "the related topic");
                             out.Open("RelatedTopic").Attribute("Guid", related).EndStart(true);
                         }
                         out.Close("RelatedTopics");
                     } else if (name == "Comments" && !topic.comments.IsEmpty()) {
                         out.Open("Comments").EndStart();
                         for (const BcfComment& comment : topic.comments)
                             Comment(out, comment);
                         out.Close("Comments");
                     } else if (name == "Viewpoints" && !topic.viewpoints.IsEmpty()) {
                         out.Open("Viewpoints").EndStart();
                         for (const BcfViewpoint& viewpoint : topic.viewpoints) {
                             // The GUID becomes part of file names, so it is checked here for each
                             // viewpoint. One with only a snapshot never reaches the check in
                             // VisualizationInfo.
                             CheckGuid(viewpoint.guid, "the viewpoint's GUID");
                             out.Open("ViewPoint")
                                 .Attribute("Guid", viewpoint.guid)
                                 .Attributes(viewpoint.referenceKept)
                                 .EndStart();
                             out.Children(viewpoint.referenceKept, {"Viewpoint", "Snapshot", "Index"},
                                          [&](const char* part) {
                                              const std::string what = part;
                                              // Each reference is written under the same condition
                                              // under which ArchiveEntries adds the file, with the
                                              // name from the same function. A viewpoint with
                                              // neither still gets its ViewPoint element.
                                              if (what == "Viewpoint" && HasVisualization(viewpoint))
                                                  out.Leaf("Viewpoint", ViewpointFileName(viewpoint));
                                              else if (what == "Snapshot" && viewpoint.snapshot)
                                                  out.Leaf("Snapshot", SnapshotFileName(viewpoint));
                                              else if (what == "Index" && viewpoint.index)
                                                  out.Leaf("Index", GS::ValueToUniString(Int64(*viewpoint.index)));
                                          });
                             out.Close("ViewPoint");
                         }
                         out.Close("Viewpoints");
                     }
                 });
    out.Close("Topic");
}

std::string MarkupText(const BcfTopic& topic)
{
    // Comes first since the GUID is the topic's folder name in the archive and stands in the
    // messages of TopicElement.
    CheckGuid(topic.guid, "the topic's GUID");
    XmlWriter out;
    out.Open("Markup").Attributes(topic.markupKept).EndStart();
    out.Children(topic.markupKept, {"Header", "Topic"}, [&](const char* slot) {
        if (std::string(slot) == "Header")
            Header(out, topic);
        else
            TopicElement(out, topic);
    });
    out.Close("Markup");
    return out.Text();
}

std::string ExtensionsText(const BcfArchive& archive)
{
    BcfExtensions extensions;
    if (archive.extensions) {
        // Lists that came with the archive are written as they are, without adding values that its
        // topics use beyond them.
        extensions = *archive.extensions;
    } else {
        // An archive of its own: the values its topics use.
        auto add = [](GS::Array<GS::UniString>* values, const GS::UniString& value) {
            // Keeps the order of first use and drops repeats and blanks. Two topics, one of type
            // "Clash" and one without a type, give "Clash" and "Issue".
            if (!IsBlank(value) && !values->Contains(value))
                values->Push(value);
        };
        for (const BcfTopic& topic : archive.topics) {
            add(&extensions.topicTypes,
                IsBlank(topic.topicType) ? GS::UniString(BcfMissingTopicType) : topic.topicType);
            add(&extensions.topicStatuses,
                IsBlank(topic.topicStatus) ? GS::UniString(BcfMissingTopicStatus) : topic.topicStatus);
            add(&extensions.priorities, topic.priority);
            for (const GS::UniString& label : topic.labels)
                add(&extensions.topicLabels, label);
            // Everyone named as author, modifier or assignee goes into the one list of users, for
            // topics here and for comments below.
            add(&extensions.users, topic.creationAuthor);
            add(&extensions.users, topic.modifiedAuthor);
            add(&extensions.users, topic.assignedTo);
            for (const BcfComment& comment : topic.comments) {
                add(&extensions.users, comment.author);
                add(&extensions.users, comment.modifiedAuthor);
            }
            add(&extensions.stages, topic.stage);
        }
    }
    XmlWriter out;
    out.Open("Extensions").EndStart();
    // List leaves out what is empty, so an archive without topics and without lists of its own
    // gives an Extensions element with no children. Snippet types appear only when they came with
    // the archive.
    List(out, "TopicTypes", "TopicType", extensions.topicTypes);
    List(out, "TopicStatuses", "TopicStatus", extensions.topicStatuses);
    List(out, "Priorities", "Priority", extensions.priorities);
    List(out, "TopicLabels", "TopicLabel", extensions.topicLabels);
    List(out, "Users", "User", extensions.users);
    List(out, "SnippetTypes", "SnippetType", extensions.snippetTypes);
    List(out, "Stages", "Stage", extensions.stages);
    out.Close("Extensions");
    return out.Text();
}

// Each file of the archive goes in through here, whether generated or kept from reading, so the
// checks on names hold for both. `bytes` is taken by value so that it can be moved into the entry.
void AddEntry(std::vector<BcfZipEntry>* entries, std::set<std::string>* names, const std::string& name,
              std::string bytes)
{
    // A name that ends in a slash would be a folder entry and is refused too.
    Require(IsSafeEntryName(name) && name.back() != '/', "the file name \"" + name + "\" leaves the archive's root");
    // insert reports false for a name already there. This catches a kept file called "markup.bcf"
    // in a topic's folder, or two viewpoints of one topic that share a GUID and both write a .bcfv
    // file.
    Require(names->insert(name).second, "the archive would hold two files named \"" + name + "\"");
    entries->push_back({name, std::move(bytes)});
}

std::vector<BcfZipEntry> ArchiveEntries(const BcfArchive& archive)
{
    std::vector<BcfZipEntry> entries;
    // Shared by all AddEntry calls of the archive, with names relative to its root.
    std::set<std::string> names;
    {
        XmlWriter version;
        version.Open("Version").Attribute("VersionId", "3.0").EndStart(true);
        AddEntry(&entries, &names, "bcf.version", version.Text());
    }
    // Written for every archive, since BCF 3.0 requires the file; where the model has no lists,
    // they are gathered from the topics.
    AddEntry(&entries, &names, "extensions.xml", ExtensionsText(archive));
    // The project file is built round its ProjectId, so it is left out when there is none.
    if (archive.project && !IsBlank(archive.project->projectId)) {
        XmlWriter project;
        project.Open("ProjectInfo")
            .EndStart()
            .Open("Project")
            .Attribute("ProjectId", archive.project->projectId)
            .EndStart();
        Optional(project, "Name", archive.project->name);
        project.Close("Project").Close("ProjectInfo");
        AddEntry(&entries, &names, "project.bcfp", project.Text());
    }
    // Folder names are stored with their slash at the end, in the form in which the last loop
    // looks them up.
    std::set<std::string> topicFolders;
    for (const BcfTopic& topic : archive.topics) {
        const std::string folder = Utf8(topic.guid) + "/";
        // Checked here so that the message speaks of the topics; otherwise the second markup.bcf
        // would be reported as a repeated file name.
        Require(topicFolders.insert(folder).second, "two topics have the GUID " + Utf8(topic.guid));
        // MarkupText runs before AddEntry does, so a bad GUID is reported as such and not as a bad
        // file name.
        AddEntry(&entries, &names, folder + "markup.bcf", MarkupText(topic));
        for (const BcfViewpoint& viewpoint : topic.viewpoints) {
            if (HasVisualization(viewpoint)) {
                XmlWriter out;
                VisualizationInfo(out, viewpoint);
                AddEntry(&entries, &names, folder + Utf8(ViewpointFileName(viewpoint)), out.Text());
            }
            if (viewpoint.snapshot) {
                // The file's extension comes from `format`, so the format found in the bytes must
                // agree: a snapshot marked "png" that holds a JPEG picture refuses the archive.
                Require(PictureFormat(viewpoint.snapshot->bytes) == viewpoint.snapshot->format,
                        "the snapshot of the viewpoint " + Utf8(viewpoint.guid) + " is no " +
                            Utf8(viewpoint.snapshot->format) + " picture");
                AddEntry(&entries, &names, folder + Utf8(SnapshotFileName(viewpoint)), viewpoint.snapshot->bytes);
            }
        }
        for (const BcfEntry& file : topic.otherFiles)
            AddEntry(&entries, &names, folder + Utf8(file.name), file.bytes);
    }
    for (const BcfEntry& file : archive.otherFiles) {
        const std::string name = Utf8(file.name);
        // Needs the complete set of topic folders, so it runs after the loop over the topics.
        // "documents/a.pdf" is looked up as "documents/"; a name without a slash lies in the root
        // and passes. Files of a topic's folder belong in that topic's own `otherFiles`.
        const std::size_t slash = name.find('/');
        Require(slash == std::string::npos || topicFolders.count(name.substr(0, slash + 1)) == 0,
                "the file \"" + name + "\" would lie in a topic's folder");
        AddEntry(&entries, &names, name, file.bytes);
    }
    return entries;
}

}  // namespace

// On success `bytes` holds the archive and `error` is left alone; on failure `bytes` is empty and
// `error` says why.
bool WriteBcfArchive(const BcfArchive& archive, const BcfLimits& limits, std::string* bytes, GS::UniString* error)
{
    try {
        const std::vector<BcfZipEntry> entries = ArchiveEntries(archive);
        // What the reader would refuse is not written.
        Require(entries.size() <= limits.maxEntries,
                "the archive would have more than " + std::to_string(limits.maxEntries) + " entries");
        // Each file can be within its own limit and the sum still too large: with the defaults,
        // nine files of 60 MiB make 540 MiB, more than the 512 allowed. Sizes are tested before
        // the zip is built, so an archive that is too large is refused early.
        UInt64 total = 0;
        for (const BcfZipEntry& entry : entries) {
            Require(entry.bytes.size() <= limits.maxEntryBytes, "the file \"" + entry.name +
                                                                    "\" would be larger than " +
                                                                    std::to_string(limits.maxEntryBytes) + " bytes");
            total += entry.bytes.size();
        }
        Require(total <= limits.maxTotalBytes,
                "the files would be larger than " + std::to_string(limits.maxTotalBytes) + " bytes together");
        std::string zipError;
        // A failure of the zip layer is thrown on, so that it takes the same way out as a failed
        // check.
        if (!WriteZipEntries(entries, bytes, &zipError))
            throw BcfFormatError(zipError);
        // The size of the archive is known only once it is built. By then `bytes` is filled, which
        // is why the way out below has to empty it.
        Require(bytes->size() <= limits.maxArchiveBytes,
                "the archive would be larger than " + std::to_string(limits.maxArchiveBytes) + " bytes");
        return true;
    } catch (const BcfFormatError& failure) {
        *error = GS::UniString(failure.what());
    } catch (const std::bad_alloc&) {
        *error = "the archive does not fit into memory";
    }
    bytes->clear();
    return false;
}

// Does not ask HasVisualization first, so a viewpoint that has just a snapshot is refused for its
// missing camera.
bool WriteVisualizationInfo(const BcfViewpoint& viewpoint, std::string* xml, GS::UniString* error)
{
    try {
        XmlWriter out;
        VisualizationInfo(out, viewpoint);
        *xml = out.Text();
        // `xml` is assigned after the whole text was built, so a refused viewpoint leaves it as it
        // was.
        return true;
    } catch (const BcfFormatError& failure) {
        *error = GS::UniString(failure.what());
    }
    return false;
}

// Applies the checks of the topic, its comments and its viewpoint references. Size limits,
// repeated file names and the snapshots' bytes are matters of the whole archive and are looked at
// by WriteBcfArchive.
bool WriteMarkup(const BcfTopic& topic, std::string* xml, GS::UniString* error)
{
    try {
        *xml = MarkupText(topic);
        return true;
    } catch (const BcfFormatError& failure) {
        *error = GS::UniString(failure.what());
    }
    return false;
}
