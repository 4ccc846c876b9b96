// IFC files: saving the project or given elements (with the property sets the save's translator
// maps), opening a file as the project.
#include "Api/IfcFileFormat.hpp"

#include "Ifc/IfcReader.hpp"
#include "Ifc/IfcWriter.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <unordered_set>

namespace Emulator {

namespace {

bool EqualIgnoringCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// A mapping names the element's type when its IFC type is the entity the element is written as,
// or a subtype the host reads as the element's type ("IfcWallStandardCase" for a wall).
bool MappingNames(const IfcPropertyMapping& mapping, const Element& element, const std::string& entity)
{
    if (EqualIgnoringCase(mapping.ifcType, entity))
        return true;
    const std::string type = Ifc::ElementTypeForEntity(mapping.ifcType);
    return type != "Object" && type == ElementTypeName(element.type);
}

Ifc::PropertyKind KindOf(API_IFCPropertyType type)
{
    switch (type) {
    case API_IFCPropertyListValueType:
        return Ifc::PropertyKind::ListValue;
    case API_IFCPropertyBoundedValueType:
        return Ifc::PropertyKind::BoundedValue;
    case API_IFCPropertyEnumeratedValueType:
        return Ifc::PropertyKind::EnumeratedValue;
    default:
        return Ifc::PropertyKind::SingleValue;
    }
}

// The property sets the mappings give the element: for each mapping that names its type and whose
// property the element has a value of, that value in the mapped property of the mapped set, typed
// as the mapping says. What cannot be written is left out and named on standard error.
std::vector<Ifc::PropertySet> PropertySetsOf(const Element& element, const std::string& entity,
                                             const std::vector<const IfcPropertyMapping*>& mappings,
                                             const std::string& path)
{
    std::vector<Ifc::PropertySet> sets;
    for (const IfcPropertyMapping* mapping : mappings) {
        if (!MappingNames(*mapping, element, entity))
            continue;
        const auto value = element.properties.find(APIGuidFromString(mapping->acPropertyGuid.c_str()));
        if (value == element.properties.end())
            continue;
        const API_IFCProperty& property = mapping->ifcProperty;
        const std::string setName = property.head.propertySetName.ToUtf8();
        const std::string name = property.head.propertyName.ToUtf8();
        auto leftOut = [&](const std::string& why) {
            std::fprintf(stderr, "host: the IFC file %s: property \"%s\" of %s left out: %s\n", path.c_str(),
                         name.c_str(), GuidText(element.guid).c_str(), why.c_str());
        };
        if (property.head.propertyType == API_IFCPropertyTableValueType) {
            leftOut("the host writes no table values");
            continue;
        }
        Ifc::Property written;
        written.name = name;
        written.kind = KindOf(property.head.propertyType);
        std::string why;
        if (!Ifc::TypedPropertyValue(property.singleValue.nominalValue.valueType.ToUtf8(), value->second,
                                     &written.value, &why)) {
            leftOut(why);
            continue;
        }
        auto set = std::find_if(sets.begin(), sets.end(),
                                [&setName](const Ifc::PropertySet& candidate) { return candidate.name == setName; });
        if (set == sets.end()) {
            sets.push_back(Ifc::PropertySet{setName, {}});
            set = sets.end() - 1;
        }
        // A set holds a name once: the first mapping of it counts.
        const bool named = std::any_of(set->properties.begin(), set->properties.end(),
                                       [&name](const Ifc::Property& kept) { return kept.name == name; });
        if (!named)
            set->properties.push_back(std::move(written));
    }
    return sets;
}

// The element's IFC product. Its GlobalId is the one the host reports for it (the external IFC
// id when it has one), unless another element of the file already has that one: then its own.
Ifc::Product ProductOf(const Element& element, std::unordered_set<API_Guid>* used)
{
    Ifc::Product product;
    API_Guid identity = element.externalIfcId != APINULLGuid ? element.externalIfcId : element.guid;
    if (!used->insert(identity).second && identity != element.guid) {
        identity = element.guid;
        used->insert(identity);
    }
    product.globalId = IfcGuidFromGuid(identity);
    product.entity = Ifc::EntityForElementType(ElementTypeName(element.type));
    product.name = element.id.ToUtf8();
    if (element.has3D) {
        const API_Box3D& box = element.box;
        product.box = Ifc::Box{box.xMin, box.yMin, box.zMin, box.xMax, box.yMax, box.zMax};
        // A polygon element's own outline; the box's rectangle the writer makes itself.
        if (HasPolygon(element.type)) {
            for (const API_Coord& point : element.polygon)
                product.footprint.push_back({point.x, point.y});
        }
    }
    return product;
}

// The footprint of a product read, as a polygon element's polygon: none (the box's rectangle
// then) unless it is a polygon inside the product's box.
std::vector<API_Coord> PolygonOfProduct(const Ifc::Product& product)
{
    std::vector<API_Coord> polygon;
    if (!product.box || product.footprint.empty())
        return polygon;
    const Ifc::Box& box = *product.box;
    const double tolerance =
        1e-9 * std::max({1.0, std::abs(box.xMin), std::abs(box.xMax), std::abs(box.yMin), std::abs(box.yMax)});
    for (const Ifc::Point2D& point : product.footprint) {
        if (!(point.x >= box.xMin - tolerance && point.x <= box.xMax + tolerance && point.y >= box.yMin - tolerance &&
              point.y <= box.yMax + tolerance))
            return {};
        polygon.push_back({std::clamp(point.x, box.xMin, box.xMax), std::clamp(point.y, box.yMin, box.yMax)});
    }
    return PolygonFault(polygon).empty() ? polygon : std::vector<API_Coord>();
}

std::string BaseName(const std::string& path)
{
    std::string name = path.substr(path.find_last_of('/') + 1);
    const std::size_t dot = name.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

}  // namespace

std::string IfcParametersText(const void* formatPars)
{
    auto* pars = static_cast<const API_SavePars_Ifc*>(formatPars);
    if (pars == nullptr)
        return "no IFC parameters";
    std::string text =
        "translator \"" + pars->translatorIdentifier.name.ToUtf8() + "\", subset " + std::to_string(int(pars->subset));
    if (pars->elementsToIfcExport != nullptr) {
        text += ", elements";
        for (const API_Guid& guid : *pars->elementsToIfcExport)
            text += " " + GuidText(guid);
    }
    return text;
}

GSErrCode SaveIfc(Host& host, const API_FileSavePars& pars, void* formatPars)
{
    auto* ifc = static_cast<const API_SavePars_Ifc*>(formatPars);
    if (ifc == nullptr || !host.ifcAddOn.IsExportTranslator(ifc->translatorIdentifier))
        return APIERR_BADPARS;
    const Project& project = host.model.GetProject();
    std::vector<const Element*> elements;
    if (ifc->subset == API_IFCSubset_EntireProject) {
        for (const Element& element : project.elements)
            elements.push_back(&element);
    } else if (ifc->subset == API_IFCSubset_ElementList && ifc->elementsToIfcExport != nullptr) {
        std::unordered_set<API_Guid> listed;
        for (const API_Guid& guid : *ifc->elementsToIfcExport) {
            const Element* element = project.Find(guid);
            if (element == nullptr)
                return APIERR_BADID;
            if (listed.insert(guid).second)
                elements.push_back(element);
        }
    } else {
        return APIERR_BADPARS;
    }

    GS::UniString path;
    if (pars.file->ToPath(&path) != NoError)
        return APIERR_BADPARS;
    Ifc::IfcWriter writer;
    std::string error;
    std::unordered_set<API_Guid> used;
    used.reserve(elements.size());
    const std::vector<const IfcPropertyMapping*> mappings = host.ifcAddOn.MappingsOf(ifc->translatorIdentifier);
    bool written = writer.Begin(path.ToUtf8(), project.name.ToUtf8(), project.ifcProjectGlobalId, &error);
    for (std::size_t i = 0; written && i < elements.size(); ++i) {
        Ifc::Product product = ProductOf(*elements[i], &used);
        if (!mappings.empty())
            product.propertySets = PropertySetsOf(*elements[i], product.entity, mappings, path.ToUtf8());
        written = writer.Add(product, &error);
    }
    written = written && writer.Finish(&error);
    if (!written) {
        std::fprintf(stderr, "host: the IFC file %s was not saved: %s\n", path.ToUtf8().c_str(), error.c_str());
        return APIERR_GENERAL;
    }
    return NoError;
}

GSErrCode OpenIfc(Host& host, const API_FileOpenPars& pars, void* /*formatPars*/)
{
    GS::UniString path;
    if (pars.file->ToPath(&path) != NoError)
        return APIERR_BADPARS;
    Ifc::Model model;
    std::string error;
    Ifc::ReadReport report;
    if (!Ifc::ReadIfcFile(path.ToUtf8(), &model, &error, &report)) {
        std::fprintf(stderr, "host: the IFC file %s was not opened: %s\n", path.ToUtf8().c_str(), error.c_str());
        return APIERR_GENERAL;
    }
    for (const std::string& passedOver : report.passedOver)
        std::fprintf(stderr, "host: the IFC file %s: passed over %s\n", path.ToUtf8().c_str(), passedOver.c_str());

    Project opened;
    // The host names a project opened from a file after the file.
    opened.name = GS::UniString(BaseName(path.ToUtf8()));
    opened.untitled = false;
    opened.location = *pars.file;
    opened.ifcProjectGlobalId = model.projectGlobalId;
    opened.ifcPassedOver = std::move(report.passedOver);
    opened.elements.reserve(model.products.size());
    std::unordered_set<API_Guid> seen;
    for (const Ifc::Product& product : model.products) {
        Element element;
        // A GlobalId that is no GUID's, or one given twice, gets an identity of the host's own.
        if (!GuidFromIfcGuid(product.globalId, &element.guid) || element.guid == APINULLGuid ||
            !seen.insert(element.guid).second) {
            element.guid = GSGuid2APIGuid(GS::Guid::Generate());
            seen.insert(element.guid);
        }
        element.typeName = Ifc::ElementTypeForEntity(product.entity);
        if (!ElementTypeFromName(element.typeName, &element.type)) {
            element.type = API_ObjectID;
            element.typeName = "Object";
        }
        element.id = GS::UniString(product.name);
        element.has3D = product.box.has_value();
        if (product.box) {
            const Ifc::Box& box = *product.box;
            element.box = API_Box3D{box.xMin, box.yMin, box.zMin, box.xMax, box.yMax, box.zMax};
        }
        if (product.storey)
            element.storey = Int32(*product.storey);
        if (HasPolygon(element.type))
            element.polygon = PolygonOfProduct(product);
        opened.elements.push_back(std::move(element));
    }
    // The file's building storeys become the project's.
    for (const Ifc::Storey& storey : model.storeys)
        opened.storeys.push_back(Storey{GS::UniString(storey.name), storey.elevation});
    host.MakeCurrentProject(std::move(opened));
    return NoError;
}

}  // namespace Emulator
