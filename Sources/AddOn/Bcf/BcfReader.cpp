// The BCF reader: the zip's entries sorted into the archive's files and the topics' folders, each
// XML file read into the model with what the model does not name kept. BCF 2.x layouts (comments
// and viewpoints beside the topic, lists without their wrapping element, view setup hints beside
// the visibility, 2.0's per-component flags) are read into the same model as BCF 3.0's.
#include "Bcf/BcfReader.hpp"

#include "Bcf/BcfXml.hpp"
#include "Bcf/BcfZip.hpp"

#include <map>
#include <set>

namespace {

using xercesc::DOMElement;

// Compared byte for byte with what follows the first slash of an entry's name, so the case counts:
// an entry "x/Markup.bcf" opens no topic.
const char* const MarkupName = "markup.bcf";

// The slot lists name the children of each element in BCF 3.0's terms. The callback given to
// ReadChildren answers with a name from the matching list, also for a BCF 2.x element spelled
// otherwise, or with nullptr for a child the model has no field for. At namespace scope the arrays
// behind these lists live as long as the program, so the lists can be handed on freely.
std::initializer_list<const char*> MarkupSlots = {"Header", "Topic"};
std::initializer_list<const char*> HeaderSlots = {"Files"};
// BimSnippet has a slot but no branch in ReadTopicElement, so it takes the nullptr path like an
// element the model does not name. A new branch there must return a name from this list.
std::initializer_list<const char*> TopicSlots = {
    "ReferenceLinks", "Title",        "Priority",           "Index",         "Labels",     "CreationDate",
    "CreationAuthor", "ModifiedDate", "ModifiedAuthor",     "DueDate",       "AssignedTo", "Stage",
    "Description",    "BimSnippet",   "DocumentReferences", "RelatedTopics", "Comments",   "Viewpoints"};
std::initializer_list<const char*> CommentSlots = {"Date",      "Author",       "Comment",
                                                   "Viewpoint", "ModifiedDate", "ModifiedAuthor"};
std::initializer_list<const char*> ViewPointSlots = {"Viewpoint", "Snapshot", "Index"};
std::initializer_list<const char*> VisualizationSlots = {"Components", "OrthogonalCamera", "PerspectiveCamera",
                                                         "Lines",      "ClippingPlanes",   "Bitmaps"};
std::initializer_list<const char*> ComponentsSlots = {"Selection", "Visibility", "Coloring"};

// Used on the GUIDs of topics, comments, viewpoints and documents, so that a reference matches its
// target even when the file writes the two in different case.
GS::UniString Lower(const GS::UniString& text)
{
    return text.ToLowerCase();
}

std::string Utf8(const GS::UniString& text)
{
    return text.ToUtf8();
}

// Reads one XML file of the archive; `file` names it in every message.
class FileReader {
public:
    FileReader(const std::string& file) : file(file) {}

    // Throws rather than returns, so the checks below need no path for a bad value. ReadBcfArchive
    // and ReadVisualizationInfoText catch the exception and turn its text into their error
    // message.
    [[noreturn]] void Fail(const std::string& what) const { throw BcfFormatError(file + ": " + what); }

    // A missing element and a text that is no number end in the same failure; there is no default.
    // Callers for which the element is optional test for it first, as ReadCamera does with
    // AspectRatio.
    double Number(const DOMElement* parent, const char* name, const std::string& where) const
    {
        const DOMElement* element = FirstChild(parent, name);
        double value = 0.0;
        if (element == nullptr || !ParseNumber(TextOf(element), &value))
            Fail(where + "/" + name + " is missing or no finite number");
        return value;
    }

    // Builds the path into the message: a bad Y of a perspective camera's position is reported as
    // "PerspectiveCamera/CameraViewPoint/Y is missing or no finite number", after the file's name.
    // Braces evaluate from left to right, so the first bad coordinate is the one named.
    API_Coord3D Vector(const DOMElement* parent, const char* name, const std::string& where) const
    {
        const DOMElement* element = FirstChild(parent, name);
        if (element == nullptr)
            Fail(where + "/" + name + " is missing");
        const std::string path = where + "/" + name;
        return {Number(element, "X", path), Number(element, "Y", path), Number(element, "Z", path)};
    }

    // Takes the element itself, not a parent and a name as Number does, because its callers are
    // inside a ReadChildren callback and already hold the matched child.
    Int32 Integer(const DOMElement* element, const std::string& where) const
    {
        Int32 value = 0;
        if (!ParseInteger(TextOf(element), &value))
            Fail(where + " is no integer");
        return value;
    }

    // `absent` stands in for a missing attribute only. An attribute that is there but does not
    // parse fails the read instead of falling back to it.
    bool Boolean(const DOMElement* element, const char* attribute, bool absent) const
    {
        GS::UniString text;
        if (!GetAttributeText(element, attribute, &text))
            return absent;
        bool value = absent;
        if (!ParseBoolean(text, &value))
            Fail(Utf8(NameOf(element)) + "/@" + attribute + " is no boolean");
        return value;
    }

