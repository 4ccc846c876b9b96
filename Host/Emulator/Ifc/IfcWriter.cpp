// IFC4 files through IFC++'s entities and their STEP lines, streamed to the file product by
// product. Strings go through the library's own STEP encoding (IFC++'s corrupts characters beyond
// the Basic Multilingual Plane), and the unit entities get the "*" of their derived dimensions,
// which IFC++ writes as "$".
#include "IfcWriter.hpp"

#include "IfcPlusPlus.hpp"
#include "StepText.hpp"

#include <ifcpp/IFC4/EntityFactory.h>
#include <ifcpp/IFC4/include/IfcArbitraryClosedProfileDef.h>
#include <ifcpp/IFC4/include/IfcAxis2Placement3D.h>
#include <ifcpp/IFC4/include/IfcBuilding.h>
#include <ifcpp/IFC4/include/IfcBuildingStorey.h>
#include <ifcpp/IFC4/include/IfcCartesianPoint.h>
#include <ifcpp/IFC4/include/IfcDimensionCount.h>
#include <ifcpp/IFC4/include/IfcDirection.h>
#include <ifcpp/IFC4/include/IfcElement.h>
#include <ifcpp/IFC4/include/IfcElementCompositionEnum.h>
#include <ifcpp/IFC4/include/IfcExtrudedAreaSolid.h>
#include <ifcpp/IFC4/include/IfcFeatureElement.h>
#include <ifcpp/IFC4/include/IfcGeometricRepresentationContext.h>
#include <ifcpp/IFC4/include/IfcGloballyUniqueId.h>
#include <ifcpp/IFC4/include/IfcLabel.h>
#include <ifcpp/IFC4/include/IfcLengthMeasure.h>
#include <ifcpp/IFC4/include/IfcLocalPlacement.h>
#include <ifcpp/IFC4/include/IfcPolyline.h>
#include <ifcpp/IFC4/include/IfcPositiveLengthMeasure.h>
#include <ifcpp/IFC4/include/IfcProductDefinitionShape.h>
#include <ifcpp/IFC4/include/IfcProfileTypeEnum.h>
#include <ifcpp/IFC4/include/IfcProject.h>
#include <ifcpp/IFC4/include/IfcReal.h>
#include <ifcpp/IFC4/include/IfcRectangleProfileDef.h>
#include <ifcpp/IFC4/include/IfcRelAggregates.h>
#include <ifcpp/IFC4/include/IfcRelContainedInSpatialStructure.h>
#include <ifcpp/IFC4/include/IfcSIUnit.h>
#include <ifcpp/IFC4/include/IfcSIUnitName.h>
#include <ifcpp/IFC4/include/IfcShapeRepresentation.h>
#include <ifcpp/IFC4/include/IfcSite.h>
#include <ifcpp/IFC4/include/IfcSpace.h>
#include <ifcpp/IFC4/include/IfcUnitAssignment.h>
#include <ifcpp/IFC4/include/IfcUnitEnum.h>
#include <ifcpp/IFC4/include/IfcVirtualElement.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <locale>
#include <sstream>
#include <unordered_set>
#include <vector>

#include <sys/stat.h>

