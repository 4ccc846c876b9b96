// Parsing through the host's DOM reader, element walks that keep the unread, the kept elements'
// XML text, and escaped XML output.
#include "Bcf/BcfXml.hpp"

#include <charconv>
#include <cmath>
#include <string_view>

namespace {

using xercesc::DOMElement;
using xercesc::DOMNode;

// Compares the parser's UTF-16 text with an ASCII name unit by unit, so no converted string is
// built for each node tested. Case matters, and a null text matches nothing.
bool SameName(const XMLCh* text, const char* name)
{
    if (text == nullptr)
        return false;
    std::size_t i = 0;
    // A text shorter than the name ends in a zero unit, which differs from the name's character
    // there, so the loop returns before it can read past the end.
    for (; name[i] != '\0'; ++i) {
        if (text[i] != XMLCh(static_cast<unsigned char>(name[i])))
            return false;
    }
    // Without this a mere prefix would match: the text "Topics" against the name "Topic" must
    // fail.
    return text[i] == 0;
}

bool InSlots(const GS::UniString& name, std::initializer_list<const char*> slots)
{
    for (const char* slot : slots) {
        if (name == GS::UniString(slot))
            return true;
    }
    return false;
}

// The depth of the deepest element below and with `root` (1 for an element without children).
std::size_t Depth(const DOMNode* root)
{
    std::size_t deepest = 0;
    std::size_t depth = 1;
    // The walk is a loop rather than a recursion because it runs before the depth is known, and a
    // deeply nested document must not exhaust the stack here. For <a><b/><c><d/></c></a> it
    // answers 3.
    const DOMNode* node = root;
    while (node != nullptr) {
        if (node->getNodeType() == DOMNode::ELEMENT_NODE)
            deepest = std::max(deepest, depth);
        if (const DOMNode* child = node->getFirstChild()) {
            node = child;
            ++depth;
            continue;
        }
        // Climbs from a finished branch to the nearest ancestor that still has a sibling, taking
        // back one level per step. Stopping at the root keeps the walk off the root's own
        // siblings, such as a comment after it.
        while (node != root && node->getNextSibling() == nullptr) {
            node = node->getParentNode();
            --depth;
        }
        node = node == root ? nullptr : node->getNextSibling();
    }
    return deepest;
}

// Appends the text escaped for an attribute value or for element content. The whole text is
// checked before anything is appended, so a throw leaves the output as this call found it.
void AppendEscaped(std::string* out, const GS::UniString& text, bool attribute)
{
    for (char16_t unit : text.ToUtf16()) {
        // XML 1.0 cannot carry these characters, not even as references.
        if ((unit < 0x20 && unit != '\t' && unit != '\n' && unit != '\r') || unit == 0xFFFE || unit == 0xFFFF)
            throw BcfFormatError("the text \"" + text.ToUtf8() + "\" holds a character that XML cannot carry");
    }
    // Going byte by byte is enough: in UTF-8 the bytes of a multi-byte character are all 0x80 or
    // above, so none can equal one of the characters escaped here.
    for (char c : text.ToUtf8()) {
        switch (c) {
        case '&':
            *out += "&amp;";
            break;
        case '<':
            *out += "&lt;";
            break;
        // XML forbids "]]>" in element content, and escaping each ">" rules that sequence out.
        case '>':
            *out += "&gt;";
            break;
        // Attribute values are written between double quotes, so only there would a bare quote end
        // the value.
        case '"':
            *out += attribute ? "&quot;" : "\"";
            break;
        // References keep what a parser would otherwise normalise away.
        case '\r':
            *out += "&#13;";
            break;
        case '\n':
            *out += attribute ? "&#10;" : "\n";
            break;
        case '\t':
            *out += attribute ? "&#9;" : "\t";
            break;
        default:
            *out += c;
        }
    }
}

// The XML text of a kept node and everything below it. Its depth was bounded when the document
// was parsed.
void Serialize(const DOMNode* node, std::string* out)
{
    switch (node->getNodeType()) {
    case DOMNode::ELEMENT_NODE: {
        const std::string name = XmlText(node->getNodeName()).ToUtf8();
        *out += "<" + name;
        const xercesc::DOMNamedNodeMap* attributes = node->getAttributes();
        // The DOM gives a null map for nodes that are not elements; the test keeps the loop
        // harmless then.
        for (XMLSize_t i = 0; attributes != nullptr && i < attributes->getLength(); ++i) {
            const DOMNode* attribute = attributes->item(i);
            *out += " " + XmlText(attribute->getNodeName()).ToUtf8() + "=\"";
            AppendEscaped(out, XmlText(attribute->getNodeValue()), true);
            *out += "\"";
        }
        if (node->getFirstChild() == nullptr) {
            *out += "/>";
            return;
        }
        *out += ">";
        for (const DOMNode* child = node->getFirstChild(); child != nullptr; child = child->getNextSibling())
            Serialize(child, out);
        *out += "</" + name + ">";
        return;
    }
    case DOMNode::TEXT_NODE:
    // CDATA comes back as ordinary escaped text: its markers are lost, its characters are not.
    case DOMNode::CDATA_SECTION_NODE:
        AppendEscaped(out, XmlText(node->getNodeValue()), false);
        return;
    // Nothing is escaped in a comment, because references are not recognised there and "&amp;"
    // would stay as those five characters.
    case DOMNode::COMMENT_NODE:
        *out += "<!--" + XmlText(node->getNodeValue()).ToUtf8() + "-->";
        return;
    default:
        // Processing instructions have no meaning in BCF.
        return;
    }
}

// Strips the four characters XML counts as white space, at both ends only. A text of nothing else
// becomes empty.
GS::UniString Trimmed(const GS::UniString& text)
{
    const std::u16string& units = text.ToUtf16();
    std::size_t first = 0;
    std::size_t last = units.size();
    auto space = [](char16_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (first < last && space(units[first]))
        ++first;
    while (last > first && space(units[last - 1]))
        --last;
    return GS::UniString(units.substr(first, last - first));
}

}  // namespace

BcfXmlDocument::BcfXmlDocument(GSXML::DOMReader& reader, const std::string& bytes, const std::string& name,
                               const BcfLimits& limits)
    : name(name)
{
    // The reader takes the length as a USize; a larger size would be cut by the cast and only part
    // of the file parsed.
    if (bytes.size() > std::numeric_limits<USize>::max())
        throw BcfFormatError(name + " is too large to be read");
    if (reader.Parse(bytes.data(), USize(bytes.size()), GS::UniString(name)) != NoError ||
        reader.GetDocument() == nullptr)
        throw BcfFormatError(name + " is no readable XML: " + reader.GetErrorText().ToUtf8());
    const xercesc::DOMDocument* document = reader.GetDocument();
    if (document->getDoctype() != nullptr)
        throw BcfFormatError(name + " has a document type declaration, which BCF files do not have");
    root = document->getDocumentElement();
    if (root == nullptr)
        throw BcfFormatError(name + " holds no XML element");
    // Must come before elements are kept, since Serialize recurses once per level and relies on
    // this bound. A depth equal to the limit still passes.
    if (Depth(root) > limits.maxXmlDepth)
        throw BcfFormatError(name + " nests its elements deeper than the " + std::to_string(limits.maxXmlDepth) +
                             " levels that are read");
}

// A null text becomes the empty string, so callers need not test what the DOM hands them.
GS::UniString XmlText(const XMLCh* text)
{
    return text == nullptr ? GS::UniString() : GS::UniString(static_cast<const char16_t*>(text));
}

bool HasName(const DOMNode* node, const char* name)
{
    return node != nullptr && SameName(node->getNodeName(), name);
}

GS::UniString NameOf(const DOMNode* node)
{
    return XmlText(node->getNodeName());
}

// Text, comments and other nodes between the elements are skipped. A null parent gives an empty
// list, so FirstChild calls can be chained without testing each result.
std::vector<const DOMElement*> ChildElements(const DOMElement* parent)
{
    std::vector<const DOMElement*> children;
    if (parent == nullptr)
        return children;
    for (const DOMNode* node = parent->getFirstChild(); node != nullptr; node = node->getNextSibling()) {
        if (node->getNodeType() == DOMNode::ELEMENT_NODE)
            children.push_back(static_cast<const DOMElement*>(node));
    }
    return children;
}

const DOMElement* FirstChild(const DOMElement* parent, const char* name)
{
    for (const DOMElement* child : ChildElements(parent)) {
        if (HasName(child, name))
            return child;
    }
    return nullptr;
}

// An absent element and an empty one both give the empty string; a caller that must tell them
// apart has to test the pointer.
GS::UniString TextOf(const DOMElement* element)
{
    return element == nullptr ? GS::UniString() : XmlText(element->getTextContent());
}

// The element must not be null. When the attribute is absent, the value is left as it was.
bool GetAttributeText(const DOMElement* element, const char* name, GS::UniString* value)
{
    const GS::UniString key(name);
    const xercesc::DOMAttr* attribute =
        element->getAttributeNode(reinterpret_cast<const XMLCh*>(key.ToUtf16().c_str()));
    if (attribute == nullptr)
        return false;
    *value = XmlText(attribute->getValue());
    return true;
}

void ReadChildren(const DOMElement* parent, std::initializer_list<const char*> slots, BcfKept* kept,
                  const std::function<const char*(const DOMElement*)>& read)
{
    // Stays empty until a slot has been met, and an empty `after` is how XmlWriter::Children knows
    // an element that stood before all slots.
    GS::UniString lastSlot;
    for (const DOMElement* child : ChildElements(parent)) {
        // The slot comes from the callback, not from the child's name, so an element named
        // otherwise can still fill a slot and fix the place of what follows. With slots A and B
        // and children A, X, B, an unread X is kept with `after` = A.
        if (const char* slot = read(child)) {
            lastSlot = slot;
            continue;
        }
        BcfKeptElement element;
        element.name = NameOf(child);
        std::string xml;
        Serialize(child, &xml);
        element.xml = GS::UniString(xml);
        // A child with a slot's name that the callback declined, for instance a repeated one,
        // belongs to that slot itself and also becomes the place for unknown elements behind it.
        if (InSlots(element.name, slots)) {
            element.after = element.name;
            lastSlot = element.name;
        } else {
            element.after = lastSlot;
        }
        kept->elements.Push(element);
    }
}

void KeepAttributes(const DOMElement* element, std::initializer_list<const char*> known, BcfKept* kept)
{
    const xercesc::DOMNamedNodeMap* attributes = element->getAttributes();
    for (XMLSize_t i = 0; attributes != nullptr && i < attributes->getLength(); ++i) {
        const DOMNode* attribute = attributes->item(i);
        const GS::UniString name = NameOf(attribute);
        // Other name space declarations are kept like ordinary attributes.
        if (InSlots(name, known) || name == "xmlns:xsi" || name == "xmlns:xsd" || name.BeginsWith("xsi:"))
            continue;
        kept->attributes.Push({name, XmlText(attribute->getNodeValue())});
    }
}

XmlWriter::XmlWriter() : text("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n") {}

XmlWriter& XmlWriter::Open(const char* name)
{
    text += "<";
    text += name;
    return *this;
}

XmlWriter& XmlWriter::Attribute(const char* name, const GS::UniString& value)
{
    text += " ";
    text += name;
    text += "=\"";
    AppendEscaped(&text, value, true);
    text += "\"";
    return *this;
}

// Kept attribute values are stored as parsed, without their escapes, so they go through Attribute
// to be escaped again.
XmlWriter& XmlWriter::Attributes(const BcfKept& kept)
{
    for (const auto& attribute : kept.attributes)
        Attribute(attribute.first.ToUtf8().c_str(), attribute.second);
    return *this;
}

// After an empty end the element is already closed, and Close must not be called for it.
XmlWriter& XmlWriter::EndStart(bool empty)
{
    text += empty ? "/>" : ">";
    return *this;
}

XmlWriter& XmlWriter::Close(const char* name)
{
    text += "</";
    text += name;
    text += ">";
    return *this;
}

XmlWriter& XmlWriter::Leaf(const char* name, const GS::UniString& value)
{
    Open(name).EndStart();
    AppendEscaped(&text, value, false);
    return Close(name);
}

XmlWriter& XmlWriter::Number(const char* name, double value)
{
    Open(name).EndStart();
    text += NumberText(value);
    return Close(name);
}

// Kept elements were escaped when Serialize built their text; escaping them again would turn
// "&amp;" into "&amp;amp;".
XmlWriter& XmlWriter::Raw(const GS::UniString& xml)
{
    text += xml.ToUtf8();
    return *this;
}

void XmlWriter::Children(const BcfKept& kept, std::initializer_list<const char*> slots,
                         const std::function<void(const char* slot)>& write)
{
    // Marks each kept element once written, so that the overlapping conditions below, and the last
    // one that takes everything, write none twice.
    std::vector<bool> written(kept.elements.GetSize(), false);
    auto writeWhere = [&](const std::function<bool(const BcfKeptElement&)>& where) {
        for (UIndex i = 0; i < kept.elements.GetSize(); ++i) {
            if (!written[i] && where(kept.elements[i])) {
                Raw(kept.elements[i].xml);
                written[i] = true;
            }
        }
    };
    // Elements that stood before the first slot. One that bears a slot's name is left for that
    // slot even if its `after` is empty.
    writeWhere([&](const BcfKeptElement& e) { return e.after.IsEmpty() && !InSlots(e.name, slots); });
    for (const char* slot : slots) {
        const GS::UniString name(slot);
        write(slot);
        // Same-named elements come straight after the slot's own content and before the strangers
        // that followed it, so that elements of one name stay together. For slots A and B with X
        // kept after A, the order is A, kept A, X, B.
        writeWhere([&](const BcfKeptElement& e) { return e.name == name; });
        writeWhere([&](const BcfKeptElement& e) { return e.after == name && !InSlots(e.name, slots); });
    }
    // Kept elements that name no slot of this element (given so by the page) go last.
    writeWhere([](const BcfKeptElement&) { return true; });
}

std::string NumberText(double value)
{
    char buffer[64];
    if (!std::isfinite(value) || !GS::valuetostr(value, buffer, sizeof(buffer)))
        throw BcfFormatError("a number that is not finite cannot be written");
    return buffer;
}

namespace {

// The number of `text` as std::from_chars reads it: trimmed, with the one leading "+" that XML
// Schema allows and from_chars does not taken away; the whole rest must be the number.
template <typename Number>
bool ParseWholeNumber(const GS::UniString& text, Number* value)
{
    std::string digits = Trimmed(text).ToUtf8();
    if (!digits.empty() && digits.front() == '+')
        digits.erase(0, 1);
    if (digits.empty() || digits.front() == '+')
        return false;
    Number parsed = 0;
    const auto [end, status] = std::from_chars(digits.data(), digits.data() + digits.size(), parsed);
    // Both tests are needed: "12abc" parses well but stops at the "a", and a number out of range,
    // such as 2147483648 for an Int32, is reported only through the status. The caller's value is
    // set only on success.
    if (status != std::errc() || end != digits.data() + digits.size())
        return false;
    *value = parsed;
    return true;
}

}  // namespace

bool ParseNumber(const GS::UniString& text, double* value)
{
    double parsed = 0.0;
    // from_chars also accepts "inf" and "nan", which the finite test turns away.
    if (!ParseWholeNumber(text, &parsed) || !std::isfinite(parsed))
        return false;
    *value = parsed;
    return true;
}

bool ParseInteger(const GS::UniString& text, Int32* value)
{
    return ParseWholeNumber(text, value);
}

// The comparison is exact after trimming, so "True" is refused. On false the value is left
// untouched, which lets a caller keep a default.
bool ParseBoolean(const GS::UniString& text, bool* value)
{
    const GS::UniString trimmed = Trimmed(text);
    if (trimmed == "true" || trimmed == "1") {
        *value = true;
        return true;
    }
    if (trimmed == "false" || trimmed == "0") {
        *value = false;
        return true;
    }
    return false;
}
