// The project file: reading it with every fault named, writing it so that it reads back the same.
#include "Project/FileInput.hpp"
#include "Project/GuidText.hpp"
#include "Project/Project.hpp"
#include "Project/PublisherSetsFile.hpp"
#include "Text/NestingLimit.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <unordered_set>

namespace Emulator {

namespace {

using Json = nlohmann::ordered_json;

// One row ties a type's name in the file to its API id. Reading and writing both search the same
// rows, so a name that can be read is also the name written back.
struct TypeName {
    const char* name;
    API_ElemTypeID type;
};

// Names are compared exactly, so "Wall" is known and "wall" is refused as an unknown type. Names
// and ids must each stay unique, because the searches stop at the first match.
constexpr TypeName TypeNames[] = {
    {"Wall", API_WallID},     {"Slab", API_SlabID},   {"Column", API_ColumnID}, {"Beam", API_BeamID},
    {"Window", API_WindowID}, {"Door", API_DoorID},   {"Object", API_ObjectID}, {"Roof", API_RoofID},
    {"Zone", API_ZoneID},     {"Stair", API_StairID},
};

// Leaves *type untouched when the name is not in the table, so a caller must not use it after
// false.
bool TypeFromName(const std::string& name, API_ElemTypeID* type)
{
    for (const TypeName& entry : TypeNames) {
        if (name == entry.name) {
            *type = entry.type;
            return true;
        }
    }
    return false;
}

// The file's name of a type; the element's own text for a type the file does not know.
std::string NameOfType(const Element& element)
{
    for (const TypeName& entry : TypeNames) {
        if (element.type == entry.type)
            return entry.name;
    }
    return element.typeName;
}

// A GUID in the form the file is written in (IsGuidText).
bool ParseGuidText(const std::string& text, API_Guid* guid)
{
    // The form is checked before the conversion, so APIGuidFromString sees nothing but text that
    // passed. The null GUID is no concern of this function: callers that cannot accept it compare
    // with APINULLGuid themselves.
    if (!IsGuidText(text))
        return false;
    *guid = APIGuidFromString(text.c_str());
    return true;
}

const char* JsonTypeName(const Json& value)
{
    return value.type_name();
}

// Reads the member `key` of `object` as T; `where` names the object in messages.
class MemberReader {
public:
    // The reader keeps a reference to the object and a bare pointer to the error text, so both
    // must outlive it. The pointer is written without a test; ParseProjectText puts a local string
    // in place of a null one before any reader is made.
    MemberReader(const Json& object, std::string where, std::string* error)
        : object(object), where(std::move(where)), error(error)
    {
    }

    // Null has two meanings: an optional member is absent, or a fault was recorded. Callers tell
    // them apart with Failed(). One such test after several calls is enough, and past it every
    // required member is non-null.
    const Json* Get(const char* key, Json::value_t type, const char* typeText, bool required)
    {
        auto found = object.find(key);
        if (found == object.end()) {
            if (required)
                Fail(std::string("member \"") + key + "\" is missing");
            return nullptr;
        }
        // number_float stands for any number here: 3 is stored as an integer and 3.5 as a float,
        // and both must pass as a level or a coordinate. Other types must match exactly, so an
        // optional member given as null is a fault and does not count as absent.
        const bool matches = type == Json::value_t::number_float ? found->is_number() : found->type() == type;
        if (!matches) {
            Fail(std::string("member \"") + key + "\" must be " + typeText + ", not " + JsonTypeName(*found));
            return nullptr;
        }
        return &*found;
    }

    bool Failed() const { return failed; }

