// The project model: elements and the project, project files, the generator of large projects and
// the IFC GlobalId codec.
#pragma once

#include "APIdefs.hpp"
#include "Project/PublisherSets.hpp"

#include <cstdint>
#include <optional>
#include <map>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

namespace Emulator {

// A value of a project property that an element carries, as the project file gives it: a text
// (UTF-8), an integer, a real number or true/false.
using PropertyValue = std::variant<std::string, std::int64_t, double, bool>;

// One element of the project.
struct Element {
    API_Guid guid;
    API_ElemTypeID type = API_WallID;
    std::string typeName = "Wall";  // as written in the project file
    GS::UniString id;               // the element's ID (information) text
    API_Guid externalIfcId;         // null when the element has none; the own IFC id is `guid`
    bool has3D = true;              // false: the element has no 3D information
    API_Box3D box;
    bool shownIn3D = true;
    // A polygon element's outline (slabs, roofs and zones), its points in order, the last joined
    // to the first without being repeated. Empty: the box's footprint rectangle (PolygonOf).
    std::vector<API_Coord> polygon;
    // The values of the project's properties (by property definition GUID) that the element has.
    std::map<API_Guid, PropertyValue> properties;
    // The element's home storey, a position in the project's storeys; none (or one the project
    // does not have): the storey its height puts it on (HomeStorey).
    std::optional<Int32> storey = std::nullopt;
};

// A storey: its name and the height of its floor level in metres.
struct Storey {
    GS::UniString name;
    double level = 0.0;
};

// The line of the project's section, in plan: the section looks to the left of the way from
// `start` to `end`.
struct SectionMarker {
    API_Coord start;
    API_Coord end;
};

// True for the element types the host gives a polygon: slabs, roofs and zones.
bool HasPolygon(API_ElemTypeID type);
// The element's polygon: its own, else the footprint rectangle of its box (counter-clockwise from
// the box's minimum corner); empty for an element of another type, or without a box that has a
// footprint.
std::vector<API_Coord> PolygonOf(const Element& element);
// Why `points` is no polygon the host keeps (fewer than 3 points, a point that is not finite, a
// point repeated at once or at the end, no area); empty when it is one.
std::string PolygonFault(const std::vector<API_Coord>& points);

// A property of the project that elements can carry, and the group it belongs to.
struct PropertyDefinition {
    API_Guid guid;
    GS::UniString name;
};

struct PropertyGroup {
    API_Guid guid;
    API_PropertyGroupType type = API_PropertyCustomGroupType;
    GS::UniString name;
    std::vector<PropertyDefinition> definitions;  // in the host's order
};

// The project's elements in the host's order: a vector that notes every change, so that the
// lookups by GUID and by IFC identifier know when to index again. Everything reached through a
// non-const member counts as a change; reading through const members does not.
class ElementList {
public:
    using iterator = std::vector<Element>::iterator;
    using const_iterator = std::vector<Element>::const_iterator;

    ElementList() = default;
    // A list of these elements, and the elements as a plain vector (a copy to keep, or to compare).
    ElementList(std::vector<Element> elements);
    operator const std::vector<Element>&() const { return items; }
    ElementList(const ElementList& other) = default;  // the same elements: the same stamp
    ElementList(ElementList&& other) noexcept;
    ElementList& operator=(const ElementList& other);
    ElementList& operator=(ElementList&& other) noexcept;

    std::size_t size() const { return items.size(); }
    bool empty() const { return items.empty(); }
    const Element& operator[](std::size_t index) const { return items[index]; }
    Element& operator[](std::size_t index) { return Changed()[index]; }
    const_iterator begin() const { return items.begin(); }
    const_iterator end() const { return items.end(); }
    iterator begin() { return Changed().begin(); }
    iterator end() { return Changed().end(); }
    const Element& back() const { return items.back(); }
    Element& back() { return Changed().back(); }
    void push_back(Element element) { Changed().push_back(std::move(element)); }
    void resize(std::size_t count) { Changed().resize(count); }
    void reserve(std::size_t count) { items.reserve(count); }
    void clear() { Changed().clear(); }
    iterator insert(const_iterator at, Element element) { return Changed().insert(at, std::move(element)); }
    iterator erase(const_iterator at) { return Changed().erase(at); }

    ElementList& operator=(std::vector<Element> elements);

    // A change that keeps every element's GUID and external IFC identifier (its 3D visibility, its
    // box, its ID text) keeps the lookups too: `change` receives the elements to change in place.
    template <typename Change>
    void ChangeKeepingIdentity(Change change)
    {
        ++revision;
        change(items);
    }

    // Unique to one state of one list: changes and assignments take a new one.
    std::uint64_t Stamp() const { return stamp; }
    // Counts every change and assignment, also those that keep identity: what the host tells as
    // a change of the project's database (Host::EditProject).
    std::uint64_t Revision() const { return revision; }

private:
    std::vector<Element>& Changed();