    // A missing attribute and an empty one both come back as an empty text, so a caller that
    // requires a value tests for emptiness, as ReadTopicElement does for the topic's Guid.
    GS::UniString Attribute(const DOMElement* element, const char* name) const
    {
        GS::UniString value;
        GetAttributeText(element, name, &value);
        return value;
    }

private:
    std::string file;
};

BcfComponent ReadComponent(const DOMElement* element)
{
    BcfComponent component;
    // Kept in the case the file has, unlike the other GUIDs: an IFC GlobalId uses upper and lower
    // case letters as different digits, so lowering it would name another element.
    GetAttributeText(element, "IfcGuid", &component.ifcGuid);
    component.originatingSystem = TextOf(FirstChild(element, "OriginatingSystem"));
    component.authoringToolId = TextOf(FirstChild(element, "AuthoringToolId"));
    return component;
}

// Works on whichever element holds the Component children directly: Selection, Exceptions, a
// Components wrapper or a BCF 2.1 Color. Children of another name are passed over and are not
// added to the kept XML.
GS::Array<BcfComponent> ReadComponentList(const DOMElement* list)
{
    GS::Array<BcfComponent> components;
    for (const DOMElement* child : ChildElements(list)) {
        if (HasName(child, "Component"))
            components.Push(ReadComponent(child));
    }
    return components;
}

// The three flags are false when their attributes are missing. Both places where the hints can
// stand, inside Visibility or beside it, are read through this function.
BcfViewSetupHints ReadHints(const FileReader& reader, const DOMElement* element)
{
    BcfViewSetupHints hints;
    hints.spacesVisible = reader.Boolean(element, "SpacesVisible", false);
    hints.spaceBoundariesVisible = reader.Boolean(element, "SpaceBoundariesVisible", false);
    hints.openingsVisible = reader.Boolean(element, "OpeningsVisible", false);
    return hints;
}

void ReadComponents(const FileReader& reader, const DOMElement* components, BcfViewpoint* viewpoint)
{
    // The list names the attributes that are read into fields and so need no keeping. None is read
    // from Components itself, hence the empty list.
    KeepAttributes(components, {}, &viewpoint->componentsKept);
    ReadChildren(components, ComponentsSlots, &viewpoint->componentsKept, [&](const DOMElement* child) -> const char* {
        if (HasName(child, "Selection")) {
            // Appended, not assigned, so that components flagged in the BCF 2.0 way and those of a
            // Selection element end up in one list.
            viewpoint->selection.Append(ReadComponentList(child));
            return "Selection";
        }
        if (HasName(child, "Visibility")) {
            // BCF's default for the attribute; an absent Visibility element shows everything.
            viewpoint->defaultVisibility = reader.Boolean(child, "DefaultVisibility", false);
            if (const DOMElement* hints = FirstChild(child, "ViewSetupHints"))
                viewpoint->viewSetupHints = ReadHints(reader, hints);
            // The exceptions are relative to DefaultVisibility: with false they are the components
            // shown, with true the ones hidden. The two values have to be changed together.
            viewpoint->exceptions.Append(ReadComponentList(FirstChild(child, "Exceptions")));
            return "Visibility";
        }
        if (HasName(child, "ViewSetupHints")) {  // BCF 2.1: beside the visibility
            viewpoint->viewSetupHints = ReadHints(reader, child);
            // Answers with the Visibility slot because BCF 3.0 has the hints inside that element;
            // ComponentsSlots has no entry for them.
            return "Visibility";
        }
        if (HasName(child, "Coloring")) {
            for (const DOMElement* color : ChildElements(child)) {
                if (!HasName(color, "Color"))
                    continue;
                BcfColouring colouring;
                colouring.colour = reader.Attribute(color, "Color");
                // BCF 3.0 wraps the components, BCF 2.1 lists them directly.
                const DOMElement* wrapped = FirstChild(color, "Components");
                // With a wrapper its children are the components; without one the Color element's
                // own children are. Passing `color` in both cases would find no components in a
                // BCF 3.0 file, since the wrapper is not named Component.
                colouring.components = ReadComponentList(wrapped != nullptr ? wrapped : color);
                viewpoint->colouring.Push(colouring);
            }
            return "Coloring";
        }
        if (HasName(child, "Component")) {  // BCF 2.0: flags on each component
            // One element can feed three lists. With Selected="true", Visible="false" and a Color
            // it is added to the selection, to the exceptions and to a colour group; with no flags
            // at all it is added to none of them.
            const BcfComponent component = ReadComponent(child);
            if (reader.Boolean(child, "Selected", false))
                viewpoint->selection.Push(component);
            // A hidden component counts as an exception because BCF 2.0 has no Visibility element
            // here, and without one everything is shown by default.
            if (!reader.Boolean(child, "Visible", true))
                viewpoint->exceptions.Push(component);
            GS::UniString colour;
            if (GetAttributeText(child, "Color", &colour) && !colour.IsEmpty()) {
                // BCF 2.0 puts the colour on the component, while the model lists components under
                // a colour. Three components coloured red, blue and red in the file's spelling
                // thus give two groups, the red one holding the first and the third.
                auto same = std::find_if(viewpoint->colouring.begin(), viewpoint->colouring.end(),
                                         [&](const BcfColouring& c) { return c.colour == colour; });
                if (same == viewpoint->colouring.end())
                    viewpoint->colouring.Push({colour, {component}});
                else
                    same->components.Push(component);
            }
            return "Selection";
        }
        return nullptr;
    });
}

// Fills the viewpoint's single camera. If a file has both camera elements, the later one sets the
// kind and overwrites the position, direction and up vector, so `kind` must be consulted before
// fieldOfView or viewToWorldScale is used.
void ReadCamera(const FileReader& reader, const DOMElement* element, BcfCameraKind kind, BcfCamera* camera)
{
    const std::string where = Utf8(NameOf(element));
    camera->kind = kind;
    camera->viewPoint = reader.Vector(element, "CameraViewPoint", where);
    camera->direction = reader.Vector(element, "CameraDirection", where);
    camera->up = reader.Vector(element, "CameraUpVector", where);
    if (kind == BcfCameraKind::Perspective) {
        camera->fieldOfView = reader.Number(element, "FieldOfView", where);
        // Both ends are excluded: 60 passes, 0 and 180 fail. The test is written as the negation
        // of the valid range, so a value that compares false with everything would fail too.
        if (!(camera->fieldOfView > 0.0 && camera->fieldOfView < 180.0))
            reader.Fail(where + "/FieldOfView is no angle between 0 and 180 degrees");
    } else {
        camera->viewToWorldScale = reader.Number(element, "ViewToWorldScale", where);
    }
    // The element is optional, and without it aspectRatio stays unset, which is different from a
    // ratio of 0: that one is refused below.
    if (FirstChild(element, "AspectRatio") != nullptr) {
        camera->aspectRatio = reader.Number(element, "AspectRatio", where);
        if (!(*camera->aspectRatio > 0.0))
            reader.Fail(where + "/AspectRatio is not positive");
    }
}

BcfBitmap ReadBitmap(const FileReader& reader, const DOMElement* element)
{
    BcfBitmap bitmap;
    // BCF 3.0 names the format Format, BCF 2.1 Bitmap, in capitals.
    const DOMElement* format = FirstChild(element, "Format");
    // Lowered so that "PNG" becomes "png", the spelling PictureFormat gives for snapshots.
    bitmap.format = Lower(TextOf(format != nullptr ? format : FirstChild(element, "Bitmap")));
    // Only the name is read. The picture's entry is not looked up or marked as used, so
    // ArchiveReader::Read later hands its bytes over with the topic's other files.
    bitmap.reference = TextOf(FirstChild(element, "Reference"));
    bitmap.location = reader.Vector(element, "Location", "Bitmap");
    bitmap.normal = reader.Vector(element, "Normal", "Bitmap");
    bitmap.up = reader.Vector(element, "Up", "Bitmap");
    bitmap.height = reader.Number(element, "Height", "Bitmap");
    return bitmap;
}

// Adds to the viewpoint it is given and does not clear it, since ReadViewpoint has already set the
// GUID, the index and the kept reference XML from the markup. Serves archive entries and single
// texts alike.
void ReadVisualizationInfo(const BcfXmlDocument& document, BcfViewpoint* viewpoint)
{
    const FileReader reader(document.Name());
    const DOMElement* root = document.Root();
    if (!HasName(root, "VisualizationInfo"))
        reader.Fail("the root element is not VisualizationInfo");
    // Guid is left out of the kept attributes though it is not read here. For an archive the
    // markup's GUID stands; ReadVisualizationInfoText, which has no markup, takes it from this
    // root beforehand.
    KeepAttributes(root, {"Guid"}, &viewpoint->kept);
    // Each branch fills its part of the viewpoint and names the slot it belongs to. A malformed
    // number in any of them throws, which ends the whole read and not just that child.
    ReadChildren(root, VisualizationSlots, &viewpoint->kept, [&](const DOMElement* child) -> const char* {
        if (HasName(child, "Components")) {
            ReadComponents(reader, child, viewpoint);
            return "Components";
        }
        if (HasName(child, "PerspectiveCamera")) {
            ReadCamera(reader, child, BcfCameraKind::Perspective, &viewpoint->camera);
            return "PerspectiveCamera";
        }
        if (HasName(child, "OrthogonalCamera")) {
            ReadCamera(reader, child, BcfCameraKind::Orthogonal, &viewpoint->camera);
            return "OrthogonalCamera";
        }
        if (HasName(child, "Lines")) {
            for (const DOMElement* line : ChildElements(child)) {
                // Both points are required once a Line is present; an element of another name
                // inside the list is skipped.
                if (HasName(line, "Line"))
                    viewpoint->lines.Push(
                        {reader.Vector(line, "StartPoint", "Line"), reader.Vector(line, "EndPoint", "Line")});
            }
            return "Lines";
        }
        if (HasName(child, "ClippingPlanes")) {
            for (const DOMElement* plane : ChildElements(child)) {
                if (HasName(plane, "ClippingPlane"))
                    viewpoint->clippingPlanes.Push({reader.Vector(plane, "Location", "ClippingPlane"),
                                                    reader.Vector(plane, "Direction", "ClippingPlane")});
            }
            return "ClippingPlanes";
        }
        if (HasName(child, "Bitmaps")) {
            for (const DOMElement* bitmap : ChildElements(child)) {
                if (HasName(bitmap, "Bitmap"))
                    viewpoint->bitmaps.Push(ReadBitmap(reader, bitmap));
            }
            return "Bitmaps";
        }
        if (HasName(child, "Bitmap")) {  // BCF 2.1: without the wrapping list
            viewpoint->bitmaps.Push(ReadBitmap(reader, child));
            return "Bitmaps";
        }
        return nullptr;
    });
}

// Reads the archive's entries: the files of the root, the topics' folders, what is left.
class ArchiveReader {
public:
    // The entries are taken by value so that their bytes can be moved into the map without a
    // second copy. `limits` is held by reference and has to outlive the reader.
    ArchiveReader(std::vector<BcfZipEntry> entries, const BcfLimits& limits) : limits(limits)
    {
        for (BcfZipEntry& entry : entries) {
            // The map sorts by name, so the archive's own order, which decides the order of the
            // topics, has to be recorded separately.
            order.push_back(entry.name);
            files.emplace(entry.name, std::move(entry.bytes));
        }
    }