    void Fail(const std::string& message)
    {
        // The first fault wins. Several Get calls may fail in a row before the caller looks, and
        // later messages must not overwrite the one that came first.
        if (!failed)
            *error = where + ": " + message;
        failed = true;
    }

private:
    const Json& object;
    std::string where;
    std::string* error;
    bool failed = false;
};

// The element's "polygon" (optional): a slab's, roof's or zone's outline, given with the box that
// holds its heights; its bounds must be the box's footprint.
bool ParseElementPolygon(Element* element, MemberReader& reader)
{
    // Relies on type, typeName, has3D and box being set already, which is why ParseElement calls
    // it after reading them.
    const Json* polygon = reader.Get("polygon", Json::value_t::array, "an array", false);
    if (reader.Failed())
        return false;
    // Emptied before the optional member is looked at, because an empty list is how the element
    // says it has no polygon; WriteProjectText then leaves the member out.
    element->polygon.clear();
    if (polygon == nullptr)
        return true;
    if (!HasPolygon(element->type)) {
        reader.Fail("\"polygon\" is given, but only slabs, roofs and zones have one, not a " + element->typeName);
        return false;
    }
    if (!element->has3D) {
        reader.Fail("\"polygon\" needs \"box\", which gives the element's heights");
        return false;
    }
    for (std::size_t i = 0; i < polygon->size(); ++i) {
        const Json& point = (*polygon)[i];
        // The size is tested before the items are indexed, since operator[] on a const JSON array
        // does no range check. The order of these conditions must stay.
        if (!point.is_array() || point.size() != 2 || !point[0].is_number() || !point[1].is_number()) {
            reader.Fail("\"polygon\" item " + std::to_string(i) + " must be a pair of numbers [x, y], not " +
                        point.dump(-1, ' ', false, Json::error_handler_t::replace));
            return false;
        }
        element->polygon.push_back({point[0].get<double>(), point[1].get<double>()});
    }
    // This must come before the bounds are taken: they start from polygon[0], which relies on a
    // list without points having been reported as a fault.
    const std::string fault = PolygonFault(element->polygon);
    if (!fault.empty()) {
        reader.Fail("\"polygon\" is no polygon: " + fault);
        return false;
    }
    // The bounds start at the first point and not at zero, or an outline lying wholly at x 10 to
    // 20 would seem to begin at 0.
    API_Box bounds{element->polygon[0].x, element->polygon[0].y, element->polygon[0].x, element->polygon[0].y};
    double scale = 1.0;
    for (const API_Coord& point : element->polygon) {
        bounds = {std::min(bounds.xMin, point.x), std::min(bounds.yMin, point.y), std::max(bounds.xMax, point.x),
                  std::max(bounds.yMax, point.y)};
        scale = std::max({scale, std::abs(point.x), std::abs(point.y)});
    }
    const API_Box3D& box = element->box;
    // The tolerance grows with the largest coordinate, because the rounding error of a double does
    // too, and never falls below 1e-9. An outline reaching to 2500 may differ from the box by
    // 2.5e-6; one within 1 of the origin by 1e-9.
    const double tolerance = 1e-9 * scale;
    if (std::abs(bounds.xMin - box.xMin) > tolerance || std::abs(bounds.yMin - box.yMin) > tolerance ||
        std::abs(bounds.xMax - box.xMax) > tolerance || std::abs(bounds.yMax - box.yMax) > tolerance) {
        // The stream's default of 6 digits would print 1234567.25 as 1.23457e+06, and the two
        // spans in the message could then look equal although they differ.
        auto number = [](double value) {
            std::ostringstream text;
            text.precision(15);
            text << value;
            return text.str();
        };
        reader.Fail("\"polygon\" must span the box's footprint (x " + number(box.xMin) + " to " + number(box.xMax) +
                    ", y " + number(box.yMin) + " to " + number(box.yMax) + "), but spans x " + number(bounds.xMin) +
                    " to " + number(bounds.xMax) + ", y " + number(bounds.yMin) + " to " + number(bounds.yMax));
        return false;
    }
    return true;
}

// The element's "properties" (optional): values by property definition GUID; that they name
// definitions of the project is checked once the groups are read (CheckElementProperties).
bool ParseElementProperties(Element* element, MemberReader& reader)
{
    // Checks only the form of the keys and the kind of the values. The property groups are read
    // after the elements, so whether a key names a definition cannot be told yet.
    const Json* properties = reader.Get("properties", Json::value_t::object, "an object", false);
    if (reader.Failed())
        return false;
    element->properties.clear();
    if (properties == nullptr)
        return true;
    for (const auto& entry : properties->items()) {
        API_Guid guid;
        if (!ParseGuidText(entry.key(), &guid) || guid == APINULLGuid) {
            reader.Fail("\"properties\": \"" + entry.key() +
                        "\" is not an 8-4-4-4-12 GUID text other than the null GUID");
            return false;
        }
        const Json& value = entry.value();
        PropertyValue kept;
        // The order matters. An unsigned number also counts as an integer, so those above
        // INT64_MAX must be caught first: 18446744073709551615 read as a signed 64-bit value would
        // become -1, and is kept as a double instead. Integers come before the general number case
        // so that 5 stays an integer while 5.0 stays a double.
        if (value.is_string())
            kept = value.get<std::string>();
        else if (value.is_boolean())
            kept = value.get<bool>();
        else if (value.is_number_unsigned() && value.get<std::uint64_t>() > std::uint64_t(INT64_MAX))
            kept = value.get<double>();  // beyond a signed 64-bit integer
        else if (value.is_number_integer())
            kept = value.get<std::int64_t>();
        else if (value.is_number())
            kept = value.get<double>();
        else {
            reader.Fail("\"properties\": the value of " + entry.key() +
                        " must be a text, a number or true or false, not " + JsonTypeName(value));
            return false;
        }
        // The key is the parsed GUID and not its text, so if two members come down to one GUID,
        // the later value replaces the earlier.
        element->properties[guid] = std::move(kept);
    }
    return true;
}

Json WriteElementProperties(const Element& element)
{
    // Each value is written as the JSON type of the alternative it holds, which lets
    // ParseElementProperties pick the same one again: the library writes a double 3 as 3.0, so it
    // does not come back as an integer.
    Json properties = Json::object();
    for (const auto& [guid, value] : element.properties) {
        // C++17 lambdas cannot capture a structured binding: the key is named outside.
        const std::string key = APIGuidToString(guid).ToUtf8();
        std::visit([&](const auto& v) { properties[key] = v; }, value);
    }
    return properties;
}

// Every value an element gives must be of a property definition of the project.
bool CheckElementProperties(const Project& project, std::string* error)
{
    // All definitions are gathered once, so each value costs one lookup instead of a walk through
    // the groups. A project without groups has an empty set, and then any property on an element
    // is a fault.
    std::unordered_set<API_Guid> definitions;
    for (const PropertyGroup& group : project.propertyGroups) {
        for (const PropertyDefinition& definition : group.definitions)
            definitions.insert(definition.guid);
    }
    for (std::size_t i = 0; i < project.elements.size(); ++i) {
        for (const auto& entry : project.elements[i].properties) {
            if (definitions.count(entry.first) == 0) {
                *error = "element " + std::to_string(i) + ": \"properties\": " + APIGuidToString(entry.first).ToUtf8() +
                         " is no property definition of the project's \"propertyGroups\"";
                return false;
            }
        }
    }
    return true;
}

// ---- storeys, the current storey and the section line

// A number of the file that must be a whole number from 0 up.
bool ReadPosition(const Json& value, const char* what, Int32* position, MemberReader& reader)
{
    // 2.0 is refused, since it is parsed as a float. The upper bound is the largest Int32, so the
    // cast below cannot overflow. An unsigned value too big for long long turns negative in the
    // conversion and is caught by the test against 0.
    if (!value.is_number_integer() || value.get<long long>() < 0 || value.get<long long>() > 0x7FFFFFFF) {
        reader.Fail(std::string("\"") + what + "\" must be a whole number from 0, not " + value.dump());
        return false;
    }
    *position = Int32(value.get<long long>());
    return true;
}

bool ParseElementStorey(Element* element, MemberReader& reader)
{
    // Reset first, so an element without the member has no storey at all, which differs from being
    // on storey 0.
    element->storey.reset();
    // Get lets any number through here, so a fraction such as 1.5 reaches ReadPosition and is
    // reported with its value.
    const Json* storey = reader.Get("storey", Json::value_t::number_float, "a number", false);
    if (reader.Failed())
        return false;
    if (storey == nullptr)
        return true;
    Int32 position = 0;
    if (!ReadPosition(*storey, "storey", &position, reader))
        return false;
    // Only the form is known to be good at this point. The storeys are not read yet, so
    // ParseStoreys checks later that the position exists.
    element->storey = position;
    return true;
}

// Must run after the elements are in the project, because its last loop checks their storeys. It
// appends to project->storeys, so that list has to be empty at the start, as it is in the fresh
// Project of ParseProjectText.
bool ParseStoreys(const Json& json, Project* project, std::string* error)
{
    MemberReader reader(json, "project", error);
    const Json* storeys = reader.Get("storeys", Json::value_t::array, "an array", false);
    const Json* current = reader.Get("currentStorey", Json::value_t::number_float, "a number", false);
    if (reader.Failed())
        return false;
    if (storeys != nullptr) {
        for (std::size_t i = 0; i < storeys->size(); ++i) {
            const std::string where = "storey " + std::to_string(i);
            const Json& entry = (*storeys)[i];
            if (!entry.is_object()) {
                *error = where + ": must be an object, not " + JsonTypeName(entry);
                return false;
            }
            MemberReader storeyReader(entry, where, error);
            const Json* name = storeyReader.Get("name", Json::value_t::string, "a text", true);
            const Json* level = storeyReader.Get("level", Json::value_t::number_float, "a number", true);
            if (storeyReader.Failed())
                return false;
            Storey storey{GS::UniString(name->get<std::string>()), level->get<double>()};
            // Levels must rise strictly from one entry to the next: 0, 3, 6 passes, while 0, 3, 3
            // fails at storey 2. A position is therefore also the rank by height.
            if (!project->storeys.empty() && !(storey.level > project->storeys.back().level)) {
                storeyReader.Fail("\"level\" must be above the storey below's (" +
                                  Json(project->storeys.back().level).dump() + ")");
                return false;
            }
            project->storeys.push_back(std::move(storey));
        }
    }
    // Taken after the list is filled, and through StoreysOf rather than from the member itself.
    // Both checks below use this one count: with 3, the positions 0 to 2 are valid and 3 is not.
    const std::size_t count = StoreysOf(*project).size();
    if (current != nullptr) {
        Int32 position = 0;
        if (!ReadPosition(*current, "currentStorey", &position, reader))
            return false;
        if (std::size_t(position) >= count) {
            reader.Fail("\"currentStorey\" " + std::to_string(position) + " names no storey (the project has " +
                        std::to_string(count) + ")");
            return false;
        }
        project->currentStorey = position;
    }
    // This runs even when the file has no "storeys", as an element may still name a position.
    for (std::size_t i = 0; i < project->elements.size(); ++i) {
        const std::optional<Int32>& storey = project->elements[i].storey;
        if (storey && std::size_t(*storey) >= count) {
            *error = "element " + std::to_string(i) + ": \"storey\" " + std::to_string(*storey) +
                     " names no storey (the project has " + std::to_string(count) + ")";
            return false;
        }
    }
    return true;
}

bool ReadPlanPoint(const char* key, API_Coord* point, MemberReader& reader)
{
    // The point is required once a section is given. Only the first of two bad points is reported,
    // because ParseSection stops at the first false.
    const Json* value = reader.Get(key, Json::value_t::array, "an array", true);
    if (reader.Failed())
        return false;
    if (value->size() != 2 || !(*value)[0].is_number() || !(*value)[1].is_number()) {
        reader.Fail(std::string("\"") + key + "\" must hold 2 numbers (x, y), not " + value->dump());
        return false;
    }
    *point = API_Coord{(*value)[0].get<double>(), (*value)[1].get<double>()};
    return true;
}

bool ParseSection(const Json& json, Project* project, std::string* error)
{
    MemberReader reader(json, "project", error);
    const Json* section = reader.Get("section", Json::value_t::object, "an object", false);
    if (reader.Failed())
        return false;
    if (section == nullptr)
        return true;
    MemberReader sectionReader(*section, "section", error);
    SectionMarker marker;
    if (!ReadPlanPoint("start", &marker.start, sectionReader) || !ReadPlanPoint("end", &marker.end, sectionReader))
        return false;
    // The comparison is exact: only identical points are refused, and a very short section still
    // passes.
    if (marker.start.x == marker.end.x && marker.start.y == marker.end.y) {
        sectionReader.Fail("\"start\" and \"end\" are one point, which gives the section no direction");
        return false;
    }
    // Set only once both points are read and differ, so a project either has a whole section or
    // none.
    project->section = marker;
    return true;
}

// The members after the elements that tell the storeys and the section.
std::string WriteStoreysAndSection(const Project& project)
{
    // Each part begins with its own comma and line break, so the result can follow whatever member
    // was written last. It is empty when there is nothing to tell, which keeps the JSON valid in
    // both cases.
    std::string text;
    if (!project.storeys.empty()) {
        Json storeys = Json::array();
        for (const Storey& storey : project.storeys)
            storeys.push_back({{"name", storey.name.ToUtf8()}, {"level", storey.level}});
        text += ",\n  \"storeys\": " + storeys.dump(-1, ' ', false, Json::error_handler_t::replace);
    }
    if (project.currentStorey)
        text += ",\n  \"currentStorey\": " + std::to_string(*project.currentStorey);
    if (project.section) {
        const SectionMarker& marker = *project.section;
        // The library turns a braced list into an object when each item is a pair that starts with
        // a text, and into an array otherwise. So the outer list becomes an object and {x, y} an
        // array of two numbers, as ReadPlanPoint expects.
        const Json section = {{"start", {marker.start.x, marker.start.y}}, {"end", {marker.end.x, marker.end.y}}};
        text += ",\n  \"section\": " + section.dump();
    }
    return text;
}

// Fills the element step by step and may leave it half filled on failure. That does no harm in
// ParseProjectText, which drops the whole result then.
bool ParseElement(const Json& json, std::size_t index, Element* element, std::string* error)
{
    const std::string where = "element " + std::to_string(index);
    if (!json.is_object()) {
        *error = where + ": must be an object, not " + JsonTypeName(json);
        return false;
    }
    MemberReader reader(json, where, error);
    const Json* guid = reader.Get("guid", Json::value_t::string, "a text", true);
    const Json* type = reader.Get("type", Json::value_t::string, "a text", true);
    const Json* id = reader.Get("id", Json::value_t::string, "a text", true);
    const Json* externalIfcGuid = reader.Get("externalIfcGuid", Json::value_t::string, "a text", false);
    const Json* box = reader.Get("box", Json::value_t::array, "an array", false);
    const Json* shownIn3D = reader.Get("shownIn3D", Json::value_t::boolean, "true or false", false);
    // This one test covers all six calls. Below it guid, type and id can be used without a null
    // check, and null in the other three means only that the member was not given.
    if (reader.Failed())
        return false;

    if (!ParseGuidText(guid->get<std::string>(), &element->guid)) {
        reader.Fail("\"guid\" is not an 8-4-4-4-12 GUID text: \"" + guid->get<std::string>() + "\"");
        return false;
    }
    if (element->guid == APINULLGuid) {
        reader.Fail("\"guid\" is the null GUID, which names no element");
        return false;
    }
    element->typeName = type->get<std::string>();
    if (!TypeFromName(element->typeName, &element->type)) {
        reader.Fail("unknown element type \"" + element->typeName + "\"");
        return false;
    }
    element->id = GS::UniString(id->get<std::string>());
    // The null GUID stands for no external IFC GUID, and WriteProjectText leaves the member out
    // for it.
    element->externalIfcId = APINULLGuid;
    if (externalIfcGuid != nullptr && !GuidFromIfcGuid(externalIfcGuid->get<std::string>(), &element->externalIfcId)) {
        reader.Fail("\"externalIfcGuid\" is not a 22-character IFC GUID: \"" + externalIfcGuid->get<std::string>() +
                    "\"");
        return false;
    }
    // The presence of the member alone decides has3D. The box is still reset to its default, so an
    // element without one carries no stale values.
    element->has3D = box != nullptr;
    element->box = API_Box3D();
    if (box != nullptr) {
        if (box->size() != 6) {
            reader.Fail("\"box\" must hold 6 numbers (xMin, yMin, zMin, xMax, yMax, zMax), not " +
                        std::to_string(box->size()));
            return false;
        }
        double values[6];
        for (std::size_t i = 0; i < 6; ++i) {
            if (!(*box)[i].is_number()) {
                reader.Fail("\"box\" item " + std::to_string(i) + " must be a number, not " + JsonTypeName((*box)[i]));
                return false;
            }
            values[i] = (*box)[i].get<double>();
        }
        element->box = {values[0], values[1], values[2], values[3], values[4], values[5]};
        // Each minimum is compared with the value three places on. Equal values pass, so a flat
        // box such as 0, 0, 0, 5, 4, 0 is accepted, while a zMin of 3 with a zMax of 2.8 is a
        // fault.
        if (values[0] > values[3] || values[1] > values[4] || values[2] > values[5]) {
            reader.Fail("\"box\" has a minimum above its maximum");
            return false;
        }
    }
    // An absent member means shown. WriteProjectText relies on this and writes only false.
    element->shownIn3D = shownIn3D == nullptr || shownIn3D->get<bool>();
    // The polygon is compared with the type and box set above, so these calls cannot move up. The
    // chain stops at the first fault.
    return ParseElementPolygon(element, reader) && ParseElementProperties(element, reader) &&
           ParseElementStorey(element, reader);
}

struct GroupTypeName {
    const char* name;
    API_PropertyGroupType type;
};

// Searched in both directions: by name in ParsePropertyGroups and by type in WritePropertyGroups.
constexpr GroupTypeName GroupTypeNames[] = {
    {"static", API_PropertyStaticBuiltInGroupType},
    {"dynamic", API_PropertyDynamicBuiltInGroupType},
    {"custom", API_PropertyCustomGroupType},
};

bool ParseNamedGuid(API_Guid* guid, GS::UniString* name, MemberReader& reader)
{
    const Json* guidText = reader.Get("guid", Json::value_t::string, "a text", true);
    const Json* nameText = reader.Get("name", Json::value_t::string, "a text", true);
    if (reader.Failed())
        return false;
    // The conversion comes first, so *guid is compared with the null GUID only after it has been
    // set.
    if (!ParseGuidText(guidText->get<std::string>(), guid) || *guid == APINULLGuid) {
        reader.Fail("\"guid\" is not an 8-4-4-4-12 GUID text other than the null GUID: \"" +
                    guidText->get<std::string>() + "\"");
        return false;
    }
    *name = GS::UniString(nameText->get<std::string>());
    return true;
}

bool ParsePropertyGroups(const Json& groups, std::vector<PropertyGroup>* result, std::string* error)
{
    // One set serves groups and definitions alike, so a definition may share its GUID neither with
    // another definition, even in another group, nor with a group. Element GUIDs are kept in a
    // separate set in ParseProjectText and are not compared with these.
    std::unordered_set<API_Guid> seen;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const std::string where = "property group " + std::to_string(i);
        const Json& json = groups[i];
        if (!json.is_object()) {
            *error = where + ": must be an object, not " + JsonTypeName(json);
            return false;
        }
        MemberReader reader(json, where, error);
        PropertyGroup group;
        const Json* type = reader.Get("type", Json::value_t::string, "a text", true);
        const Json* definitions = reader.Get("definitions", Json::value_t::array, "an array", true);
        if (reader.Failed() || !ParseNamedGuid(&group.guid, &group.name, reader))
            return false;
        bool known = false;
        for (const GroupTypeName& entry : GroupTypeNames) {
            if (type->get<std::string>() == entry.name) {
                group.type = entry.type;
                known = true;
            }
        }
        if (!known) {
            reader.Fail("unknown group type \"" + type->get<std::string>() + "\": static, dynamic or custom");
            return false;
        }
        if (!seen.insert(group.guid).second) {
            reader.Fail("duplicate guid " + APIGuidToString(group.guid).ToUtf8());
            return false;
        }
        for (std::size_t j = 0; j < definitions->size(); ++j) {
            const std::string definitionWhere = where + ", definition " + std::to_string(j);
            const Json& definitionJson = (*definitions)[j];
            if (!definitionJson.is_object()) {
                *error = definitionWhere + ": must be an object, not " + JsonTypeName(definitionJson);
                return false;
            }
            MemberReader definitionReader(definitionJson, definitionWhere, error);
            PropertyDefinition definition;
            if (!ParseNamedGuid(&definition.guid, &definition.name, definitionReader))
                return false;
            if (!seen.insert(definition.guid).second) {
                definitionReader.Fail("duplicate guid " + APIGuidToString(definition.guid).ToUtf8());
                return false;
            }
            group.definitions.push_back(definition);
        }
        // Groups are appended as they are read, so after a failure the list may hold the earlier
        // ones; the caller must drop it.
        result->push_back(std::move(group));
    }
    return true;
}

Json WritePropertyGroups(const std::vector<PropertyGroup>& groups)
{
    Json array = Json::array();
    for (const PropertyGroup& group : groups) {
        Json definitions = Json::array();
        for (const PropertyDefinition& definition : group.definitions)
            definitions.push_back(
                {{"guid", APIGuidToString(definition.guid).ToUtf8()}, {"name", definition.name.ToUtf8()}});
        // The fallback for a group type that is not in the table, so the text written is always
        // one the reader knows.
        const char* type = "custom";
        for (const GroupTypeName& entry : GroupTypeNames) {
            if (entry.type == group.type)
                type = entry.name;
        }
        array.push_back({{"guid", APIGuidToString(group.guid).ToUtf8()},
                         {"name", group.name.ToUtf8()},
                         {"type", type},
                         {"definitions", definitions}});
    }
    return array;
}

}  // namespace

