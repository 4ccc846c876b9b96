// XML for the BCF reader and writer: documents parsed by the host's DOM reader within the bounds,
// element walks that keep what the model does not name, and XML text built with escaping.
// Internal to Bcf/. Main thread (the host's DOM reader).
#pragma once

#include "Bcf/BcfRecords.hpp"
#include "Bcf/BcfSettings.hpp"

#include "GSXMLUtils.hpp"

#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>

// A file of the archive that cannot be read as BCF; the reader turns it into its message.
class BcfFormatError : public std::runtime_error {
public:
    explicit BcfFormatError(const std::string& message) : std::runtime_error(message) {}
};

// One parsed XML file of the archive, held by `reader` until it parses again. Refuses
// (BcfFormatError) what the host's reader refuses (malformed XML, external DTDs and entities,
// entity bombs), any document type declaration, which no BCF file has, and nesting beyond the
// limit. One reader serves many files, so that the XML platform is set up once for an archive.
class BcfXmlDocument {
public:
    BcfXmlDocument(GSXML::DOMReader& reader, const std::string& bytes, const std::string& name,
                   const BcfLimits& limits);
    const xercesc::DOMElement* Root() const { return root; }
    const std::string& Name() const { return name; }

private:
    std::string name;
    const xercesc::DOMElement* root = nullptr;
};

GS::UniString XmlText(const XMLCh* text);
bool HasName(const xercesc::DOMNode* node, const char* name);
GS::UniString NameOf(const xercesc::DOMNode* node);
// The child elements of `parent`, in order.
std::vector<const xercesc::DOMElement*> ChildElements(const xercesc::DOMElement* parent);
// The first child element named `name`, or null.
const xercesc::DOMElement* FirstChild(const xercesc::DOMElement* parent, const char* name);
// All the text below the element, as written.
GS::UniString TextOf(const xercesc::DOMElement* element);
// False when the attribute is absent.
bool GetAttributeText(const xercesc::DOMElement* element, const char* name, GS::UniString* value);

// Walks the child elements of `parent`. `read` reads the ones the model names and answers the BCF
// 3.0 element (of `slots`, in schema order) that they fill, or null for one it does not read.
// Those are kept: a child named in `slots` in that slot, any other after the slot before it.
void ReadChildren(const xercesc::DOMElement* parent, std::initializer_list<const char*> slots, BcfKept* kept,
                  const std::function<const char*(const xercesc::DOMElement*)>& read);
// Keeps the attributes of `element` not named in `known`; schema locations and the declarations
// of their name spaces (xmlns:xsi, xmlns:xsd, xsi:...) are left out: the writer writes none.
void KeepAttributes(const xercesc::DOMElement* element, std::initializer_list<const char*> known, BcfKept* kept);

// XML text, UTF-8. Open, Attribute and EndStart build a start tag; Leaf writes an element with
// text; Raw inserts kept XML as it is.
class XmlWriter {
public:
    XmlWriter();
    XmlWriter& Open(const char* name);
    XmlWriter& Attribute(const char* name, const GS::UniString& value);
    XmlWriter& Attributes(const BcfKept& kept);
    // Ends the start tag, or closes the element at once when `empty`.
    XmlWriter& EndStart(bool empty = false);
    XmlWriter& Close(const char* name);
    XmlWriter& Leaf(const char* name, const GS::UniString& text);
    XmlWriter& Number(const char* name, double value);
    XmlWriter& Raw(const GS::UniString& xml);
    const std::string& Text() const { return text; }

    // Writes the children of an element in the order of `slots`: `write` writes the slot's own
    // content, the kept elements go back to the places ReadChildren found them.
    void Children(const BcfKept& kept, std::initializer_list<const char*> slots,
                  const std::function<void(const char* slot)>& write);

private:
    std::string text;
};

// The shortest text that reads back as the same double; BcfFormatError for a value that is no
// finite number (the writer's callers check first).
std::string NumberText(double value);
// An xs:double or xs:int text; false when it is none or not finite.
bool ParseNumber(const GS::UniString& text, double* value);
bool ParseInteger(const GS::UniString& text, Int32* value);
// xs:boolean: "true", "false", "1", "0".
bool ParseBoolean(const GS::UniString& text, bool* value);