    // The order of the steps matters. The version comes first, so an archive that is no BCF is
    // refused before anything else is parsed. The topics come before the last loop, because
    // ReadTopic fills `used` and `topicFolders`, and that loop relies on both to tell what is left
    // over and whose it is.
    void Read(BcfArchive* archive)
    {
        archive->version = ReadVersion();
        if (const std::string* bytes = Find("project.bcfp"))
            archive->project = ReadProject(*bytes);
        // Marked whether or not the entry exists, which does no harm: the set is consulted only
        // for names that are in `order`.
        used.insert("project.bcfp");
        if (const std::string* bytes = Find("extensions.xml"))
            archive->extensions = ReadExtensions(*bytes);
        used.insert("extensions.xml");
        // Topics in the order their markup comes in the archive.
        for (const std::string& name : order) {
            const std::size_t slash = name.find('/');
            // Only a markup directly inside a top-level folder counts. "a/markup.bcf" opens topic
            // folder "a"; for "a/b/markup.bcf" the rest after the first slash is "b/markup.bcf",
            // which does not match, so it is treated as a leftover file.
            if (slash != std::string::npos && name.substr(slash + 1) == MarkupName)
                archive->topics.Push(ReadTopic(name.substr(0, slash)));
        }
        for (const std::string& name : order) {
            if (used.count(name) != 0)
                continue;
            const std::size_t slash = name.find('/');
            // Leftovers are sorted by their first folder. With a topic in "a", "a/docs/plan.pdf"
            // goes to that topic as "docs/plan.pdf", relative to its folder. "documents/plan.pdf",
            // with no markup in "documents", goes to the archive's own list under its full name.
            const std::string folder = slash == std::string::npos ? std::string() : name.substr(0, slash);
            auto topic = topicFolders.find(folder);
            if (topic != topicFolders.end())
                archive->topics[topic->second].otherFiles.Push({GS::UniString(name.substr(slash + 1)), files[name]});
            else
                archive->otherFiles.Push({GS::UniString(name), files[name]});
        }
    }

private:
    // Gives a pointer into the map, or nullptr when there is no such entry. Unlike files[name] it
    // adds nothing, and the pointer stays valid because the map's entries are not removed.
    const std::string* Find(const std::string& name) const
    {
        auto it = files.find(name);
        return it == files.end() ? nullptr : &it->second;
    }

