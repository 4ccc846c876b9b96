// The project model: elements and the project, project files, the generator of large projects and
// the IFC GlobalId codec.
#pragma once

#include "APIdefs.hpp"

#include <string>
#include <unordered_map>
#include <vector>

namespace Emulator {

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
};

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

struct Project {
    GS::UniString name = "Untitled";
    bool untitled = true;
    std::vector<Element> elements;              // in the host's order
    std::vector<PropertyGroup> propertyGroups;  // in the host's order
    IO::Location location;                      // the file it was read from, empty for a new project
    std::string ifcProjectGlobalId;             // the IfcProject's GlobalId when opened from an IFC file

    const Element* Find(const API_Guid& guid) const;
    Element* Find(const API_Guid& guid);

    // Find's index from GUID to position; checked against `elements` on every use and rebuilt
    // when stale, so code may change `elements` freely.
    mutable std::unordered_map<API_Guid, std::size_t> findIndex;
};

// Project file: {"name": text, "untitled": bool, "elements": [{"guid": "8-4-4-4-12",
// "type": text, "id": text, "externalIfcGuid": 22 characters (optional), "box": [xMin, yMin,
// zMin, xMax, yMax, zMax] (optional: no 3D information), "shownIn3D": bool (optional, true)}],
// "propertyGroups" (optional): [{"guid": "8-4-4-4-12", "name": text, "type": "static", "dynamic"
// or "custom", "definitions": [{"guid": "8-4-4-4-12", "name": text}]}]}.
// Errors are reported in *error.
bool ReadProjectFile(const std::string& path, Project* project, std::string* error);
bool ParseProjectText(const std::string& text, Project* project, std::string* error);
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