namespace Emulator::Ifc {

namespace {

// Products per containment relation: the relation is written, and its products let go, after
// every so many products. A storey may hold any number of such relations.
constexpr std::size_t ProductsPerRelation = 1000;

// What IFC++ writes in place of a name, replaced by the library's own literal. The GlobalId, the
// only other text of a product's line, cannot hold an "@".
constexpr wchar_t NamePlaceholder[] = L"@@";
// The placeholder as it stands in a finished line, quotes included, so that replacing it swaps the
// whole string for an encoded literal that brings its own quotes. It must be kept in step with
// NamePlaceholder.
constexpr char NamePlaceholderLiteral[] = "'@@'";

// Widens byte by byte, which is right for ASCII only. The callers pass GlobalIds, either checked
// by IsGlobalId or built from the alphabet below; other text goes through EncodeStepString.
std::wstring AsciiToWide(const std::string& ascii)
{
    return std::wstring(ascii.begin(), ascii.end());
}

// Changes the letters a to z and nothing else, whatever the locale, so bytes of UTF-8 text pass
// through unharmed.
std::string Upper(const std::string& text)
{
    std::string result = text;
    for (char& c : result) {
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    }
    return result;
}

// The 128 bits as the 22 digits of base 64 of a GlobalId, most significant first.
std::string GlobalIdFromBits(std::uint64_t high, std::uint64_t low)
{
    // The order of the digits is part of the GlobalId format and differs from that of common
    // Base64, so it must not be rearranged.
    static const char Alphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_$";
    std::string text(22, '0');
    // Filled from the last digit back, six bits at a time. 22 digits could hold 132 bits, so the
    // first one gets just the top two of the 128 and is always 0, 1, 2 or 3.
    for (std::size_t i = 22; i-- > 0;) {
        text[i] = Alphabet[low & 63u];
        // The two halves shift as one 128-bit number: the six lowest bits of `high` move into the
        // top of `low` before `high` itself is shifted.
        low = (low >> 6) | (high << 58);
        high >>= 6;
    }
    return text;
}

// Spreads a small change of the input over all 64 bits, so that neighbouring indices give
// GlobalIds that look unrelated. The arithmetic wraps, which is well defined for unsigned values.
// Changing a constant changes every derived identity.
std::uint64_t Mix(std::uint64_t value)
{
    value += 0x9E3779B97F4A7C15ull;
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
    return value ^ (value >> 31);
}

// A GlobalId that depends only on the seed text and the index: the same project writes the same
// identities for its site, building, storey and relations every time.
std::string DerivedGlobalId(const std::string& seed, std::uint64_t index)
{
    // The seed is folded in byte by byte, as unsigned char so that bytes above 127 count the same
    // on platforms where char is signed. The index comes in afterwards, and `low` is made from
    // `high`, so both halves depend on seed and index.
    std::uint64_t hash = 0xCBF29CE484222325ull;
    for (unsigned char c : seed)
        hash = (hash ^ c) * 0x100000001B3ull;
    const std::uint64_t high = Mix(hash ^ Mix(index));
    const std::uint64_t low = Mix(high ^ (index + 1));
    return GlobalIdFromBits(high, low);
}

// Fixed digits after the decimal point are the point of a STEP real, trailing zeros are not:
// "2.50000000000000" becomes "2.5" and "3.00000000000000" becomes "3.". Strings are left alone.
void TrimRealZeros(const std::string& line, std::string& out)
{
    // `out` is cleared and not replaced, so a caller that passes the same string each time reuses
    // its memory. It must not be the string that `line` refers to.
    out.clear();
    out.reserve(line.size());
    const std::size_t size = line.size();
    std::size_t i = 0;
    while (i < size) {
        // Just two characters matter: a quote, which starts a string to be copied whole, and a
        // point, which may belong to a real. Everything up to the next of them is copied
        // unchanged.
        const std::size_t next = line.find_first_of("'.", i);
        if (next == std::string::npos) {
            out.append(line, i, std::string::npos);
            break;
        }
        if (line[next] == '\'') {
            // A doubled quote inside a string closes and opens it again: the same to this walk.
            std::size_t close = line.find('\'', next + 1);
            // A string that is not closed runs to the end of the line and is copied as it is.
            close = close == std::string::npos ? size : close + 1;
            out.append(line, i, close - i);
            i = close;
            continue;
        }
        out.append(line, i, next + 1 - i);
        i = next + 1;
        // A point that follows no digit belongs to an enumeration such as .ELEMENT. or a logical
        // such as .T., so nothing after it is trimmed.
        if (next == 0 || line[next - 1] < '0' || line[next - 1] > '9')
            continue;
        std::size_t end = i;
        while (end < size && line[end] >= '0' && line[end] <= '9')
            ++end;
        // Zeros are dropped from the end of the fraction alone. In "1.50000000000000E-05" the
        // digits end at the E, the fraction shrinks to "5", and the exponent is copied by the next
        // turn: "1.5E-05".
        std::size_t last = end;
        while (last > i && line[last - 1] == '0')
            --last;
        out.append(line, i, last - i);
        i = end;
    }
}

std::string TimeStamp()
{
    // The time is UTC, and gmtime_r fills a local struct instead of the shared one of gmtime. It
    // goes into the file's header, so two writes of one project can differ there although their
    // derived GlobalIds agree.
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    return text;
}

std::string BaseName(const std::string& path)
{
    // "/models/house.ifc" gives "house.ifc", and a path without a slash is returned whole. The
    // directories thus stay out of the file's header.
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsFinite(const Box& box)
{
    return std::isfinite(box.xMin) && std::isfinite(box.yMin) && std::isfinite(box.zMin) && std::isfinite(box.xMax) &&
           std::isfinite(box.yMax) && std::isfinite(box.zMax);
}

// A STEP real: fifteen significant digits, the decimal point always there ("3.", "1.E-05").
std::string StepReal(double value)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.15G", value);
    std::string real = text;
    // "%G" leaves out the point of a whole number. It goes at the end, or before the exponent if
    // there is one: "3" becomes "3." and "1E-05" becomes "1.E-05", while "2.5" is left as it is.
    if (real.find('.') == std::string::npos) {
        const std::size_t exponent = real.find('E');
        real.insert(exponent == std::string::npos ? real.size() : exponent, ".");
    }
    return real;
}

std::string TypedValueText(const PropertyValue& value)
{
    // Gives the STEP form of a typed value, the type's name around its argument: a real 2.5 of
    // type IfcReal becomes IFCREAL(2.5). Add has run PropertySetFault by then, so the type and the
    // alternative held have been checked against each other.
    std::string argument;
    if (const auto* text = std::get_if<std::string>(&value.value))
        argument = EncodeStepString(*text);
    else if (const auto* real = std::get_if<double>(&value.value))
        argument = StepReal(*real);
    else if (const auto* integer = std::get_if<std::int64_t>(&value.value))
        argument = std::to_string(*integer);
    else
        argument = std::get<bool>(value.value) ? ".T." : ".F.";
    return Upper(value.type) + "(" + argument + ")";
}

// Why the product's footprint cannot be written: fewer than 3 points, a point that is not finite,
// no box to give its heights, or a point outside the box's footprint; empty when it can.
std::string FootprintFault(const Product& product)
{
    // Having no footprint is no fault: Shape then extrudes the box's rectangle.
    if (product.footprint.empty())
        return std::string();
    if (!product.box)
        return "a footprint needs the box that gives its heights";
    if (product.footprint.size() < 3)
        return "a footprint needs at least 3 points";
    const Box& box = *product.box;
    // The margin allows for rounding and grows with the coordinates, as the rounding does. With a
    // largest coordinate of 5000 it is 0.000005 metres; it does not fall below 1e-9, even for a
    // box at the origin.
    const double tolerance =
        1e-9 * std::max({1.0, std::abs(box.xMin), std::abs(box.xMax), std::abs(box.yMin), std::abs(box.yMax)});
    for (const Point2D& point : product.footprint) {
        // Must come before the range test: comparisons with NaN are false, so such a point would
        // count as inside the box.
        if (!std::isfinite(point.x) || !std::isfinite(point.y))
            return "a point of the footprint is not a number";
        if (point.x < box.xMin - tolerance || point.x > box.xMax + tolerance || point.y < box.yMin - tolerance ||
            point.y > box.yMax + tolerance)
            return "the footprint leaves the box";
    }
    return std::string();
}

// Gives the first reason why the product's property sets cannot be written, or the empty text. Add
// asks before it writes a line of the product, so a refused set leaves no half-written product in
// the file.
std::string PropertySetFault(const Product& product)
{
    for (const PropertySet& set : product.propertySets) {
        if (set.name.empty())
            return "a property set without a name";
        if (set.properties.empty())
            return "property set \"" + set.name + "\" holds no property";
        for (const Property& property : set.properties) {
            if (property.name.empty())
                return "property set \"" + set.name + "\" holds a property without a name";
            if (!IsTypedPropertyValue(property.value))
                return "property \"" + property.name + "\" has no value of type \"" + property.value.type + "\"";
        }
    }
    return std::string();
}

// Entities that IFC4 declares abstract: IFC++ would write them, but no reader could take them.
bool IsAbstractElement(const std::string& upper)
{
    // The names are compared in upper case, so the caller passes the text through Upper first.
    return upper == "IFCELEMENT" || upper == "IFCBUILDINGELEMENT" || upper == "IFCELEMENTCOMPONENT";
}

}  // namespace

// Everything that lasts from Begin to Finish. Its existence marks a writer as used, and a writer
// serves one file.
struct IfcWriter::State {
    std::string path;
    std::ofstream file;
    // Handed to the stream as its buffer, so it must stay in place and keep its size while the
    // file is open. Members are destroyed in reverse order, the buffer before the stream, which is
    // why the file has to be closed before State goes.
    std::vector<char> buffer = std::vector<char>(1 << 20);
    // Set by Fail and not cleared again: after one failure Add and Finish refuse, so a file with a
    // gap in it does not get a proper ending.
    bool failed = false;
    bool finished = false;

