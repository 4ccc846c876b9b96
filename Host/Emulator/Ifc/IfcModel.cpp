// The host's element types and their IFC entities, both ways, and the form of a GlobalId.
#include "IfcModel.hpp"

#include <cctype>

namespace Emulator::Ifc {

namespace {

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

bool EqualIgnoringCase(const std::string& a, const char* b)
{
    std::size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return i == a.size() && b[i] == '\0';
}

bool IsGlobalIdCharacter(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '$';
}

}  // namespace

std::string EntityForElementType(const std::string& elementType)
{
    for (const TypeEntity& entry : TypeEntities) {
        if (elementType == entry.elementType)
            return entry.entity;
    }
    return std::string();
}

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
    if (text.size() != 22 || text[0] < '0' || text[0] > '3')
        return false;
    for (char c : text) {
        if (!IsGlobalIdCharacter(c))
            return false;
    }
    return true;
}

}  // namespace Emulator::Ifc