    // The version is checked and stored, but the rest of the reader does not branch on it: every
    // layout is recognised by its element names. Accepting a further version therefore takes more
    // than a new entry in the list below.
    GS::UniString ReadVersion()
    {
        const std::string* bytes = Find("bcf.version");
        if (bytes == nullptr)
            throw BcfFormatError("the archive has no bcf.version: it is no BCF archive");
        used.insert("bcf.version");
        const BcfXmlDocument document(fileReader, *bytes, "bcf.version", limits);
        GS::UniString version;
        if (!HasName(document.Root(), "Version") || !GetAttributeText(document.Root(), "VersionId", &version))
            throw BcfFormatError("bcf.version: no Version element with a VersionId");
        // Compared as exact text, so "3" or "2.1.0" is refused. The message below repeats the
        // accepted versions and must be kept in step with this list.
        for (const char* known : {"3.0", "2.1", "2.0"}) {
            if (version == known)
                return version;
        }
        throw BcfFormatError("bcf.version: BCF version \"" + Utf8(version) + "\" is not read (3.0, 2.1 and 2.0 are)");
    }

    // Answers nullopt both when there is no Project element and when it has neither an id nor a
    // name, so a project in the model has at least one of the two.
    std::optional<BcfProject> ReadProject(const std::string& bytes)
    {
        const BcfXmlDocument document(fileReader, bytes, "project.bcfp", limits);
        // BCF 3.0 calls the root ProjectInfo, BCF 2.x ProjectExtension.
        const DOMElement* project = FirstChild(document.Root(), "Project");
        if (project == nullptr)
            return std::nullopt;
        BcfProject read;
        GetAttributeText(project, "ProjectId", &read.projectId);
        read.name = TextOf(FirstChild(project, "Name"));
        if (read.projectId.IsEmpty() && read.name.IsEmpty())
            return std::nullopt;
        return read;
    }