    // The next free instance number. Entities made by New, products and the property lines written
    // as text draw on this one counter, which keeps the numbers unique across the file.
    int nextId = 1;
    std::string seed;  // the project's GlobalId
    // The index of the last derived GlobalId. It moves in the order of the calls, so the same
    // calls with the same seed give the same identities; a new call to NextDerivedId in between
    // shifts those that follow.
    std::uint64_t derivedCount = 0;
    // The GlobalIds in use: the project's, the derived ones and the products'. It grows with the
    // file, as uniqueness has to hold across all of it.
    std::unordered_set<std::string> globalIds;

    // One stream and one string serve all entity lines, which spares setting up locale and format,
    // and allocating memory, for each of them.
    std::stringstream line;
    std::string trimmed;

    // Written once by Begin and kept because the lines of later products refer to them by number.
    shared_ptr<IfcGeometricRepresentationContext> context;
    shared_ptr<IfcDirection> up;
    shared_ptr<IfcLocalPlacement> storeyPlacement;
    shared_ptr<IfcBuildingStorey> storey;
    // Products written since the last relations, waiting for them.
    std::vector<shared_ptr<IfcProduct>> pendingElements;
    // Kept apart from the elements because IFC ties a space to its storey by aggregation, as a
    // part of it, and an element by containment.
    std::vector<shared_ptr<IfcObjectDefinition>> pendingSpaces;

    State()
    {
        // As IFC++'s own writer: the classic locale for the decimal point, but fifteen significant
        // digits (its fixed notation loses the small ones), with the point always shown.
        line.imbue(std::locale::classic());
        line.precision(15);
        line.setf(std::ios::showpoint | std::ios::uppercase);
    }

    template <class T>
    shared_ptr<T> New()
    {
        // The number is given when the entity is made, not when it is written, so another line can
        // refer to it at once. The caller still has to pass it to Write, or the file refers to an
        // instance it does not hold. Lines may therefore stand out of numeric order, which STEP
        // permits.
        shared_ptr<T> entity = std::make_shared<T>();
        entity->m_entity_id = nextId++;
        return entity;
    }

