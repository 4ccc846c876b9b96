// IFC files: saving the project or given elements, opening a file as the project.
#include "Api/IfcFileFormat.hpp"

#include "Ifc/IfcReader.hpp"
#include "Ifc/IfcWriter.hpp"

#include <cstdio>
#include <unordered_set>

namespace Emulator {

namespace {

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
    }
    return product;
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
    bool written = writer.Begin(path.ToUtf8(), project.name.ToUtf8(), project.ifcProjectGlobalId, &error);
    for (std::size_t i = 0; written && i < elements.size(); ++i)
        written = writer.Add(ProductOf(*elements[i], &used), &error);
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
    if (!Ifc::ReadIfcFile(path.ToUtf8(), &model, &error)) {
        std::fprintf(stderr, "host: the IFC file %s was not opened: %s\n", path.ToUtf8().c_str(), error.c_str());
        return APIERR_GENERAL;
    }

    Project opened;
    // The host names a project opened from a file after the file.
    opened.name = GS::UniString(BaseName(path.ToUtf8()));
    opened.untitled = false;
    opened.location = *pars.file;
    opened.ifcProjectGlobalId = model.projectGlobalId;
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
        opened.elements.push_back(std::move(element));
    }
    // The file's building storeys become the project's.
    for (const Ifc::Storey& storey : model.storeys)
        opened.storeys.push_back(Storey{GS::UniString(storey.name), storey.elevation});
    host.MakeCurrentProject(std::move(opened));
    return NoError;
}

}  // namespace Emulator
