// The host's DOM reader over Xerces-C: well-formed XML only, nothing from outside the file.
#include "GSXMLUtils.hpp"

#include "Host/Host.hpp"

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/ErrorHandler.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLEntityResolver.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLResourceIdentifier.hpp>

#include <fstream>
#include <iterator>

namespace GSXML {

namespace {

// Entity expansions one document may make; a few thousand serve any real mapping file, while a
// file that multiplies entities ("billion laughs") reaches the limit long before it costs memory.
constexpr XMLSize_t EntityExpansionLimit = 10000;

GS::UniString Text(const XMLCh* text)
{
    return text == nullptr ? GS::UniString() : GS::UniString(reinterpret_cast<const char16_t*>(text));
}

// Every error counts: the first one is kept, the parse goes on to its end or its fatal error.
class ErrorCollector : public xercesc::ErrorHandler {
public:
    void warning(const xercesc::SAXParseException&) override {}
    void error(const xercesc::SAXParseException& exception) override { Record(exception); }
    void fatalError(const xercesc::SAXParseException& exception) override { Record(exception); }
    void resetErrors() override { first.Clear(); }

    bool Failed() const { return !first.IsEmpty(); }
    const GS::UniString& First() const { return first; }

private:
    void Record(const xercesc::SAXParseException& exception)
    {
        if (!first.IsEmpty())
            return;
        first = GS::UniString("line ") + GS::ValueToUniString(Int64(exception.getLineNumber())) + ", column " +
                GS::ValueToUniString(Int64(exception.getColumnNumber())) + ": " + Text(exception.getMessage());
    }

    GS::UniString first;
};

// Resolves no external entity or DTD (with the default resolution disabled the parser reports an
// error for it), and remembers that the file asked for one.
class ExternalRefusal : public xercesc::XMLEntityResolver {
public:
    xercesc::InputSource* resolveEntity(xercesc::XMLResourceIdentifier* resource) override
    {
        if (asked.IsEmpty()) {
            const XMLCh* systemId = resource->getSystemId();
            asked = systemId != nullptr && *systemId != 0 ? Text(systemId) : Text(resource->getPublicId());
            if (asked.IsEmpty())
                asked = "(unnamed)";
        }
        return nullptr;
    }

    const GS::UniString& Asked() const { return asked; }
    void Reset() { asked.Clear(); }

private:
    GS::UniString asked;
};

}  // namespace

struct DOMReader::Parser {
    struct Platform {
        Platform() { xercesc::XMLPlatformUtils::Initialize(); }
        ~Platform() { xercesc::XMLPlatformUtils::Terminate(); }
    };

    // Declared in this order so that the parser (and its document) goes before the platform.
    Platform platform;
    xercesc::SecurityManager security;
    ErrorCollector errors;
    ExternalRefusal refusal;
    std::unique_ptr<xercesc::XercesDOMParser> dom;
    xercesc::DOMDocument* document = nullptr;
    GS::UniString errorText;

    Parser()
    {
        dom = std::make_unique<xercesc::XercesDOMParser>();
        dom->setValidationScheme(xercesc::XercesDOMParser::Val_Never);
        dom->setDoNamespaces(false);
        dom->setDoSchema(false);
        dom->setLoadSchema(false);
        // The external DTD is not loaded: the resolver is asked for it and answers nothing, so
        // a file that refers to one (and may rely on what it declares) is refused.
        dom->setLoadExternalDTD(true);
        dom->setSkipDTDValidation(true);
        dom->setDisableDefaultEntityResolution(true);
        dom->setCreateEntityReferenceNodes(false);
        dom->setXMLEntityResolver(&refusal);
        security.setEntityExpansionLimit(EntityExpansionLimit);
        dom->setSecurityManager(&security);
        dom->setErrorHandler(&errors);
    }
};

DOMReader::DOMReader()
{
    Emulator::Host::Get().OnMainThread("GSXML::DOMReader::DOMReader");
    parser = std::make_unique<Parser>();
}

DOMReader::~DOMReader()
{
    Emulator::Host::Get().OnMainThread("GSXML::DOMReader::~DOMReader");
}

GSErrCode DOMReader::Parse(const IO::Location& file)
{
    Parser& p = *parser;
    p.document = nullptr;
    p.errorText.Clear();
    if (GSErrCode err = Emulator::Host::Get().Enter("GSXML::DOMReader::Parse", file.ToDisplayText().ToUtf8()))
        return err;
    GS::UniString path;
    if (file.ToPath(&path) != NoError) {
        p.errorText = "the location names no file";
        return APIERR_BADPARS;
    }
    // Read here, so that the parser sees bytes only and never opens a file or URL itself.
    std::ifstream stream(path.ToUtf8(), std::ios::binary);
    std::string content;
    if (stream)
        content.assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    if (!stream || stream.bad()) {
        p.errorText = "cannot read " + path;
        return APIERR_GENERAL;
    }

    return ParseBytes(content.data(), content.size(), path);
}

GSErrCode DOMReader::Parse(const char* bytes, USize size, const GS::UniString& documentName)
{
    Parser& p = *parser;
    p.document = nullptr;
    p.errorText.Clear();
    if (GSErrCode err = Emulator::Host::Get().Enter("GSXML::DOMReader::Parse", documentName.ToUtf8()))
        return err;
    if (bytes == nullptr && size > 0) {
        p.errorText = "no bytes to read";
        return APIERR_BADPARS;
    }
    return ParseBytes(bytes, size, documentName);
}

GSErrCode DOMReader::ParseBytes(const char* bytes, std::size_t size, const GS::UniString& documentName)
{
    Parser& p = *parser;
    p.errors.resetErrors();
    p.refusal.Reset();
    const xercesc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(bytes), size,
                                            documentName.ToUtf8().c_str(), false);
    try {
        p.dom->parse(source);
    } catch (const xercesc::XMLException& exception) {
        p.errorText = Text(exception.getMessage());
    } catch (const xercesc::DOMException& exception) {
        p.errorText = Text(exception.getMessage());
    } catch (...) {
        p.errorText = "the parser failed";
    }
    if (!p.refusal.Asked().IsEmpty())
        p.errorText = "the file refers to the external resource " + p.refusal.Asked() + ", which is not read";
    if (p.errorText.IsEmpty() && p.errors.Failed())
        p.errorText = p.errors.First();
    xercesc::DOMDocument* document = p.dom->getDocument();
    if (p.errorText.IsEmpty() && (document == nullptr || document->getDocumentElement() == nullptr))
        p.errorText = "the file holds no XML element";
    if (!p.errorText.IsEmpty())
        return APIERR_GENERAL;
    p.document = document;
    return NoError;
}

xercesc::DOMDocument* DOMReader::GetDocument() const
{
    return parser->document;
}

const GS::UniString& DOMReader::GetErrorText() const
{
    return parser->errorText;
}

}  // namespace GSXML