    shared_ptr<IfcGloballyUniqueId> NextDerivedId()
    {
        std::string id = DerivedGlobalId(seed, ++derivedCount);
        // A product may already carry the identity that comes next; the count then moves on until
        // a free one is found.
        while (globalIds.count(id) != 0)
            id = DerivedGlobalId(seed, ++derivedCount);
        globalIds.insert(id);
        return std::make_shared<IfcGloballyUniqueId>(AsciiToWide(id));
    }

    // The entity's STEP line to the file; `nameLiteral`, when given, takes the placeholder's place.
    void Write(const BuildingEntity& entity, const std::string* nameLiteral = nullptr)
    {
        // Emptying the text keeps the number format set in the constructor, and clear() resets the
        // state flags. Without the first, each line would repeat those before it.
        line.str(std::string());
        line.clear();
        entity.getStepLine(line);
        TrimRealZeros(line.str(), trimmed);
        if (nameLiteral != nullptr) {
            // An entity without a name has "$" there and no placeholder, so nothing is replaced
            // and the literal goes unused.
            const std::size_t at = trimmed.find(NamePlaceholderLiteral);
            // sizeof counts the closing null character, hence the 1 taken off.
            if (at != std::string::npos)
                trimmed.replace(at, sizeof NamePlaceholderLiteral - 1, *nameLiteral);
        }
        file << trimmed << '\n';
    }

    void WriteUnit(const shared_ptr<IfcSIUnit>& unit)
    {
        line.str(std::string());
        line.clear();
        unit->getStepLine(line);
        TrimRealZeros(line.str(), trimmed);
        // Matches the start of the argument list, so the first argument is the one replaced. A "$"
        // further on, such as that of an absent prefix, stays.
        static const std::string written = "IFCSIUNIT($,";
        const std::size_t at = trimmed.find(written);
        if (at != std::string::npos)
            trimmed.replace(at, written.size(), "IFCSIUNIT(*,");
        file << trimmed << '\n';
    }

    // A name through the placeholder, or no name ("$") for the empty text.
    shared_ptr<IfcLabel> NameLabel(const std::string& name)
    {
        // The label holds the placeholder and not the name. The caller must hand the encoded name
        // to Write, or "@@" ends up in the file.
        return name.empty() ? nullptr : std::make_shared<IfcLabel>(NamePlaceholder);
    }

    // Makes the point but does not write it; the same goes for Axis and Placement. Rectangle,
    // Outline and Shape, in contrast, write what they make.
    shared_ptr<IfcCartesianPoint> Point(double x, double y, double z)
    {
        shared_ptr<IfcCartesianPoint> point = New<IfcCartesianPoint>();
        point->m_Coordinates = {std::make_shared<IfcLengthMeasure>(x), std::make_shared<IfcLengthMeasure>(y),
                                std::make_shared<IfcLengthMeasure>(z)};
        return point;
    }

    // Without axis directions the placement has those of its parent, so it moves and does not
    // turn.
    shared_ptr<IfcAxis2Placement3D> Axis(const shared_ptr<IfcCartesianPoint>& location)
    {
        shared_ptr<IfcAxis2Placement3D> axis = New<IfcAxis2Placement3D>();
        axis->m_Location = location;
        return axis;
    }

    shared_ptr<IfcLocalPlacement> Placement(const shared_ptr<IfcLocalPlacement>& relativeTo,
                                            const shared_ptr<IfcAxis2Placement3D>& axis)
    {
        shared_ptr<IfcLocalPlacement> placement = New<IfcLocalPlacement>();
        placement->m_PlacementRelTo = relativeTo;
        placement->m_RelativePlacement = axis;
        return placement;
    }

    void Aggregate(const shared_ptr<IfcObjectDefinition>& whole,
                   const std::vector<shared_ptr<IfcObjectDefinition>>& parts)
    {
        shared_ptr<IfcRelAggregates> relation = New<IfcRelAggregates>();
        relation->m_GlobalId = NextDerivedId();
        relation->m_RelatingObject = whole;
        relation->m_RelatedObjects = parts;
        Write(*relation);
    }

    // Called by Add when a batch is full and by Finish for the rest: 2500 products are tied to the
    // storey after 1000, after 2000 and at the end. Empty lists write nothing, as a relation needs
    // at least one member.
    void WritePendingRelations()
    {
        if (!pendingElements.empty()) {
            shared_ptr<IfcRelContainedInSpatialStructure> relation = New<IfcRelContainedInSpatialStructure>();
            relation->m_GlobalId = NextDerivedId();
            relation->m_RelatedElements = std::move(pendingElements);
            relation->m_RelatingStructure = storey;
            Write(*relation);
            // A vector that was moved from is valid but its content is unspecified; clear() makes
            // it surely empty for the next batch.
            pendingElements.clear();
        }
        if (!pendingSpaces.empty()) {
            Aggregate(storey, pendingSpaces);
            // Lets go of the spaces' entities, which keeps memory bounded by the batch and not by
            // the file.
            pendingSpaces.clear();
        }
    }