    BcfExtensions ReadExtensions(const std::string& bytes)
    {
        const BcfXmlDocument document(fileReader, bytes, "extensions.xml", limits);
        if (!HasName(document.Root(), "Extensions"))
            throw BcfFormatError("extensions.xml: the root element is not Extensions");
        BcfExtensions extensions;
        // Pairs the name of an item with the list it goes to. The pointers refer to the local
        // `extensions`, so the table is of use only inside this call.
        const std::pair<const char*, GS::Array<GS::UniString>*> lists[] = {
            {"TopicType", &extensions.topicTypes}, {"TopicStatus", &extensions.topicStatuses},
            {"Priority", &extensions.priorities},  {"TopicLabel", &extensions.topicLabels},
            {"User", &extensions.users},           {"SnippetType", &extensions.snippetTypes},
            {"Stage", &extensions.stages}};
        // Goes two levels down and decides by the item's name alone: in TopicTypes/TopicType the
        // outer name is not looked at. Items with a name outside the table are dropped.
        for (const DOMElement* list : ChildElements(document.Root())) {
            for (const DOMElement* item : ChildElements(list)) {
                for (const auto& [name, values] : lists) {
                    if (HasName(item, name))
                        values->Push(TextOf(item));
                }
            }
        }
        return extensions;
    }

    // Works in two passes. The markup is read first, and viewpoints are only noted as elements;
    // then the file of each one is read. The noted pointers lead into `document`, so it must stay
    // alive until the last loop is done. Nothing but the presence of a Topic with a Guid is
    // demanded of the markup's content.
    BcfTopic ReadTopic(const std::string& folder)
    {
        const std::string markupName = folder + "/" + MarkupName;
        used.insert(markupName);
        // The lookup finds an existing entry, because Read derives the folder from a name in
        // `order`.
        const BcfXmlDocument document(markupReader, files[markupName], markupName, limits);
        const FileReader reader(markupName);
        const DOMElement* root = document.Root();
        if (!HasName(root, "Markup"))
            reader.Fail("the root element is not Markup");
        BcfTopic topic;
        GS::Array<BcfComment> besideComments;
        GS::Array<const DOMElement*> besideViewpoints;
        GS::Array<const DOMElement*> viewpointElements;
        bool hasTopic = false;
        KeepAttributes(root, {}, &topic.markupKept);
        ReadChildren(root, MarkupSlots, &topic.markupKept, [&](const DOMElement* child) -> const char* {
            if (HasName(child, "Header")) {
                ReadHeader(child, &topic);
                return "Header";
            }
            if (HasName(child, "Topic")) {
                ReadTopicElement(reader, child, &topic, &viewpointElements);
                hasTopic = true;
                return "Topic";
            }
            // BCF 2.x: comments and viewpoints follow the topic.
            if (HasName(child, "Comment")) {
                // Held back until the markup is through, so that comments inside the Topic element
                // come first wherever the others stand.
                besideComments.Push(ReadComment(child));
                return "Topic";
            }
            if (HasName(child, "Viewpoints")) {
                // In BCF 2.x each Viewpoints element beside the topic is itself one viewpoint,
                // with its own Guid. In BCF 3.0 the element of that name is inside Topic and wraps
                // ViewPoint elements. So the child itself is noted here, while ReadTopicElement
                // notes the children.
                besideViewpoints.Push(child);
                return "Topic";
            }
            return nullptr;
        });
        if (!hasTopic)
            reader.Fail("there is no Topic element");
        topic.comments.Append(besideComments);
        viewpointElements.Append(besideViewpoints);
        for (const DOMElement* element : viewpointElements)
            topic.viewpoints.Push(ReadViewpoint(reader, folder, element));
        // The index is the number of topics read so far, which is the position Read's Push gives
        // this topic right after the return. The first folder gets 0, the second 1. Pushing topics
        // in another order, or skipping one after this line, would send leftover files to the
        // wrong topic.
        topicFolders.emplace(folder, UIndex(topicFolders.size()));
        return topic;
    }

