// The host's element types and their IFC entities, both ways, the form of a GlobalId, and the IFC
// value types of properties.
#include "IfcModel.hpp"

#include <cctype>
#include <cmath>
#include <sstream>

namespace Emulator::Ifc {

namespace {

// Answers two kinds of question from constant tables: which IFC entity goes with which element
// type, and how a property's value is held for its IFC value type. TypeEntities has one row per
// element type, while in ReadEntities several entities can share one. TypedPropertyValue finds the
// type's row, checks the given value against its form and range, and stores it in the variant
// member for that form; IsTypedPropertyValue tests a finished value against the same rows. The
// functions change no shared state, so they can be called in any order.
struct TypeEntity {
    const char* elementType;
    const char* entity;  // what the host writes for the type
};

// IFC4 entities: the host's objects are library parts of any kind, which IFC calls proxies; its
// zones are rooms, which IFC calls spaces.
constexpr TypeEntity TypeEntities[] = {
    {"Wall", "IfcWall"},
    {"Slab", "IfcSlab"},
    {"Column", "IfcColumn"},
    {"Beam", "IfcBeam"},
    {"Window", "IfcWindow"},
    {"Door", "IfcDoor"},
    {"Object", "IfcBuildingElementProxy"},
    {"Roof", "IfcRoof"},
    {"Zone", "IfcSpace"},
    {"Stair", "IfcStair"},
};

// Entities read as a type other than "Object": the written ones and their subtypes in IFC2x3 and
// IFC4. A flight is part of a stair.
constexpr TypeEntity ReadEntities[] = {
    {"Wall", "IfcWall"},
    {"Wall", "IfcWallStandardCase"},
    {"Wall", "IfcWallElementedCase"},
    {"Slab", "IfcSlab"},
    {"Slab", "IfcSlabStandardCase"},
    {"Slab", "IfcSlabElementedCase"},
    {"Column", "IfcColumn"},
    {"Column", "IfcColumnStandardCase"},
    {"Beam", "IfcBeam"},
    {"Beam", "IfcBeamStandardCase"},
    {"Window", "IfcWindow"},
    {"Window", "IfcWindowStandardCase"},
    {"Door", "IfcDoor"},
    {"Door", "IfcDoorStandardCase"},
    {"Roof", "IfcRoof"},
    {"Zone", "IfcSpace"},
    {"Stair", "IfcStair"},
    {"Stair", "IfcStairFlight"},
};

// Walks both texts until one ends or a character differs. The casts matter because std::tolower is
// undefined for a negative char, which a UTF-8 byte can be.
bool EqualIgnoringCase(const std::string& a, const char* b)
{
    std::size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    // Both texts must end together: "IfcWall" against "IfcWallStandardCase" leaves the loop at i =
    // 7 with b[7] = 'S', so a mere prefix does not match.
    return i == a.size() && b[i] == '\0';
}

bool IsGlobalIdCharacter(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '$';
}

// The form of a value type's values, and the range a real one keeps to.
enum class ValueForm { Text, Real, Integer, Boolean };
// Positive leaves out 0; Normalised takes in both 0 and 1. Only the Real form checks it.
enum class Range { Any, Positive, Normalised };

struct ValueType {
    const char* name;
    ValueForm form;
    Range range;
};

// IFC4 value types of the IfcValue select that properties take most: texts, the common measures,
// whole numbers and truth values.
constexpr ValueType ValueTypes[] = {
    {"IfcLabel", ValueForm::Text, Range::Any},
    {"IfcText", ValueForm::Text, Range::Any},
    {"IfcIdentifier", ValueForm::Text, Range::Any},
    {"IfcReal", ValueForm::Real, Range::Any},
    {"IfcNumericMeasure", ValueForm::Real, Range::Any},
    {"IfcLengthMeasure", ValueForm::Real, Range::Any},
    {"IfcPositiveLengthMeasure", ValueForm::Real, Range::Positive},
    {"IfcAreaMeasure", ValueForm::Real, Range::Any},
    {"IfcVolumeMeasure", ValueForm::Real, Range::Any},
    {"IfcMassMeasure", ValueForm::Real, Range::Any},
    {"IfcPlaneAngleMeasure", ValueForm::Real, Range::Any},
    {"IfcPositivePlaneAngleMeasure", ValueForm::Real, Range::Positive},
    {"IfcRatioMeasure", ValueForm::Real, Range::Any},
    {"IfcPositiveRatioMeasure", ValueForm::Real, Range::Positive},
    {"IfcNormalisedRatioMeasure", ValueForm::Real, Range::Normalised},
    {"IfcThermalTransmittanceMeasure", ValueForm::Real, Range::Any},
    {"IfcThermodynamicTemperatureMeasure", ValueForm::Real, Range::Any},
    {"IfcPowerMeasure", ValueForm::Real, Range::Any},
    {"IfcTimeMeasure", ValueForm::Real, Range::Any},
    {"IfcMonetaryMeasure", ValueForm::Real, Range::Any},
    {"IfcInteger", ValueForm::Integer, Range::Any},
    {"IfcCountMeasure", ValueForm::Integer, Range::Any},
    {"IfcBoolean", ValueForm::Boolean, Range::Any},
    {"IfcLogical", ValueForm::Boolean, Range::Any},
};

// The result points into the constant table, so it stays valid for the whole run and nobody frees
// it; null means the name has no row.
const ValueType* FindValueType(const std::string& name)
{
    for (const ValueType& type : ValueTypes) {
        if (EqualIgnoringCase(name, type.name))
            return &type;
    }
    return nullptr;
}

// Fifteen significant digits keep a decimal such as 0.1 as "0.1"; seventeen would show the binary
// remainder, 0.10000000000000001.
std::string RealText(double value)
{
    std::ostringstream text;
    text.precision(15);
    text << value;
    return text.str();
}

}  // namespace

bool TypedPropertyValue(const std::string& type, const GivenValue& given, PropertyValue* value, std::string* why)
{
    std::string typeName = type;
    if (typeName.empty()) {
        // Indexed by the variant's position, so the order must follow GivenValue: text, integer,
        // real, boolean. PropertyValue's own variant has real before integer and cannot share this
        // table.
        static const char* const Own[] = {"IfcLabel", "IfcInteger", "IfcReal", "IfcBoolean"};
        typeName = Own[given.index()];
    }
    const ValueType* found = FindValueType(typeName);
    if (found == nullptr) {
        *why = "\"" + typeName + "\" is not an IFC value type the host writes";
        return false;
    }
    // Built apart from *value, so a refused value leaves the caller's object as it was.
    PropertyValue result;
    // Takes the table's spelling, not the caller's: "ifclabel" is stored as "IfcLabel", which
    // IsTypedPropertyValue requires exactly.
    result.type = found->name;
    const auto* text = std::get_if<std::string>(&given);
    const auto* integer = std::get_if<std::int64_t>(&given);
    const auto* real = std::get_if<double>(&given);
    const auto* boolean = std::get_if<bool>(&given);
    switch (found->form) {
    case ValueForm::Text:
        // Exactly one of the four pointers is set, so the last branch can read the boolean without
        // a test.
        if (text != nullptr)
            result.value = *text;
        else if (integer != nullptr)
            result.value = std::to_string(*integer);
        else if (real != nullptr)
            result.value = RealText(*real);
        else
            result.value = std::string(*boolean ? "true" : "false");
        break;
    case ValueForm::Real: {
        if (integer == nullptr && real == nullptr) {
            *why = result.type + " takes a number";
            return false;
        }
        // A whole number is accepted and widened, so 3 for IfcLengthMeasure is stored as the
        // double 3.0; the variant must hold a double here for IsTypedPropertyValue to agree.
        const double number = integer != nullptr ? double(*integer) : *real;
        // Infinities and NaN are refused whatever the range. For IfcNormalisedRatioMeasure 1.0
        // passes and 1.5 fails; for IfcPositiveLengthMeasure 0 fails.
        if (!std::isfinite(number) || (found->range == Range::Positive && !(number > 0.0)) ||
            (found->range == Range::Normalised && !(number >= 0.0 && number <= 1.0))) {
            *why = RealText(number) + " is not a value of " + result.type;
            return false;
        }
        result.value = number;
        break;
    }
    case ValueForm::Integer:
        // A real passes only without a fraction: 3.0 becomes 3, 2.5 is refused. The bound of
        // 9.0e18 lies just under the largest 64-bit integer, about 9.22e18, because converting a
        // double beyond that is undefined.
        if (integer != nullptr) {
            result.value = *integer;
        } else if (real != nullptr && std::isfinite(*real) && std::trunc(*real) == *real && std::abs(*real) < 9.0e18) {
            result.value = std::int64_t(*real);
        } else {
            *why = result.type + " takes a whole number";
            return false;
        }
        break;
    case ValueForm::Boolean:
        if (boolean == nullptr) {
            *why = result.type + " takes true or false";
            return false;
        }
        result.value = *boolean;
        break;
    }
    *value = std::move(result);
    return true;
}

bool IsTypedPropertyValue(const PropertyValue& value)
{
    // The lookup ignores case, so the name is compared again exactly: "IFCLABEL" finds a row but
    // is not the spelling a typed value carries.
    const ValueType* found = FindValueType(value.type);
    if (found == nullptr || value.type != found->name)
        return false;
    switch (found->form) {
    case ValueForm::Text:
        return std::holds_alternative<std::string>(value.value);
    case ValueForm::Real:
        return std::holds_alternative<double>(value.value) && std::isfinite(std::get<double>(value.value));
    case ValueForm::Integer:
        return std::holds_alternative<std::int64_t>(value.value);
    case ValueForm::Boolean:
        return std::holds_alternative<bool>(value.value);
    }
    return false;
}

// The match is exact, case included: "Wall" gives "IfcWall", "wall" gives the empty text.
std::string EntityForElementType(const std::string& elementType)
{
    for (const TypeEntity& entry : TypeEntities) {
        if (elementType == entry.elementType)
            return entry.entity;
    }
    return std::string();
}

// "IFCWALLSTANDARDCASE" gives "Wall". IfcBuildingElementProxy needs no row in ReadEntities: it
// falls through to "Object", the type it is written for.
std::string ElementTypeForEntity(const std::string& entity)
{
    for (const TypeEntity& entry : ReadEntities) {
        if (EqualIgnoringCase(entity, entry.entity))
            return entry.elementType;
    }
    return "Object";
}

bool IsGlobalId(const std::string& text)
{
    // The length is tested first, so text[0] is read only when there is one; an empty text is
    // simply no GlobalId.
    if (text.size() != 22 || text[0] < '0' || text[0] > '3')
        return false;
    for (char c : text) {
        if (!IsGlobalIdCharacter(c))
            return false;
    }
    return true;
}

}  // namespace Emulator::Ifc