    // The product's shape: its box as a rectangle extruded upwards from the placement, which is
    // the middle of the box's bottom face. A box that is flat in some direction has no volume to
    // extrude: its diagonal, as a line, spans it; a box that is a point is its placement alone.
    shared_ptr<IfcProductDefinitionShape> Shape(const Box& box, const std::vector<Point2D>& footprint)
    {
        const double dx = box.xMax - box.xMin;
        const double dy = box.yMax - box.yMin;
        const double dz = box.zMax - box.zMin;
        // An exact comparison is enough here: equal limits subtract to exactly 0. Add writes the
        // null result as a product without a representation.
        if (dx == 0.0 && dy == 0.0 && dz == 0.0)
            return nullptr;
        shared_ptr<IfcRepresentationItem> item;
        const wchar_t* type = nullptr;
        if (dx > 0.0 && dy > 0.0 && dz > 0.0) {
            // Both profiles are centred on the placement. For a box from (2, 1, 0) to (6, 3, 2.5)
            // the placement is at (4, 2, 0), the rectangle is 4 by 2 and the depth 2.5.
            shared_ptr<IfcProfileDef> profile =
                footprint.empty() ? Rectangle(dx, dy)
                                  : Outline(footprint, (box.xMin + box.xMax) / 2, (box.yMin + box.yMax) / 2);
            shared_ptr<IfcExtrudedAreaSolid> solid = New<IfcExtrudedAreaSolid>();
            solid->m_SweptArea = profile;
            solid->m_ExtrudedDirection = up;
            solid->m_Depth = std::make_shared<IfcPositiveLengthMeasure>(dz);
            Write(*solid);
            item = solid;
            type = L"SweptSolid";
        } else {
            // A wall drawn flat, 4 wide, 0 deep and 3 high, gets the line from (-2, 0, 0) to (2,
            // 0, 3), whose bounding box is the product's again. A footprint is not used on this
            // path.
            shared_ptr<IfcCartesianPoint> from = Point(-dx / 2, -dy / 2, 0.0);
            Write(*from);
            shared_ptr<IfcCartesianPoint> to = Point(dx / 2, dy / 2, dz);
            Write(*to);
            shared_ptr<IfcPolyline> diagonal = New<IfcPolyline>();
            diagonal->m_Points = {from, to};
            Write(*diagonal);
            item = diagonal;
            // The representation type has to fit the item, a curve here and a swept solid above,
            // as readers may choose by it how to read the items.
            type = L"Curve3D";
        }
        shared_ptr<IfcShapeRepresentation> representation = New<IfcShapeRepresentation>();
        representation->m_ContextOfItems = context;
        representation->m_RepresentationIdentifier = std::make_shared<IfcLabel>(L"Body");
        representation->m_RepresentationType = std::make_shared<IfcLabel>(type);
        representation->m_Items.push_back(item);
        Write(*representation);
        shared_ptr<IfcProductDefinitionShape> shape = New<IfcProductDefinitionShape>();
        shape->m_Representations.push_back(representation);
        Write(*shape);
        return shape;
    }

    // A rectangle profile without a position of its own lies centred on the origin, which fits a
    // placement in the middle of the box.
    shared_ptr<IfcProfileDef> Rectangle(double dx, double dy)
    {
        shared_ptr<IfcRectangleProfileDef> profile = New<IfcRectangleProfileDef>();
        profile->m_ProfileType = std::make_shared<IfcProfileTypeEnum>(IfcProfileTypeEnum::ENUM_AREA);
        profile->m_XDim = std::make_shared<IfcPositiveLengthMeasure>(dx);
        profile->m_YDim = std::make_shared<IfcPositiveLengthMeasure>(dy);
        Write(*profile);
        return profile;
    }

    // The footprint as a closed polyline around the placement at (x, y).
    shared_ptr<IfcProfileDef> Outline(const std::vector<Point2D>& footprint, double x, double y)
    {
        shared_ptr<IfcPolyline> outline = New<IfcPolyline>();
        for (const Point2D& point : footprint) {
            shared_ptr<IfcCartesianPoint> corner = New<IfcCartesianPoint>();
            // Two coordinates, since a profile lies in a plane, and relative to the placement:
            // with the placement at (4, 2), the corner (6, 3) becomes (2, 1).
            corner->m_Coordinates = {std::make_shared<IfcLengthMeasure>(point.x - x),
                                     std::make_shared<IfcLengthMeasure>(point.y - y)};
            Write(*corner);
            outline->m_Points.push_back(corner);
        }
        // The curve is closed by referring to the first point's instance again, not by a second
        // point with equal coordinates. The list cannot be empty: FootprintFault has asked for at
        // least 3 points.
        outline->m_Points.push_back(outline->m_Points.front());
        Write(*outline);
        shared_ptr<IfcArbitraryClosedProfileDef> profile = New<IfcArbitraryClosedProfileDef>();
        profile->m_ProfileType = std::make_shared<IfcProfileTypeEnum>(IfcProfileTypeEnum::ENUM_AREA);
        profile->m_OuterCurve = outline;
        Write(*profile);
        return profile;
    }