bool ElementTypeFromName(const std::string& name, API_ElemTypeID* type)
{
    return TypeFromName(name, type);
}

std::string ElementTypeName(API_ElemTypeID type)
{
    for (const TypeName& entry : TypeNames) {
        if (type == entry.type)
            return entry.name;
    }
    // Unlike NameOfType, there is no element here whose own text could be used, so an unknown type
    // gets a fixed name.
    return "Object";
}

bool ParseProjectText(const std::string& text, Project* project, std::string* error)
{
    // Publisher sets are still read and checked with a null pointer, so a fault in them makes this
    // call fail too; only the result is dropped.
    return ParseProjectText(text, project, nullptr, error);
}

bool ParseProjectText(const std::string& text, Project* project, std::vector<PublisherSet>* publisherSets,
                      std::string* error)
{
    // Gives the helpers a string to write to when the caller wants no message, so none of them has
    // to test for null.
    std::string ignored;
    if (error == nullptr)
        error = &ignored;
    // Found before the parser builds a tree, so that no reader of it recurses deeper.
    if (JSONNestsDeeperThan(text)) {
        *error = "not a project: arrays and objects are nested more than " + std::to_string(MaxNestingDepth) +
                 " levels deep";
        return false;
    }
    Json json;
    // The special exceptions must be caught before Json::exception, their common base, or their
    // own messages would never be used.
    try {
        json = Json::parse(text);
    } catch (const Json::parse_error& e) {
        *error = std::string("not JSON: ") + e.what();
        return false;
    } catch (const Json::out_of_range& e) {
        // A number beyond the range of a double; the library's own text says which.
        const std::string what = e.what();
        // The library's text starts with a tag in brackets, which is cut off:
        // "[json.exception.out_of_range.406] number overflow parsing '1e999'" leaves "number
        // overflow parsing '1e999'". Without a "] " the whole text is kept.
        const std::size_t text = what.find("] ");
        *error = "a number is out of range (" + (text == std::string::npos ? what : what.substr(text + 2)) + ")";
        return false;
    } catch (const Json::exception& e) {
        *error = std::string("not JSON: ") + e.what();
        return false;
    }
    if (!json.is_object()) {
        *error = std::string("project: must be an object, not ") + JsonTypeName(json);
        return false;
    }
    MemberReader reader(json, "project", error);
    const Json* name = reader.Get("name", Json::value_t::string, "a text", true);
    const Json* untitled = reader.Get("untitled", Json::value_t::boolean, "true or false", true);
    const Json* elements = reader.Get("elements", Json::value_t::array, "an array", true);
    const Json* propertyGroups = reader.Get("propertyGroups", Json::value_t::array, "an array", false);
    if (reader.Failed())
        return false;

    // Everything is built in this local and moved out at the very end, so a fault anywhere leaves
    // the caller's project and publisher sets as they were.
    Project result;
    result.name = GS::UniString(name->get<std::string>());
    result.untitled = untitled->get<bool>();
    result.elements.resize(elements->size());
    std::unordered_set<API_Guid> seen;
    seen.reserve(elements->size());
    for (std::size_t i = 0; i < elements->size(); ++i) {
        if (!ParseElement((*elements)[i], i, &result.elements[i], error))
            return false;
        // The message names the later of two elements with the same GUID, since the first was
        // accepted when it was read.
        if (!seen.insert(result.elements[i].guid).second) {
            *error = "element " + std::to_string(i) + ": duplicate guid " +
                     APIGuidToString(result.elements[i].guid).ToUtf8();
            return false;
        }
    }
    if (propertyGroups != nullptr && !ParsePropertyGroups(*propertyGroups, &result.propertyGroups, error))
        return false;
    // The order is fixed: ParseStoreys needs the elements, and CheckElementProperties needs both
    // the elements and the property groups.
    if (!ParseStoreys(json, &result, error) || !ParseSection(json, &result, error) ||
        !CheckElementProperties(result, error))
        return false;
    std::vector<PublisherSet> sets;
    if (!ParsePublisherSets(json, &sets, error))
        return false;
    *project = std::move(result);
    if (publisherSets != nullptr)
        *publisherSets = std::move(sets);
    return true;
}

