// What the emulator exchanges through IFC files, in plain types of its own: the project's name and
// identity, and each product with its GlobalId, IFC entity, name and axis-aligned box. Also the
// mapping between the host's element types and IFC entities.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace Emulator::Ifc {

// An axis-aligned box in metres, in the project's coordinates.
struct Box {
    double xMin = 0.0;
    double yMin = 0.0;
    double zMin = 0.0;
    double xMax = 0.0;
    double yMax = 0.0;
    double zMax = 0.0;
};

struct Product {
    std::string globalId;    // the 22-character IFC GlobalId text
    std::string entity;      // the IFC entity in its schema spelling, e.g. "IfcWall"
    std::string name;        // UTF-8; empty when the product has none
    std::optional<Box> box;  // none: the product has no 3D information
    // Read files: the storey it is contained in (directly, through a space, or as a part of a
    // product that is), a position in Model::storeys; none when it is in none.
    std::optional<std::size_t> storey = std::nullopt;
};

// A building storey of a read file: its name and the height of its placement, in metres.
struct Storey {
    std::string name;  // UTF-8
    double elevation = 0.0;
};

struct Model {
    std::string projectName;      // UTF-8
    std::string projectGlobalId;  // the IfcProject's GlobalId; empty when writing: one is derived from the name
    std::vector<Product> products;
    std::vector<Storey> storeys;  // read files: from the lowest, their elevations rising
};

// The IFC4 entity written for a host element type ("Wall", "Slab", ..., the project file's type
// names); the empty text for a type the host does not have.
std::string EntityForElementType(const std::string& elementType);

// The host element type an IFC entity becomes when a file is opened. Case-insensitive, and
// subtypes count: "IfcWallStandardCase" is a "Wall". Every other element is an "Object".
std::string ElementTypeForEntity(const std::string& entity);

// True for 22 characters of 0-9, A-Z, a-z, "_" and "$" whose first is at most "3" (the first
// digit holds only the two bits above the other 21 digits' 126).
bool IsGlobalId(const std::string& text);

}  // namespace Emulator::Ifc