    void ReadHeader(const DOMElement* header, BcfTopic* topic) const
    {
        // Shared by the two layouts below, so a file reference is read alike with and without the
        // Files wrapper.
        auto readFile = [&](const DOMElement* element) {
            BcfFileReference file;
            GetAttributeText(element, "IfcProject", &file.ifcProject);
            GetAttributeText(element, "IfcSpatialStructureElement", &file.ifcSpatialStructureElement);
            GS::UniString external;
            // BCF 2.1 spells the attribute with a small letter.
            if (GetAttributeText(element, "IsExternal", &external) ||
                GetAttributeText(element, "isExternal", &external)) {
                bool value = true;
                // More lenient than FileReader::Boolean: a text that is no boolean leaves the
                // record's default in place and does not fail the archive.
                if (ParseBoolean(external, &value))
                    file.isExternal = value;
            }
            file.filename = TextOf(FirstChild(element, "Filename"));
            file.date = TextOf(FirstChild(element, "Date"));
            file.reference = TextOf(FirstChild(element, "Reference"));
            topic->files.Push(file);
        };
        KeepAttributes(header, {}, &topic->headerKept);
        ReadChildren(header, HeaderSlots, &topic->headerKept, [&](const DOMElement* child) -> const char* {
            if (HasName(child, "Files")) {
                for (const DOMElement* file : ChildElements(child)) {
                    if (HasName(file, "File"))
                        readFile(file);
                }
                return "Files";
            }
            if (HasName(child, "File")) {  // BCF 2.x: without the wrapping list
                readFile(child);
                return "Files";
            }
            return nullptr;
        });
    }

    // Viewpoints are handed back as elements and not read here, since reading them needs the
    // topic's folder and marks entries as used, which this const method cannot do.
    void ReadTopicElement(const FileReader& reader, const DOMElement* element, BcfTopic* topic,
                          GS::Array<const DOMElement*>* viewpoints) const
    {
        topic->guid = Lower(reader.Attribute(element, "Guid"));
        // The one attribute that must be there. A missing title or date, by contrast, simply
        // leaves its field empty.
        if (topic->guid.IsEmpty())
            reader.Fail("the Topic has no Guid");
        topic->serverAssignedId = reader.Attribute(element, "ServerAssignedId");
        topic->topicType = reader.Attribute(element, "TopicType");
        topic->topicStatus = reader.Attribute(element, "TopicStatus");
        // Has to list exactly the attributes read above: one that is missing here would be both in
        // its field and among the kept XML.
        KeepAttributes(element, {"Guid", "ServerAssignedId", "TopicType", "TopicStatus"}, &topic->topicKept);

        // Children that are plain text, each with its field. Dates are stored as the file writes
        // them, without being parsed. If an element is repeated, the last one stands.
        const std::pair<const char*, GS::UniString*> texts[] = {{"Title", &topic->title},
                                                                {"Priority", &topic->priority},
                                                                {"CreationDate", &topic->creationDate},
                                                                {"CreationAuthor", &topic->creationAuthor},
                                                                {"ModifiedDate", &topic->modifiedDate},
                                                                {"ModifiedAuthor", &topic->modifiedAuthor},
                                                                {"DueDate", &topic->dueDate},
                                                                {"AssignedTo", &topic->assignedTo},
                                                                {"Stage", &topic->stage},
                                                                {"Description", &topic->description}};
        ReadChildren(element, TopicSlots, &topic->topicKept, [&](const DOMElement* child) -> const char* {
            for (const auto& [name, text] : texts) {
                if (HasName(child, name)) {
                    *text = TextOf(child);
                    // The pointer is to a string literal from the table, so it stays valid after
                    // the callback returns.
                    return name;
                }
            }
            if (HasName(child, "Index")) {
                topic->index = reader.Integer(child, "Topic/Index");
                return "Index";
            }
            if (HasName(child, "ReferenceLinks")) {
                for (const DOMElement* link : ChildElements(child)) {
                    if (HasName(link, "ReferenceLink"))
                        topic->referenceLinks.Push(TextOf(link));
                }
                return "ReferenceLinks";
            }
            if (HasName(child, "ReferenceLink")) {  // BCF 2.1: one element per link
                topic->referenceLinks.Push(TextOf(child));
                return "ReferenceLinks";
            }
            if (HasName(child, "Labels")) {
                // BCF 3.0 lists Label elements, BCF 2.1 has one Labels element per label.
                const std::vector<const DOMElement*> labels = ChildElements(child);
                // In BCF 2.1 <Labels>Fire</Labels> is one label, taken from the text. In BCF 3.0
                // the text belongs to the Label children, which the loop reads. An empty element
                // has neither and adds nothing, so no blank label appears.
                if (labels.empty() && !TextOf(child).IsEmpty())
                    topic->labels.Push(TextOf(child));
                for (const DOMElement* label : labels) {
                    if (HasName(label, "Label"))
                        topic->labels.Push(TextOf(label));
                }
                return "Labels";
            }
            if (HasName(child, "DocumentReferences")) {
                for (const DOMElement* reference : ChildElements(child)) {
                    if (HasName(reference, "DocumentReference"))
                        topic->documentReferences.Push(ReadDocumentReference(reader, reference));
                }
                return "DocumentReferences";
            }
            if (HasName(child, "DocumentReference")) {  // BCF 2.1
                topic->documentReferences.Push(ReadDocumentReference(reader, child));
                return "DocumentReferences";
            }
            if (HasName(child, "RelatedTopics")) {
                for (const DOMElement* related : ChildElements(child)) {
                    // Lowered like the topic's own GUID, so that the two can be compared directly.
                    if (HasName(related, "RelatedTopic"))
                        topic->relatedTopics.Push(Lower(reader.Attribute(related, "Guid")));
                }
                return "RelatedTopics";
            }
            if (HasName(child, "RelatedTopic")) {  // BCF 2.1
                topic->relatedTopics.Push(Lower(reader.Attribute(child, "Guid")));
                return "RelatedTopics";
            }
            if (HasName(child, "Comments")) {
                for (const DOMElement* comment : ChildElements(child)) {
                    if (HasName(comment, "Comment"))
                        topic->comments.Push(ReadComment(comment));
                }
                return "Comments";
            }
            if (HasName(child, "Viewpoints")) {
                for (const DOMElement* viewpoint : ChildElements(child)) {
                    if (HasName(viewpoint, "ViewPoint"))
                        viewpoints->Push(viewpoint);
                }
                return "Viewpoints";
            }
            return nullptr;
        });
    }

