// The BCF model: an archive of topics with their comments and viewpoints, as read from BCF 3.0,
// 2.1 and 2.0 files and written as BCF 3.0. Plain values; texts as the files hold them, but GUIDs
// in lower case (BCF 3.0's form). Elements and attributes the model does not name are kept as
// they were read, so that writing the archive back loses nothing.
#pragma once

#include "APIdefs.hpp"
#include "GSRoot.hpp"

#include <optional>
#include <string>

// One element the model does not name, as XML text. `name` is its tag; `after` the BCF 3.0 element
// of the same parent it followed ("" when none), so that it goes back to the same place.
struct BcfKeptElement {
    GS::UniString name;
    GS::UniString after;
    GS::UniString xml;

    bool operator==(const BcfKeptElement& other) const
    {
        return name == other.name && after == other.after && xml == other.xml;
    }
};

// What one element held beyond the model: attributes in file order and child elements.
struct BcfKept {
    GS::Array<std::pair<GS::UniString, GS::UniString>> attributes;
    GS::Array<BcfKeptElement> elements;

    bool IsEmpty() const { return attributes.IsEmpty() && elements.IsEmpty(); }
};

// A file of the archive that the model does not read, kept byte for byte. `name` is relative to
// the archive's root or to the topic's folder.
struct BcfEntry {
    GS::UniString name;
    std::string bytes;
};

// A model component: its IFC GlobalId (may be empty in BCF 3.0) and the optional source ids.
struct BcfComponent {
    GS::UniString ifcGuid;
    GS::UniString originatingSystem;
    GS::UniString authoringToolId;
};

// One colour ("RRGGBB" or "AARRGGBB" hexadecimal, as BCF writes it) and the components it paints.
struct BcfColouring {
    GS::UniString colour;
    GS::Array<BcfComponent> components;
};

// How the viewer should set up what is not a component of the model lists.
struct BcfViewSetupHints {
    bool spacesVisible = false;
    bool spaceBoundariesVisible = false;
    bool openingsVisible = false;
};

// A clipping plane: BCF hides the side its direction points to.
struct BcfClippingPlane {
    API_Coord3D location{};
    API_Coord3D direction{};
};

struct BcfLine {
    API_Coord3D start{};
    API_Coord3D end{};
};

// A picture placed in the model; `reference` names a file of the topic's folder or a URL.
struct BcfBitmap {
    GS::UniString format;  // "png" or "jpg"
    GS::UniString reference;
    API_Coord3D location{};
    API_Coord3D normal{};
    API_Coord3D up{};
    double height = 0.0;
};

enum class BcfCameraKind { None, Perspective, Orthogonal };

// The camera as the file gives it, in model units (metres). `fieldOfView` is BCF's, in degrees:
// vertical in BCF 3.0, the whole angle of the view in BCF 2.x; `viewToWorldScale` is the view's
// visible height. BCF 2.x has no aspect ratio.
struct BcfCamera {
    BcfCameraKind kind = BcfCameraKind::None;
    API_Coord3D viewPoint{};
    API_Coord3D direction{};
    API_Coord3D up{};
    double fieldOfView = 0.0;
    double viewToWorldScale = 0.0;
    std::optional<double> aspectRatio;
};

struct BcfSnapshot {
    GS::UniString format;  // "png" or "jpg", from the picture's own bytes
    std::string bytes;
};

struct BcfViewpoint {
    GS::UniString guid;
    std::optional<Int32> index;
    BcfCamera camera;
    GS::Array<BcfComponent> selection;
    bool defaultVisibility = true;
    GS::Array<BcfComponent> exceptions;
    std::optional<BcfViewSetupHints> viewSetupHints;
    GS::Array<BcfColouring> colouring;
    GS::Array<BcfClippingPlane> clippingPlanes;
    GS::Array<BcfLine> lines;
    GS::Array<BcfBitmap> bitmaps;
    std::optional<BcfSnapshot> snapshot;
    BcfKept kept;            // of VisualizationInfo
    BcfKept componentsKept;  // of its Components
    BcfKept referenceKept;   // of the markup's ViewPoint element
};

struct BcfComment {
    GS::UniString guid;
    GS::UniString date;
    GS::UniString author;
    GS::UniString text;
    GS::UniString viewpointGuid;
    GS::UniString modifiedDate;
    GS::UniString modifiedAuthor;
    BcfKept kept;
};

// A model file the topic is about (the markup's header).
struct BcfFileReference {
    GS::UniString ifcProject;
    GS::UniString ifcSpatialStructureElement;
    std::optional<bool> isExternal;
    GS::UniString filename;
    GS::UniString date;
    GS::UniString reference;
};

// A document of the archive (by its GUID) or outside it (by URL).
struct BcfDocumentReference {
    GS::UniString guid;
    GS::UniString documentGuid;
    GS::UniString url;
    GS::UniString description;
};

struct BcfTopic {
    GS::UniString guid;
    GS::UniString serverAssignedId;
    GS::UniString topicType;
    GS::UniString topicStatus;
    GS::Array<GS::UniString> referenceLinks;
    GS::UniString title;
    GS::UniString priority;
    std::optional<Int32> index;
    GS::Array<GS::UniString> labels;
    GS::UniString creationDate;
    GS::UniString creationAuthor;
    GS::UniString modifiedDate;
    GS::UniString modifiedAuthor;
    GS::UniString dueDate;
    GS::UniString assignedTo;
    GS::UniString stage;
    GS::UniString description;
    GS::Array<BcfDocumentReference> documentReferences;
    GS::Array<GS::UniString> relatedTopics;
    GS::Array<BcfFileReference> files;
    GS::Array<BcfComment> comments;
    GS::Array<BcfViewpoint> viewpoints;
    GS::Array<BcfEntry> otherFiles;  // of the topic's folder, beside markup, viewpoints and snapshots
    BcfKept markupKept;              // of its Markup element
    BcfKept headerKept;              // of the markup's Header
    BcfKept topicKept;
};

// The values a project allows (extensions.xml).
struct BcfExtensions {
    GS::Array<GS::UniString> topicTypes;
    GS::Array<GS::UniString> topicStatuses;
    GS::Array<GS::UniString> priorities;
    GS::Array<GS::UniString> topicLabels;
    GS::Array<GS::UniString> users;
    GS::Array<GS::UniString> snippetTypes;
    GS::Array<GS::UniString> stages;
};

struct BcfProject {
    GS::UniString projectId;
    GS::UniString name;
};

struct BcfArchive {
    GS::UniString version;  // as read: "3.0", "2.1" or "2.0"; the writer writes "3.0"
    std::optional<BcfProject> project;
    std::optional<BcfExtensions> extensions;
    GS::Array<BcfTopic> topics;
    GS::Array<BcfEntry> otherFiles;  // of the archive's root and its other folders
};