    std::vector<Element> items;
    std::uint64_t stamp = 0;  // 0: the empty list as made
    std::uint64_t revision = 0;
};

struct Project {
    GS::UniString name = "Untitled";
    bool untitled = true;
    ElementList elements;                       // in the host's order
    std::vector<PropertyGroup> propertyGroups;  // in the host's order
    IO::Location location;                      // the file it was read from, empty for a new project
    std::string ifcProjectGlobalId;             // the IfcProject's GlobalId when opened from an IFC file
    // The storeys from the lowest, their levels rising; none: the host's one storey (StoreysOf).
    std::vector<Storey> storeys;
    std::optional<Int32> currentStorey;    // the storey the floor plan shows on opening; none: InitialStorey
    std::optional<SectionMarker> section;  // none: the section cuts through the model's middle
    // When opened from an IFC file: its entities that could not be read and were passed over,
    // each named with its line ("#35 at line 42: ...").
    std::vector<std::string> ifcPassedOver;

    // The element of that GUID (the first, should several share it), in constant time once the
    // list is indexed.
    const Element* Find(const API_Guid& guid) const;
    // The same, for changing it: the next lookup indexes the list again.
    Element* Find(const API_Guid& guid);
    // The positions in `elements`, in the host's order, of the elements whose own GUID or external
    // IFC identifier is `ifcId`; empty when none.
    const std::vector<std::size_t>& FindByIfcIdentifier(const API_Guid& ifcId) const;

    // How often the lookups' indexes were built: once after each change of `elements` that a
    // lookup follows. Reads through const members build nothing, so a host operation that only
    // reads elements leaves this as it is (tests count it to keep the lookups cheap).
    std::uint64_t IndexBuilds() const { return indexes.builds; }

    // The lookups' indexes of `elements` as it was at `stamp`; built again at the first lookup
    // after the list changed.
    struct Indexes {
        bool built = false;
        std::uint64_t stamp = 0;
        std::uint64_t builds = 0;
        std::unordered_map<API_Guid, std::size_t> byGuid;
        std::unordered_map<API_Guid, std::vector<std::size_t>> byIfcIdentifier;
    };
    mutable Indexes indexes;

private:
    const Indexes& Indexed() const;
};

// The storeys a project has: its own, or the host's one storey, "Ground Floor" at level 0.
std::vector<Storey> StoreysOf(const Project& project);
// The storey the floor plan shows when the project opens: the file's "currentStorey", else the
// highest storey at or below level 0, else the lowest.
Int32 InitialStorey(const Project& project);
// The storey an element belongs to: its own when it names one of `storeys`, else the highest
// storey whose level is at or below the element's base (a slab's top: a floor slab lies under its
// storey's level), else the lowest.
Int32 HomeStorey(const std::vector<Storey>& storeys, const Element& element);

// Project file: {"name": text, "untitled": bool, "elements": [{"guid": "8-4-4-4-12",
// "type": text, "id": text, "externalIfcGuid": 22 characters (optional), "box": [xMin, yMin,
// zMin, xMax, yMax, zMax] (optional: no 3D information), "shownIn3D": bool (optional, true),
// "polygon": [[x, y], ...] (optional, slabs, roofs and zones with a box only: the outline, whose
// bounds are the box's footprint), "properties": {"8-4-4-4-12": text, number or bool} (optional,
// values of the project's property definitions),
// "storey": number (optional: a position in "storeys")}],
// "propertyGroups" (optional): [{"guid": "8-4-4-4-12", "name": text, "type": "static", "dynamic"
// or "custom", "definitions": [{"guid": "8-4-4-4-12", "name": text}]}],
// "storeys" (optional): [{"name": text, "level": number}] from the lowest, levels rising,
// "currentStorey" (optional): number, "section" (optional): {"start": [x, y], "end": [x, y]}}.
// Errors are reported in *error.
bool ReadProjectFile(const std::string& path, Project* project, std::string* error);
bool ParseProjectText(const std::string& text, Project* project, std::string* error);
// The same, with the navigator's publisher sets that the file keeps beside the elements (member
// "publisherSets", Project/PublisherSetsFile.hpp); `publisherSets` may be null.
bool ReadProjectFile(const std::string& path, Project* project, std::vector<PublisherSet>* publisherSets,
                     std::string* error);
bool ParseProjectText(const std::string& text, Project* project, std::vector<PublisherSet>* publisherSets,
                      std::string* error);
std::string WriteProjectText(const Project& project);
// The project file's name of an element type ("Wall", ...); "Object" for a type it has none for.
std::string ElementTypeName(API_ElemTypeID type);
// The element type of a project file's type name; false for a name it does not know.
bool ElementTypeFromName(const std::string& name, API_ElemTypeID* type);

// A deterministic project of `count` elements on a grid (for benchmarks and large tests).
Project GenerateProject(std::size_t count, unsigned seed = 1);

// The standard 22-character IFC GlobalId text of a GUID and back.
std::string IfcGuidFromGuid(const API_Guid& guid);
// False for texts that are not 22 characters of 0-9A-Za-z_$ or whose first character is above "3".
bool GuidFromIfcGuid(const std::string& text, API_Guid* guid);

}  // namespace Emulator