    BcfDocumentReference ReadDocumentReference(const FileReader& reader, const DOMElement* element) const
    {
        BcfDocumentReference reference;
        // No GUID is demanded here; a reference without one is read with an empty text.
        reference.guid = Lower(reader.Attribute(element, "Guid"));
        reference.documentGuid = Lower(TextOf(FirstChild(element, "DocumentGuid")));
        reference.url = TextOf(FirstChild(element, "Url"));
        // BCF 2.1 names the document by a path or URL; BCF 3.0 keeps such a reference as a URL.
        if (reference.url.IsEmpty())
            reference.url = TextOf(FirstChild(element, "ReferencedDocument"));
        reference.description = TextOf(FirstChild(element, "Description"));
        return reference;
    }

    // The element and its text child are both called Comment. The table below matches the
    // children, so the text comes from the inner one.
    BcfComment ReadComment(const DOMElement* element) const
    {
        BcfComment comment;
        GetAttributeText(element, "Guid", &comment.guid);
        comment.guid = Lower(comment.guid);
        KeepAttributes(element, {"Guid"}, &comment.kept);
        const std::pair<const char*, GS::UniString*> texts[] = {{"Date", &comment.date},
                                                                {"Author", &comment.author},
                                                                {"Comment", &comment.text},
                                                                {"ModifiedDate", &comment.modifiedDate},
                                                                {"ModifiedAuthor", &comment.modifiedAuthor}};
        ReadChildren(element, CommentSlots, &comment.kept, [&](const DOMElement* child) -> const char* {
            for (const auto& [name, text] : texts) {
                if (HasName(child, name)) {
                    *text = TextOf(child);
                    return name;
                }
            }
            if (HasName(child, "Viewpoint")) {
                // Only the GUID is stored. Whether the topic has such a viewpoint is not checked,
                // as the viewpoints are read after the comments.
                GetAttributeText(child, "Guid", &comment.viewpointGuid);
                comment.viewpointGuid = Lower(comment.viewpointGuid);
                return "Viewpoint";
            }
            // BCF 2.0 names the comment's topic, which is the markup's own.
            if (HasName(child, "Topic"))
                return "Comment";
            return nullptr;
        });
        return comment;
    }

    // First reads what the markup says about the viewpoint, then the two files it names. Not
    // const, because each file found is marked as used and so kept out of the leftovers.
    BcfViewpoint ReadViewpoint(const FileReader& reader, const std::string& folder, const DOMElement* element)
    {
        BcfViewpoint viewpoint;
        viewpoint.guid = Lower(reader.Attribute(element, "Guid"));
        GS::UniString viewpointFile;
        GS::UniString snapshotFile;
        KeepAttributes(element, {"Guid"}, &viewpoint.referenceKept);
        ReadChildren(element, ViewPointSlots, &viewpoint.referenceKept, [&](const DOMElement* child) -> const char* {
            if (HasName(child, "Viewpoint")) {
                viewpointFile = TextOf(child);
                return "Viewpoint";
            }
            if (HasName(child, "Snapshot")) {
                snapshotFile = TextOf(child);
                return "Snapshot";
            }
            if (HasName(child, "Index")) {
                viewpoint.index = reader.Integer(child, "ViewPoint/Index");
                return "Index";
            }
            return nullptr;
        });
        // A viewpoint that names no file is accepted and may consist of a snapshot alone. One that
        // names a file the archive lacks fails the read.
        if (!viewpointFile.IsEmpty()) {
            const std::string name = InFolder(reader, folder, viewpointFile);
            const std::string* bytes = Find(name);
            if (bytes == nullptr)
                reader.Fail("the viewpoint file \"" + Utf8(viewpointFile) + "\" is not in the archive");
            used.insert(name);
            // The temporary document lasts until the end of this statement, so `fileReader` is
            // free again for the next viewpoint.
            ReadVisualizationInfo(BcfXmlDocument(fileReader, *bytes, name, limits), &viewpoint);
        }
        if (!snapshotFile.IsEmpty()) {
            const std::string name = InFolder(reader, folder, snapshotFile);
            // A snapshot missing from the archive is tolerated, unlike a missing viewpoint file:
            // the viewpoint just has none. One that is present must be a picture of a known kind.
            if (const std::string* bytes = Find(name)) {
                const GS::UniString format = PictureFormat(*bytes);
                if (format.IsEmpty())
                    reader.Fail("the snapshot \"" + Utf8(snapshotFile) + "\" is neither a PNG nor a JPEG picture");
                // The format comes from the bytes and not from the file name, so a JPEG named
                // "snapshot.png" is stored as "jpg".
                viewpoint.snapshot = BcfSnapshot{format, *bytes};
                used.insert(name);
            }
        }
        return viewpoint;
    }

