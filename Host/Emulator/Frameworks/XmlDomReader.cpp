// The host's DOM reader over Xerces-C: well-formed XML only, nothing from outside the file, and no
// more memory than a bound from the file's size.
#include "GSXMLUtils.hpp"

#include "Application/Host.hpp"

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/framework/MemoryManager.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/ErrorHandler.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLEntityResolver.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLResourceIdentifier.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>

namespace GSXML {

namespace {

// Entity expansions one document may make; a few thousand serve any real mapping file, while a
// file that multiplies entities ("billion laughs") reaches the limit long before it costs memory.
constexpr XMLSize_t EntityExpansionLimit = 10000;

// The parser's memory for one document (its buffers and the DOM it builds) at most so many times
// the document's size, or the floor for small documents. A plain document needs some 15 times its
// size; entity expansion is what makes a document need more, and a few expansions of long
// entities (each within the count above) can make a small file gigabytes of text. Past it the
// parse ends at once.
constexpr std::size_t MemoryPerDocumentByte = 32;
constexpr std::size_t MemoryFloor = std::size_t(64) << 20;

std::size_t MemoryBound(std::size_t documentBytes)
{
    if (documentBytes > std::numeric_limits<std::size_t>::max() / MemoryPerDocumentByte)
        return std::numeric_limits<std::size_t>::max();
    return std::max(MemoryFloor, documentBytes * MemoryPerDocumentByte);
}

// Xerces-C's memory manager for one parser: counts the bytes the parser holds and refuses
// (as an exhausted memory would) an allocation past the bound. Xerces-C meets the refusal on
// its out-of-memory path, cleans up and ends the parse with OutOfMemoryException.
class BoundedMemory : public xercesc::MemoryManager {
public:
    void SetBound(std::size_t bytes)
    {
        bound = bytes;
        exceeded = false;
    }
    bool Exceeded() const { return exceeded; }

    xercesc::MemoryManager* getExceptionMemoryManager() override { return xercesc::XMLPlatformUtils::fgMemoryManager; }
    void* allocate(XMLSize_t size) override
    {
        if (size > bound || held > bound - size) {
            exceeded = true;
            throw xercesc::OutOfMemoryException();
        }
        void* block = std::malloc(size + HeaderBytes);
        if (block == nullptr)
            throw xercesc::OutOfMemoryException();
        *static_cast<std::size_t*>(block) = size;
        held += size;
        return static_cast<char*>(block) + HeaderBytes;
    }
    void deallocate(void* pointer) override
    {
        if (pointer == nullptr)
            return;
        char* block = static_cast<char*>(pointer) - HeaderBytes;
        held -= *reinterpret_cast<std::size_t*>(block);
        std::free(block);
    }

private:
    // Room for the size in front of each block, keeping the block as aligned as malloc's.
    static constexpr std::size_t HeaderBytes = alignof(std::max_align_t);

    std::size_t bound = MemoryFloor;
    std::size_t held = 0;
    bool exceeded = false;
};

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

    // Declared in this order so that the parser (and its document) goes before its memory and
    // the platform.
    Platform platform;
    BoundedMemory memory;
    xercesc::SecurityManager security;
    ErrorCollector errors;
    ExternalRefusal refusal;
    std::unique_ptr<xercesc::XercesDOMParser> dom;
    xercesc::DOMDocument* document = nullptr;
    GS::UniString errorText;

    Parser() { MakeDomParser(); }

    // A parser that ran out of its memory is not used again: Xerces-C leaves it in no state to
    // parse, and a new one takes its place.
    void MakeDomParser()
    {
        dom.reset();
        dom = std::make_unique<xercesc::XercesDOMParser>(nullptr, &memory);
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
    // The document of the last parse goes now, as the reader promises, so that the bound is this
    // document's alone (Xerces-C would keep every document until the parser goes).
    p.dom->resetDocumentPool();
    p.memory.SetBound(MemoryBound(size));
    const xercesc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(bytes), size,
                                            documentName.ToUtf8().c_str(), false);
    try {
        p.dom->parse(source);
    } catch (const xercesc::OutOfMemoryException&) {
        p.errorText = p.memory.Exceeded() ? GS::UniString("the document expands beyond the reader's memory bound")
                                          : GS::UniString("the reader ran out of memory");
        p.MakeDomParser();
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