bool ReadProjectFile(const std::string& path, Project* project, std::string* error)
{
    return ReadProjectFile(path, project, nullptr, error);
}

bool ReadProjectFile(const std::string& path, Project* project, std::vector<PublisherSet>* publisherSets,
                     std::string* error)
{
    std::string ignored;
    if (error == nullptr)
        error = &ignored;
    // Only a regular file, opened without blocking and read up to the limit: a FIFO, a device or
    // a folder is refused at once instead of stalling the host or filling its memory.
    std::string content;
    std::string reason;
    if (!ReadRegularFile(path, MaxProjectFileBytes, &content, &reason)) {
        *error = path + ": " + reason;
        return false;
    }
    // A local again, so the caller's project is replaced only when it is complete with its
    // location.
    Project result;
    // The path is put before the message here, because ParseProjectText knows only the text and
    // not where it came from.
    if (!ParseProjectText(content, &result, publisherSets, error)) {
        *error = path + ": " + *error;
        return false;
    }
    std::error_code ignoredError;
    // With an error code, absolute returns an empty path on failure instead of throwing, and the
    // path is then kept as given. lexically_normal works on the text alone: "/a/b/../c" becomes
    // "/a/c", and symbolic links are not followed.
    const std::filesystem::path absolute = std::filesystem::absolute(path, ignoredError);
    result.location = IO::Location(GS::UniString(absolute.empty() ? path : absolute.lexically_normal().string()));
    *project = std::move(result);
    return true;
}

