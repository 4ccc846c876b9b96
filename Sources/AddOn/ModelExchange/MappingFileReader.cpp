// The property mapping file: chosen with the host's file dialog, parsed by the host's DOM reader,
// read into the palette's propertyMaps. A file that cannot be read as a mapping, or whose text is
// past its bound, leaves the mapping read before in force. Main thread.
#include "Palette/DornavelPalette.hpp"

#include "GSXMLUtils.hpp"
#include "ModelExchange/ModelExchangeConstants.hpp"
#include "ModelExchange/PropertyMapping.hpp"
#include "Palette/Limits.hpp"
#include "Palette/MainThread.hpp"

#include <xercesc/dom/DOM.hpp>
#include <xercesc/util/XMLString.hpp>

#include <string_view>

namespace {

using xercesc::DOMElement;
using xercesc::DOMNode;

bool Equals(const XMLCh* text, const char16_t* name)
{
    return text != nullptr && std::u16string_view(text) == std::u16string_view(name);
}

GS::UniString Text(const XMLCh* text)
{
    return text == nullptr ? GS::UniString() : GS::UniString(static_cast<const char16_t*>(text));
}

bool IsElementNamed(const DOMNode* node, const char16_t* name)
{
    return node->getNodeType() == DOMNode::ELEMENT_NODE && Equals(node->getNodeName(), name);
}

// The next node after `node` in document order within `root`'s subtree, null at its end.
DOMNode* NextInTree(DOMNode* node, const DOMNode* root)
{
    if (DOMNode* child = node->getFirstChild())
        return child;
    while (node != root) {
        if (DOMNode* sibling = node->getNextSibling())
            return sibling;
        node = node->getParentNode();
    }
    return nullptr;
}

// True when the text and attribute values of the tree below `root` hold at most `limit`
// characters altogether. The entities of a small file can expand into more text than any mapping
// holds (each reference to a long entity repeats it); counted before anything is read, such a file
// is refused whole. The count stops as soon as it is past the limit.
bool TextWithinLimit(DOMNode* root, UInt64 limit)
{
    UInt64 characters = 0;
    for (DOMNode* node = root; node != nullptr && characters <= limit; node = NextInTree(node, root)) {
        switch (node->getNodeType()) {
        case DOMNode::TEXT_NODE:
        case DOMNode::CDATA_SECTION_NODE:
            characters += static_cast<xercesc::DOMCharacterData*>(node)->getLength();
            break;
        case DOMNode::ELEMENT_NODE:
            if (const xercesc::DOMNamedNodeMap* attributes = node->getAttributes()) {
                for (XMLSize_t i = 0; i < attributes->getLength() && characters <= limit; ++i) {
                    const XMLCh* value = attributes->item(i)->getNodeValue();
                    characters += value == nullptr ? 0 : xercesc::XMLString::stringLen(value);
                }
            }
            break;
        default:
            break;
        }
    }
    return characters <= limit;
}

}  // namespace

const Limit MappingTextLimit("mappingFileTextChars", 16u << 20,
                             "characters of text and attribute values of a mapping file, entities expanded");

GS::UniString DornavelPalette::OpenMappingFile()
{
    if (!HasInstance())
        return GS::UniString();
    return GetInstance().OpenMapFile();
}

GS::UniString DornavelPalette::OpenMapFile()
{
    DORNAVEL_ASSERT_MAIN_THREAD();
    IO::Location location;
    if (!GetMapFileLocation(&location))
        return GS::UniString();
    if (!GetPropertyMapData(location))
        return GS::UniString();
    GS::UniString path;
    if (location.ToPath(&path) != NoError)
        return GS::UniString();
    return path;
}

bool DornavelPalette::GetMapFileLocation(IO::Location* location)
{
    FTM::FileTypeManager manager(MapFileManagerName);
    const FTM::FileType xmlType(nullptr, MapFileExtension, 0, 0);
    const FTM::GroupID root = FTM::FileTypeManager::GetRootGroup();
    FTM::TypeID type = manager.FindMatchingTypeInGroup(xmlType, root);
    if (type == FTM::UnknownType)
        type = manager.AddType(xmlType, root);

    DG::FileDialog dialog(DG::FileDialog::OpenFile);
    // Without the file type the dialog still opens, unfiltered: the user can choose all the same.
    if (dialog.AddFilter(type))
        dialog.SetFilterText(0, MapFileFilterText);
    if (!dialog.Invoke() || dialog.GetSelectionCount() == 0)
        return false;
    *location = dialog.GetSelectedFile(0);
    return true;
}