    // Each property set of the product with its relation to it, after the product's own line.
    void WritePropertySets(int productId, const std::vector<PropertySet>& sets)
    {
        // These lines are written as text, without IFC++ entities. For product #40 with one set of
        // two properties, the properties are #41 and #42, the set #43 and the relation #44.
        for (const PropertySet& set : sets) {
            std::string properties;
            for (const Property& property : set.properties) {
                const int id = nextId++;
                const std::string name = EncodeStepString(property.name);
                const std::string value = TypedValueText(property.value);
                file << "#" << id << "= ";
                switch (property.kind) {
                case PropertyKind::SingleValue:
                    file << "IFCPROPERTYSINGLEVALUE(" << name << ",$," << value << ",$);\n";
                    break;
                case PropertyKind::ListValue:
                    file << "IFCPROPERTYLISTVALUE(" << name << ",$,(" << value << "),$);\n";
                    break;
                // The arguments after the name are description, upper bound, lower bound, unit and
                // set point. A single value says nothing of bounds, so it goes in as the set
                // point.
                case PropertyKind::BoundedValue:
                    file << "IFCPROPERTYBOUNDEDVALUE(" << name << ",$,$,$,$," << value << ");\n";
                    break;
                case PropertyKind::EnumeratedValue:
                    file << "IFCPROPERTYENUMERATEDVALUE(" << name << ",$,(" << value << "),$);\n";
                    break;
                }
                // Builds the set's member list, "#41,#42". PropertySetFault has turned away sets
                // without properties, so the list is not empty.
                properties += (properties.empty() ? "#" : ",#") + std::to_string(id);
            }
            const int setId = nextId++;
            file << "#" << setId << "= IFCPROPERTYSET('" << WideToUtf8(NextDerivedId()->m_value) << "',$,"
                 << EncodeStepString(set.name) << ",$,(" << properties << "));\n";
            file << "#" << nextId++ << "= IFCRELDEFINESBYPROPERTIES('" << WideToUtf8(NextDerivedId()->m_value)
                 << "',$,$,$,(#" << productId << "),#" << setId << ");\n";
        }
    }

    // Marks the writer as failed besides giving the reason, so every refusal through it is final.
    // `error` must not be null.
    bool Fail(std::string* error, const std::string& reason)
    {
        failed = true;
        *error = reason;
        return false;
    }