    // The entry of a file the markup names in its topic's folder.
    std::string InFolder(const FileReader& reader, const std::string& folder, const GS::UniString& file) const
    {
        // The joined name has at least the slash in it, so back() has a character to read. A name
        // that ends in a slash stands for a folder, not a file, and is refused as well.
        const std::string name = folder + "/" + Utf8(file);
        if (!IsSafeEntryName(name) || name.back() == '/')
            reader.Fail("the file name \"" + Utf8(file) + "\" leaves the topic's folder");
        return name;
    }

    const BcfLimits& limits;
    // A markup's document lives while its viewpoints' files are read with the other reader.
    GSXML::DOMReader markupReader;
    // Used for one document after another: the version, project, extensions and viewpoint files.
    // Each document is gone before the next is parsed.
    GSXML::DOMReader fileReader;
    // Entry names in the archive's order; `files` has the bytes under the same names.
    std::vector<std::string> order;
    std::map<std::string, std::string> files;
    // Names of entries already read into the model. A method that reads a further file must add
    // its name, or the file will turn up among the leftovers too.
    std::set<std::string> used;
    // From a topic's folder to its index in the archive's topics.
    std::map<std::string, UIndex> topicFolders;
};

}  // namespace

GS::UniString PictureFormat(const std::string& bytes)
{
    // Looks at the leading bytes only, not at whether the picture is complete. The comparison
    // takes the signature as a zero-terminated text, which works because it contains no zero byte.
    if (bytes.size() >= 8 && bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0)
        return "png";
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xff\xd8\xff") == 0)
        return "jpg";
    // The empty text means neither kind; ReadViewpoint turns it into a failure.
    return GS::UniString();
}

bool ReadVisualizationInfoText(const std::string& xml, const BcfLimits& limits, BcfViewpoint* viewpoint,
                               GS::UniString* error)
{
    *viewpoint = BcfViewpoint();
    // This text has not come through ReadZipEntries, which is given the limits for an archive's
    // entries, so its size is checked here before parsing. Exactly maxEntryBytes is still
    // accepted.
    if (xml.size() > limits.maxEntryBytes) {
        *error = "the viewpoint has " + GS::UniString(std::to_string(xml.size())) + " bytes, more than the " +
                 GS::UniString(std::to_string(limits.maxEntryBytes)) + " that are read";
        return false;
    }
    try {
        GSXML::DOMReader reader;
        const BcfXmlDocument document(reader, xml, "the viewpoint", limits);
        // Read before the root's name is checked, which is harmless: if the root turns out to be
        // another element, the viewpoint is cleared again below.
        GetAttributeText(document.Root(), "Guid", &viewpoint->guid);
        viewpoint->guid = Lower(viewpoint->guid);
        ReadVisualizationInfo(document, viewpoint);
        return true;
    } catch (const BcfFormatError& failure) {
        *error = GS::UniString(failure.what());
    } catch (const std::bad_alloc&) {
        *error = "the viewpoint does not fit into memory";
    }
    *viewpoint = BcfViewpoint();
    // Both handlers arrive here. The viewpoint may have been filled in part when the exception
    // came, so it is emptied first and the caller gets a full result or an empty one.
    return false;
}

bool ReadBcfArchive(const std::string& bytes, const BcfLimits& limits, BcfArchive* archive, GS::UniString* error)
{
    *archive = BcfArchive();
    std::vector<BcfZipEntry> entries;
    std::string zipError;
    // The archive has been cleared above, so a failure here leaves it empty as well.
    if (!ReadZipEntries(bytes, limits, &entries, &zipError)) {
        *error = GS::UniString(zipError);
        return false;
    }
    try {
        // Fills `archive` directly, topic by topic, and throws at the first error. The reader is a
        // temporary that ends with this statement; what the model needs has been copied out of its
        // map by then.
        ArchiveReader(std::move(entries), limits).Read(archive);
        return true;
    } catch (const BcfFormatError& failure) {
        *error = GS::UniString(failure.what());
    } catch (const std::bad_alloc&) {
        *error = "the archive does not fit into memory";
    }
    *archive = BcfArchive();
    // Reached from both handlers, after the topics read before the failure have been discarded: a
    // single bad file means no archive at all.
    return false;
}