// The outer object is put together by hand and only the values go through the library, because
// dump would either break every element over many lines or put the whole project on one. The
// location is not part of the text; ReadProjectFile sets it from the path.
std::string WriteProjectText(const Project& project)
{
    // One element a line: large projects stay readable and diffable.
    std::string text = "{\n  \"name\": " + Json(project.name.ToUtf8()).dump() +
                       ",\n  \"untitled\": " + (project.untitled ? "true" : "false") + ",\n  \"elements\": [";
    for (std::size_t i = 0; i < project.elements.size(); ++i) {
        const Element& element = project.elements[i];
        // Starts as null and becomes an object with the first member. The ordered JSON type keeps
        // members in the order they are added here, so the same project gives the same text each
        // time.
        Json json;
        json["guid"] = APIGuidToString(element.guid).ToUtf8();
        json["type"] = NameOfType(element);
        json["id"] = element.id.ToUtf8();
        if (element.externalIfcId != APINULLGuid)
            json["externalIfcGuid"] = IfcGuidFromGuid(element.externalIfcId);
        if (element.has3D) {
            const API_Box3D& box = element.box;
            json["box"] = Json::array({box.xMin, box.yMin, box.zMin, box.xMax, box.yMax, box.zMax});
        }
        if (!element.shownIn3D)
            json["shownIn3D"] = false;
        if (element.storey)
            json["storey"] = *element.storey;
        // Members at their default are left out, and ParseElement fills in the same default when
        // it finds none.
        if (!element.polygon.empty()) {
            Json polygon = Json::array();
            for (const API_Coord& point : element.polygon)
                polygon.push_back({point.x, point.y});
            json["polygon"] = polygon;
        }
        if (!element.properties.empty())
            json["properties"] = WriteElementProperties(element);
        // The separator goes before each element, so no comma follows the last one, which JSON
        // would not allow.
        text += i == 0 ? "\n    " : ",\n    ";
        // With -1 the element stays on one line. The replace handler swaps bytes that are not
        // valid UTF-8 for a replacement character, where the default would throw and lose the
        // whole text.
        text += json.dump(-1, ' ', false, Json::error_handler_t::replace);
    }
    // An empty list closes at once as [], with no line break inside.
    text += project.elements.empty() ? "]" : "\n  ]";
    if (!project.propertyGroups.empty())
        text += ",\n  \"propertyGroups\": " + WritePropertyGroups(project.propertyGroups).dump();
    text += WriteStoreysAndSection(project);
    text += "\n}\n";
    return text;
}

}  // namespace Emulator