    // Stream errors stay set until cleared, so one check at the end of Begin or Add covers all the
    // lines written before it. Because of the large buffer, a full disk may show some products
    // later, or not until Finish.
    bool CheckFile(std::string* error)
    {
        if (file)
            return true;
        return Fail(error, "cannot write " + path + ": " + std::strerror(errno));
    }
};

IfcWriter::IfcWriter() = default;

// Closing here writes out what is still in the buffer while the buffer exists.
IfcWriter::~IfcWriter()
{
    // An unfinished file stays as far as it was written, as the host's failed save leaves it.
    if (state && !state->finished)
        state->file.close();
}

bool IfcWriter::Begin(const std::string& path, const std::string& projectName, const std::string& projectGlobalId,
                      std::string* error)
{
    // A Begin that failed after creating the state, on opening the file for instance, also counts
    // as begun. The check of the GlobalId below comes before that and leaves the writer usable.
    if (state) {
        *error = "the writer has already begun a file";
        return false;
    }
    if (!projectGlobalId.empty() && !IsGlobalId(projectGlobalId)) {
        *error = "the project's GlobalId \"" + projectGlobalId + "\" is not a GlobalId";
        return false;
    }
    state = std::make_unique<State>();
    State& s = *state;
    s.path = path;
    // Written in place, as the host's save writes: the file there is emptied and rewritten. Only a
    // regular file is written (opening a FIFO would wait for a reader).
    struct stat info {};
    // A path that does not exist makes stat fail and goes on, so that open creates the file.
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
        return s.Fail(error, "cannot write " + path + ": not a file");
    // Must come before open: the standard library may ignore a buffer set on a file already open.
    s.file.rdbuf()->pubsetbuf(s.buffer.data(), std::streamsize(s.buffer.size()));
    s.file.open(path, std::ios::binary | std::ios::trunc);
    if (!s.CheckFile(error))
        return false;
    // Without a GlobalId the project gets one derived from its name, so the same name gives the
    // same identities again. Index 0 is set aside for it, as NextDerivedId counts from 1.
    s.seed = projectGlobalId.empty() ? DerivedGlobalId(projectName, 0) : projectGlobalId;
    s.globalIds.insert(s.seed);

    s.file << "ISO-10303-21;\n"
              "HEADER;\n"
              "FILE_DESCRIPTION(('ViewDefinition [ReferenceView_V1.2]'),'2;1');\n"
           << "FILE_NAME(" << EncodeStepString(BaseName(path)) << ",'" << TimeStamp()
           << "',(''),(''),'IFC++','Dornavel host emulator','');\n"
              "FILE_SCHEMA(('IFC4'));\n"
              "ENDSEC;\n"
              "DATA;\n";

    // Units: metres, square and cubic metres, radians.
    const std::pair<IfcUnitEnum::IfcUnitEnumEnum, IfcSIUnitName::IfcSIUnitNameEnum> unitKinds[] = {
        {IfcUnitEnum::ENUM_LENGTHUNIT, IfcSIUnitName::ENUM_METRE},
        {IfcUnitEnum::ENUM_AREAUNIT, IfcSIUnitName::ENUM_SQUARE_METRE},
        {IfcUnitEnum::ENUM_VOLUMEUNIT, IfcSIUnitName::ENUM_CUBIC_METRE},
        {IfcUnitEnum::ENUM_PLANEANGLEUNIT, IfcSIUnitName::ENUM_RADIAN},
    };
    std::vector<shared_ptr<IfcUnit>> unitList;
    for (const auto& kind : unitKinds) {
        shared_ptr<IfcSIUnit> unit = s.New<IfcSIUnit>();
        unit->m_UnitType = std::make_shared<IfcUnitEnum>(kind.first);
        unit->m_Name = std::make_shared<IfcSIUnitName>(kind.second);
        // Units go through WriteUnit and not Write, for the sake of their derived dimensions.
        s.WriteUnit(unit);
        unitList.push_back(unit);
    }
    shared_ptr<IfcUnitAssignment> units = s.New<IfcUnitAssignment>();
    units->m_Units = std::move(unitList);
    s.Write(*units);

    shared_ptr<IfcCartesianPoint> origin = s.Point(0.0, 0.0, 0.0);
    s.Write(*origin);
    s.up = s.New<IfcDirection>();
    s.up->m_DirectionRatios = {std::make_shared<IfcReal>(0.0), std::make_shared<IfcReal>(0.0),
                               std::make_shared<IfcReal>(1.0)};
    s.Write(*s.up);
    // Shared by the context and the placements of site, building and storey, all of which lie at
    // the origin.
    shared_ptr<IfcAxis2Placement3D> world = s.Axis(origin);
    s.Write(*world);
    s.context = s.New<IfcGeometricRepresentationContext>();
    s.context->m_ContextType = std::make_shared<IfcLabel>(L"Model");
    s.context->m_CoordinateSpaceDimension = std::make_shared<IfcDimensionCount>(3);
    s.context->m_Precision = std::make_shared<IfcReal>(1.0e-5);
    s.context->m_WorldCoordinateSystem = world;
    s.Write(*s.context);

    // The project always has a name (IFC requires one), the empty text if need be.
    shared_ptr<IfcProject> project = s.New<IfcProject>();
    project->m_GlobalId = std::make_shared<IfcGloballyUniqueId>(AsciiToWide(s.seed));
    project->m_Name = std::make_shared<IfcLabel>(NamePlaceholder);
    project->m_RepresentationContexts.push_back(s.context);
    project->m_UnitsInContext = units;
    const std::string projectLiteral = EncodeStepString(projectName);
    s.Write(*project, &projectLiteral);

    // Site, building and storey at the origin, each placed in the one above it.
    shared_ptr<IfcLocalPlacement> sitePlacement = s.Placement(nullptr, world);
    s.Write(*sitePlacement);
    shared_ptr<IfcSite> site = s.New<IfcSite>();
    site->m_GlobalId = s.NextDerivedId();
    site->m_Name = std::make_shared<IfcLabel>(L"Site");
    site->m_ObjectPlacement = sitePlacement;
    site->m_CompositionType = std::make_shared<IfcElementCompositionEnum>(IfcElementCompositionEnum::ENUM_ELEMENT);
    s.Write(*site);
    shared_ptr<IfcLocalPlacement> buildingPlacement = s.Placement(sitePlacement, world);
    s.Write(*buildingPlacement);
    shared_ptr<IfcBuilding> building = s.New<IfcBuilding>();
    building->m_GlobalId = s.NextDerivedId();
    building->m_Name = std::make_shared<IfcLabel>(L"Building");
    building->m_ObjectPlacement = buildingPlacement;
    building->m_CompositionType = std::make_shared<IfcElementCompositionEnum>(IfcElementCompositionEnum::ENUM_ELEMENT);
    s.Write(*building);
    // As site, building and storey have no offset, a product placed relative to the storey keeps
    // its model coordinates as they are.
    s.storeyPlacement = s.Placement(buildingPlacement, world);
    s.Write(*s.storeyPlacement);
    s.storey = s.New<IfcBuildingStorey>();
    s.storey->m_GlobalId = s.NextDerivedId();
    s.storey->m_Name = std::make_shared<IfcLabel>(L"Storey");
    s.storey->m_ObjectPlacement = s.storeyPlacement;
    s.storey->m_CompositionType = std::make_shared<IfcElementCompositionEnum>(IfcElementCompositionEnum::ENUM_ELEMENT);
    s.storey->m_Elevation = std::make_shared<IfcLengthMeasure>(0.0);
    s.Write(*s.storey);
    // The chain from project to site, building and storey is what leads a reader from the project
    // to the products.
    s.Aggregate(project, {site});
    s.Aggregate(site, {building});
    s.Aggregate(building, {s.storey});
    return s.CheckFile(error);
}

// All checks come before the first line is written, so a refused product leaves no trace in the
// file. The writer is finished with even so: the refusals go through Fail, and the next Add or
// Finish returns false.
bool IfcWriter::Add(const Product& product, std::string* error)
{
    if (!state || state->failed || state->finished) {
        *error = "the writer has no file open";
        return false;
    }
    State& s = *state;
    const std::string what = "product \"" + product.globalId + "\"";
    // Must hold before the text goes to AsciiToWide and into the line, where nothing escapes it.
    if (!IsGlobalId(product.globalId))
        return s.Fail(error, what + ": not a GlobalId");
    if (s.globalIds.count(product.globalId) != 0)
        return s.Fail(error, what + ": the GlobalId is already in the file");
    // The finite test comes first, as comparisons with NaN are false and would let it pass. Equal
    // limits are allowed; Shape deals with flat boxes and points.
    if (product.box && (!IsFinite(*product.box) || product.box->xMin > product.box->xMax ||
                        product.box->yMin > product.box->yMax || product.box->zMin > product.box->zMax))
        return s.Fail(error, what + ": the box is not a box (a minimum above its maximum, or not a number)");
    if (const std::string fault = FootprintFault(product); !fault.empty())
        return s.Fail(error, what + ": " + fault);
    if (const std::string fault = PropertySetFault(product); !fault.empty())
        return s.Fail(error, what + ": " + fault);

    const std::string entityName = Upper(product.entity);
    shared_ptr<BuildingEntity> created(IsAbstractElement(entityName) ? nullptr
                                                                     : EntityFactory::createEntityObject(entityName));
    // A null entity, or one that is not a product, gives null here, and the casts below then give
    // null as well, so one test refuses them all.
    shared_ptr<IfcProduct> entity = dynamic_pointer_cast<IfcProduct>(created);
    const bool isSpace = dynamic_pointer_cast<IfcSpace>(entity) != nullptr;
    // Openings and the other feature elements, and virtual elements, derive from IfcElement but
    // have no place among the products, so they are taken out by name.
    const bool isElement = dynamic_pointer_cast<IfcElement>(entity) != nullptr &&
                           dynamic_pointer_cast<IfcFeatureElement>(entity) == nullptr &&
                           dynamic_pointer_cast<IfcVirtualElement>(entity) == nullptr;
    if (!isSpace && !isElement)
        return s.Fail(error, what + ": \"" + product.entity + "\" is not an IFC4 element entity");
    s.globalIds.insert(product.globalId);

    entity->m_GlobalId = std::make_shared<IfcGloballyUniqueId>(AsciiToWide(product.globalId));
    entity->m_Name = s.NameLabel(product.name);
    // A product without a box gets neither placement nor representation, and "$" stands for both
    // in its line.
    if (product.box) {
        const Box& box = *product.box;
        // The middle of the bottom face, the point that Shape and Outline measure from; changing
        // one means changing the others.
        shared_ptr<IfcCartesianPoint> location =
            s.Point((box.xMin + box.xMax) / 2, (box.yMin + box.yMax) / 2, box.zMin);
        s.Write(*location);
        shared_ptr<IfcAxis2Placement3D> axis = s.Axis(location);
        s.Write(*axis);
        entity->m_ObjectPlacement = s.Placement(s.storeyPlacement, axis);
        s.Write(*entity->m_ObjectPlacement);
        entity->m_Representation = s.Shape(box, product.footprint);
    }
    // The factory gives no number from this file's counter, so the product takes one here. It must
    // have it before its own line, its property sets and the pending relation refer to it.
    entity->m_entity_id = s.nextId++;
    if (isSpace) {
        dynamic_pointer_cast<IfcSpace>(entity)->m_CompositionType =
            std::make_shared<IfcElementCompositionEnum>(IfcElementCompositionEnum::ENUM_ELEMENT);
    }
    const std::string nameLiteral = EncodeStepString(product.name);
    s.Write(*entity, &nameLiteral);
    s.WritePropertySets(entity->m_entity_id, product.propertySets);

    if (isSpace)
        s.pendingSpaces.push_back(entity);
    else
        s.pendingElements.push_back(entity);
    // Elements and spaces count together, so a batch holds at most ProductsPerRelation products
    // however they are mixed.
    if (s.pendingElements.size() + s.pendingSpaces.size() >= ProductsPerRelation)
        s.WritePendingRelations();
    return s.CheckFile(error);
}

// Ends the file. The relations of the last batch must go out before the data section closes, or
// those products would belong to no storey.
bool IfcWriter::Finish(std::string* error)
{
    if (!state || state->failed || state->finished) {
        *error = "the writer has no file open";
        return false;
    }
    State& s = *state;
    s.WritePendingRelations();
    s.file << "ENDSEC;\nEND-ISO-10303-21;\n";
    // Forces the buffer out so that a write error shows up before success is reported; closing can
    // fail too and is checked on its own.
    s.file.flush();
    if (!s.CheckFile(error))
        return false;
    s.file.close();
    if (!s.file)
        return s.Fail(error, "cannot write " + s.path + ": " + std::strerror(errno));
    // Set last: from here the writer refuses further calls, and the destructor has nothing left to
    // close.
    s.finished = true;
    return true;
}

// Writes the model in one go: Begin, Add for each product in the model's order, Finish. It stops
// at the first failure with that call's reason in *error, and the file keeps whatever was written
// up to then.
bool WriteIfcFile(const Model& model, const std::string& path, std::string* error)
{
    IfcWriter writer;
    if (!writer.Begin(path, model.projectName, model.projectGlobalId, error))
        return false;
    for (const Product& product : model.products) {
        if (!writer.Add(product, error))
            return false;
    }
    return writer.Finish(error);
}

}  // namespace Emulator::Ifc
