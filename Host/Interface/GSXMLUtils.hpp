// The host's XML utilities: a DOM reader that parses an XML file with Xerces-C into a document the
// caller walks with Xerces-C's DOM interface. Implemented by the host, which keeps Xerces-C's
// platform initialised while readers exist.
#pragma once

#include "InputOutput.hpp"

#include <xercesc/dom/DOM.hpp>

#include <memory>

namespace GSXML {

// Parses without validation, namespaces or any external resource: no external DTD is loaded and no
// external entity is resolved (a file that refers to either is refused), and the number of entity
// expansions is limited, so a file can neither reach outside itself nor blow up in memory. Any
// parse error, also one the parser could recover from, refuses the whole file.
// Main thread.
class GS_EXPORT DOMReader {
public:
    DOMReader();
    ~DOMReader();
    DOMReader(const DOMReader&) = delete;
    DOMReader& operator=(const DOMReader&) = delete;

    // Reads and parses the file. NoError when it is well-formed XML within the limits; the
    // document then lives until the reader parses again or is destroyed.
    GSErrCode Parse(const IO::Location& file);
    // Parses XML held in memory, under the same rules; `documentName` names it in error texts.
    GSErrCode Parse(const char* bytes, USize size, const GS::UniString& documentName);
    // The document of the last successful Parse; null before one and after a failed one.
    xercesc::DOMDocument* GetDocument() const;
    // Why the last Parse failed (an English text with line and column when the parser gave them).
    const GS::UniString& GetErrorText() const;

private:
    GSErrCode ParseBytes(const char* bytes, std::size_t size, const GS::UniString& documentName);

    struct Parser;
    std::unique_ptr<Parser> parser;
};

}  // namespace GSXML