bool DornavelPalette::GetPropertyMapData(const IO::Location& file)
{
    // The document lives with the reader: everything is read before it goes.
    GSXML::DOMReader reader;
    if (reader.Parse(file) != NoError || reader.GetDocument() == nullptr)
        return false;
    DOMElement* root = reader.GetDocument()->getDocumentElement();
    if (root == nullptr || !Equals(root->getTagName(), MappingRootElement))
        return false;
    if (!TextWithinLimit(root, MappingTextLimit.Get()))
        return false;
    CleanPropertyMaps();
    for (DOMNode* node = root->getFirstChild(); node != nullptr; node = node->getNextSibling())
        ReadElement(node);
    return true;
}

void DornavelPalette::ReadElement(DOMNode* node)
{
    if (node != nullptr && IsElementNamed(node, SchemePropertyElement))
        ReadPropertyElement(static_cast<DOMElement*>(node));
}

void DornavelPalette::ReadPropertyElement(DOMElement* element)
{
    const GS::UniString ifcEntityType = GetAttribute(element, IfcEntityTypeAttribute);
    const GS::UniString propertySetName = GetAttribute(element, PropertySetNameAttribute);
    if (ifcEntityType.IsEmpty() || propertySetName.IsEmpty())
        return;
    PropertyMapData record;
    if (!RetreiveACProperties(element, &record))
        return;
    if (!RetrieveIfcProperty(element, &record))
        return;
    if (SchemeProperty* entry = GetSchemePropertyByName(ifcEntityType, propertySetName)) {
        entry->maps->Push(record);
        return;
    }
    SchemeProperty entry(ifcEntityType, propertySetName);
    entry.maps->Push(record);
    propertyMaps->Push(entry);
}

bool DornavelPalette::RetreiveACProperties(DOMElement* element, PropertyMapData* record)
{
    DOMElement* value = GetElementByTagName(element, ACPropertyValueElement);
    if (value == nullptr)
        return false;
    record->acGroupName = GetAttribute(value, GroupNameAttribute);
    record->acPropertyName = GetAttribute(value, PropertyNameAttribute);
    return true;
}

bool DornavelPalette::RetrieveIfcProperty(DOMElement* element, PropertyMapData* record)
{
    DOMElement* propertyDef = GetElementByTagName(element, PropertyDefElement);
    if (propertyDef == nullptr)
        return false;
    DOMElement* name = GetElementByTagName(propertyDef, NameElement);
    if (name == nullptr)
        return false;
    // All the text below it, as written: white space is part of the name.
    record->ifcPropertyName = Text(name->getTextContent());
    if (!RetrievePropertyType(propertyDef, record))
        return false;
    DOMElement* dataType = GetElementByTagName(propertyDef, DataTypeElement);
    if (dataType == nullptr)
        return false;
    record->ifcValueType = GetAttribute(dataType, DataTypeAttribute);
    return true;
}

bool DornavelPalette::RetrievePropertyType(DOMElement* propertyDef, PropertyMapData* record)
{
    DOMElement* propertyType = GetElementByTagName(propertyDef, PropertyTypeElement);
    if (propertyType == nullptr)
        return false;
    for (DOMNode* child = propertyType->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
        if (child->getNodeType() != DOMNode::ELEMENT_NODE)
            continue;
        const std::u16string_view name(child->getNodeName());
        if (name.find(PropertyKindMarker) == std::u16string_view::npos)
            continue;
        for (const PropertyKindName& kind : PropertyKindNames) {
            if (name == kind.name) {
                record->propertyType = UInt32(kind.code);
                return true;
            }
        }
    }
    return false;
}

DornavelPalette::SchemeProperty* DornavelPalette::GetSchemePropertyByName(const GS::UniString& ifcEntityType,
                                                                          const GS::UniString& propertySetName)
{
    return propertyMaps->Find(ifcEntityType, propertySetName);
}

DOMElement* DornavelPalette::GetElementByTagName(DOMElement* element, const char16_t* name)
{
    if (element == nullptr)
        return nullptr;
    for (DOMNode* node = NextInTree(element, element); node != nullptr; node = NextInTree(node, element)) {
        if (IsElementNamed(node, name))
            return static_cast<DOMElement*>(node);
    }
    return nullptr;
}

GS::UniString DornavelPalette::GetAttribute(DOMElement* element, const char16_t* name)
{
    // Xerces answers the empty text for an absent attribute.
    return Text(element->getAttribute(reinterpret_cast<const XMLCh*>(name)));
}

void DornavelPalette::CleanPropertyMaps()
{
    propertyMaps->Clean();
}
