// What the emulator exchanges through IFC files, in plain types of its own: the project's name and
// identity, and each product with its GlobalId, IFC entity, name, axis-aligned box, plan outline
// and property sets. Also the mapping between the host's element types and IFC entities, and the
// IFC value types of properties.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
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

// A point of a plan, in metres.
struct Point2D {
    double x = 0.0;
    double y = 0.0;
};

// The kinds of IFC property the library writes.
enum class PropertyKind { SingleValue, ListValue, BoundedValue, EnumeratedValue };

// A property's value as an IFC value type holds it: the type's name as IFC spells it ("IfcLabel",
// "IfcLengthMeasure", ...) and the value in that type's form (TypedPropertyValue makes one).
struct PropertyValue {
    std::string type;
    std::variant<std::string, double, std::int64_t, bool> value;  // text (UTF-8), real, integer, boolean
};

struct Property {
    std::string name;  // UTF-8
    PropertyKind kind = PropertyKind::SingleValue;
    PropertyValue value;  // the nominal value; of a list its one item, of a bounded value its set point
};

struct PropertySet {
    std::string name;  // UTF-8
    std::vector<Property> properties;
};

struct Product {
    std::string globalId;    // the 22-character IFC GlobalId text
    std::string entity;      // the IFC entity in its schema spelling, e.g. "IfcWall"
    std::string name;        // UTF-8; empty when the product has none
    std::optional<Box> box;  // none: the product has no 3D information
    // The outline of the product's plan in the project's coordinates, not closed by repeating its
    // first point; empty: none (written, the box's rectangle). Within the box's footprint.
    std::vector<Point2D> footprint{};
    std::vector<PropertySet> propertySets{};  // written only; a read product has none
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

// A value given as text, integer, real or true/false in the form of the IFC value type `type`:
// text types (IfcLabel, IfcText, IfcIdentifier) take any value, as text; measures and IfcReal a
// finite number (a positive measure one above 0, a normalised ratio one from 0 to 1); IfcInteger
// and IfcCountMeasure a whole number; IfcBoolean and IfcLogical true or false. An empty `type`
// takes the value's own: IfcLabel, IfcInteger, IfcReal or IfcBoolean. False, with the reason in
// *why, for a type the library does not write or a value that does not fit it.
using GivenValue = std::variant<std::string, std::int64_t, double, bool>;
bool TypedPropertyValue(const std::string& type, const GivenValue& given, PropertyValue* value, std::string* why);

// True when `value` is in the form TypedPropertyValue gives for its type.
bool IsTypedPropertyValue(const PropertyValue& value);

}  // namespace Emulator::Ifc
